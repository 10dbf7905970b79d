#pragma once
// Navigation: agents that walk their object over the walkable ground at an authored speed, and
// the service (World::service<Navigation>()) that says where the ground is and finds paths.
//
// The engine's own service, FlatGround, treats the world as one open, flat floor: every point
// can be reached in a straight line, and an agent walks at its own height (the destination's x
// and z, never its y). Nothing is an obstacle. A level with walls or stairs installs a service
// that knows them.
//
// NavigationAgent:
// | operation          | effect                                                               |
// |--------------------|----------------------------------------------------------------------|
// | setDestination(p)  | asks the service for a path from where the object is to p and walks |
// |                    | it from the next update on, at `speed` world units per second; false |
// |                    | (standing still) when there is no path or no service                  |
// | warp(p)            | puts the object at p at once and drops the path                      |
// | stop()             | drops the path: the object stands where it is                        |
// The agent moves its object's position only (it does not turn it), in update, by at most
// speed × frame time along the path's corners; it stops `stoppingDistance` short of the end.
// A disabled agent, or one on an inactive object, does not move; its path waits.
#include "engine/ClassInfo.h"
#include "engine/Services.h"

#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class Navigation : public Service {
public:
    using ServiceInterface = Navigation;
    // The corners of a walkable path from `from` to `to`, its end last; empty when `to` cannot
    // be reached.
    virtual std::vector<glm::vec3> findPath(const glm::vec3& from, const glm::vec3& to) = 0;
};

// One open, flat floor at every agent's own height (see above).
class FlatGround : public Navigation {
public:
    std::vector<glm::vec3> findPath(const glm::vec3& from, const glm::vec3& to) override;
};

class NavigationAgent : public Behaviour {
    ENGINE_BEHAVIOUR(NavigationAgent)
public:
    float speed = 3.5f; // world units per second
    float stoppingDistance = 0;

    static void describe(ClassBuilder<NavigationAgent>& c);

    bool setDestination(const glm::vec3& target);
    void warp(const glm::vec3& position);
    void stop();
    // A path is being walked.
    bool hasPath() const { return !m_path.empty(); }
    // The end of the path being walked (where the object stands when there is none).
    glm::vec3 destination() const;
    // Distance left along the path (0 without one).
    float remainingDistance() const;

    void update() override;

private:
    std::vector<glm::vec3> m_path; // corners still ahead, end last
};

} // namespace engine

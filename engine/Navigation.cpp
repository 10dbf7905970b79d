/*
 * Walks an object along a list of corners. setDestination replaces the path with the service's
 * answer, update removes corners from the front as it reaches them, and an empty path is the one
 * sign that no walk is under way.
 */
#include "engine/Navigation.h"

#include "engine/Object.h"
#include "engine/World.h"

#include <glm/geometric.hpp>

namespace engine {

ENGINE_DEFAULT_SERVICE(Navigation, FlatGround)

std::vector<glm::vec3> FlatGround::findPath(const glm::vec3& from, const glm::vec3& to) {
    return {glm::vec3(to.x, from.y, to.z)};
}

void NavigationAgent::describe(ClassBuilder<NavigationAgent>& c) {
    ENGINE_FIELDS(c, speed, stoppingDistance);
}

bool NavigationAgent::setDestination(const glm::vec3& target) {
    // Cleared before the service is looked up, so a failed request also ends the previous walk.
    m_path.clear();
    Navigation* nav = gameObject().world().service<Navigation>();
    if (!nav) {
        gameObject().world().log().warningf("{}: no navigation service to find a path", gameObject().path());
        return false;
    }
    m_path = nav->findPath(transform().position(), target);
    return !m_path.empty();
}

void NavigationAgent::warp(const glm::vec3& position) {
    m_path.clear();
    transform().setPosition(position);
}

void NavigationAgent::stop() { m_path.clear(); }

glm::vec3 NavigationAgent::destination() const {
    return m_path.empty() ? transform().position() : m_path.back();
}

float NavigationAgent::remainingDistance() const {
    float d = 0;
    glm::vec3 at = transform().position();
    for (const glm::vec3& corner : m_path) {
        d += glm::distance(at, corner);
        at = corner;
    }
    return d;
}

void NavigationAgent::update() {
    if (m_path.empty()) return;
    const float budget = speed * gameObject().world().clock().deltaTime();
    const float left = remainingDistance() - stoppingDistance; // to where the walk ends
    // Inside stoppingDistance `left` is negative; raising it to 0 keeps the agent where it is.
    float step = std::min(budget, std::max(left, 0.0f));
    glm::vec3 at = transform().position();
    // One step can span corners: with 0.35 to spend and corners 0.2 and then 1 further on, it
    // passes the first and goes 0.15 towards the second.
    while (!m_path.empty() && step > 0) {
        float d = glm::distance(at, m_path.front());
        if (d > step) {
            at += (m_path.front() - at) * (step / d);
            break;
        }
        at = m_path.front();
        step -= d;
        m_path.erase(m_path.begin());
    }
    // The walk ends this frame. Corners within stoppingDistance are not reached, so the path must
    // be dropped here for hasPath to turn false.
    if (left <= budget) m_path.clear();
    transform().setPosition(at);
}

} // namespace engine

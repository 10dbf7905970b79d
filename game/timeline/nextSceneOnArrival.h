#pragma once
// An advance trigger on a map destination object: once told "activate" (the destination step
// sends it when it starts), it listens to goLocation::onArrive and moves the timeline on when
// the player arrives at a destination less than 1 unit from this object, then stops listening.
// Arrivals farther away are ignored and it keeps listening. A second "activate" while it
// listens changes nothing, so one arrival moves the timeline once; it also stops listening when
// its object is destroyed.
#include "engine/Engine.h"

#include <glm/vec3.hpp>

class nextSceneOnArrival : public engine::Behaviour {
    ENGINE_BEHAVIOUR(nextSceneOnArrival)
public:
    static void describe(engine::ClassBuilder<nextSceneOnArrival>& c);
    void activate();
    void onArrive(glm::vec3 destination);
    void onDestroy() override;

private:
    bool m_listening = false;
};

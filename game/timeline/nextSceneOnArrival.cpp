/*
 * Subscribes to arrivals on request and moves the timeline at the first one close enough, with
 * m_listening pairing each subscription with one removal.
 */
#include "timeline/nextSceneOnArrival.h"

#include "phone/goLocation.h"
#include "timeline/timeLineController.h"

#include <glm/geometric.hpp>

void nextSceneOnArrival::describe(engine::ClassBuilder<nextSceneOnArrival>& c) {
    ENGINE_MESSAGES(c, activate);
}

void nextSceneOnArrival::activate() {
    if (m_listening) return;
    goLocation::onArrive.subscribe(this, &nextSceneOnArrival::onArrive);
    m_listening = true;
}

void nextSceneOnArrival::onArrive(glm::vec3 destination) {
    // The distance is three-dimensional, so height counts, and exactly 1 unit is still too far.
    if (!m_listening || glm::distance(destination, transform().position()) >= 1.0f) return;
    timeLineController::moveNext();
    goLocation::onArrive.unsubscribe(this, &nextSceneOnArrival::onArrive);
    m_listening = false;
}

void nextSceneOnArrival::onDestroy() {
    if (m_listening) goLocation::onArrive.unsubscribe(this, &nextSceneOnArrival::onArrive);
    m_listening = false;
}

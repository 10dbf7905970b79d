/*
 * Turns a rigid body back to its starting rotation; at speed 1, a 30 degree tilt takes about 30
 * seconds.
 */
#include "player/rotateBackToOrigin.h"

#include "engine/World.h"

void rotateBackToOrigin::start() {
    m_body = gameObject().getComponent<engine::RigidBody>();
    if (!m_body) m_body = &gameObject().addComponent<engine::RigidBody>();
    orig = m_body->rotation();
}

void rotateBackToOrigin::update() {
    if (engine::RigidBody* body = m_body.get())
        body->rotateTowards(orig, speed * gameObject().world().clock().deltaTime());
}

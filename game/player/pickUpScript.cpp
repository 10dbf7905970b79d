/*
 * Carries an object by rebuilding its whole pose from the main camera each frame, so nothing else
 * that moves it lasts while `pressed` is set; lateUpdate then has the last word on height.
 */
#include "player/pickUpScript.h"

#include "engine/Camera.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "player/VR_Controller.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

void pickUpScript::start() {
    if (engine::Object* home = resetPos.get()) transform().setPosition(home->transform().position());
}

void pickUpScript::update() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    if (!pressed && !gameController::isVR && gameObject().world().input().primaryDown() &&
        VR_Controller::hitObject.get() == &gameObject()) {
        // Measured once per pick-up: taken again while carried, it would shrink to three quarters
        // each time (2, 1.5, 1.125).
        dist = glm::distance(transform().position(), cam->transform().position());
        pressed = true;
    }
    if (!pressed) return;
    engine::Transform& t = transform();
    t.setPosition(cam->transform().position());
    t.setRotation(cam->transform().rotation());
    t.translate(t.forward() * (0.75f * dist));
    // Levelling comes after the move, so the object still follows the view up and down. The clamp
    // keeps rounding from giving asin a value outside its domain.
    const float pitch = glm::degrees(std::asin(std::clamp(-t.forward().y, -1.0f, 1.0f)));
    t.rotate({1, 0, 0}, -pitch);
}

void pickUpScript::lateUpdate() {
    engine::Object* home = resetPos.get();
    if (!home) return;
    glm::vec3 p = transform().position();
    const float floor = home->transform().position().y;
    if (p.y < floor) transform().setPosition({p.x, floor, p.z});
}

void pickUpScript::resetDrag() {
    pressed = false;
    if (engine::Object* home = resetPos.get()) transform().setPosition(home->transform().position());
}

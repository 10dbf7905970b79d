/*
 * Turns a pointing device into one shared target and keeps the outlines in step with it. update
 * asks currentTarget for the object, publishes it in hitObject and compares it with pointedAt to
 * notice a change. In the headset, switchControl chooses the device and currentTarget reads that
 * choice from controlMethod. The static methods reach the authored objects through `instance`,
 * which awake sets, so without it showPrompt does nothing and switchControl leaves the hand
 * controller alone.
 */
#include "player/VR_Controller.h"

#include "engine/Camera.h"
#include "engine/Outline.h"
#include "engine/VrInput.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "flow/gameController.h"
#include "timeline/timeLineController.h"

namespace {
void setOutline(engine::Object& o, bool on) {
    // An object that has the tag but no outline component is skipped.
    if (auto* outline = o.getComponent<engine::Outline>()) outline->setEnabled(on);
}

void setText(engine::Object* o, const std::string& text) {
    // Accepts null, so showPrompt can pass on a missing button child unchecked.
    if (!o) return;
    if (auto* t = o->getComponent<engine::ui::Text>()) t->text = text;
}
} // namespace

void VR_Controller::describe(engine::ClassBuilder<VR_Controller>& c) {
    ENGINE_FIELDS(c, prompt, promptMessage, helper, controller, controlType, pointedAt);
    ENGINE_MESSAGES(c, changeControls, yesButtonEvent, noButtonEvent);
}

void VR_Controller::awake() {
    transformer = helper;
    // The first controller to wake keeps the role; a later one does not replace it while it
    // exists.
    if (!instance) instance = this;
}

void VR_Controller::start() {
    subscribe();
    auto& w = gameObject().world();
    if (gameController::isVR) {
        switchControl(controlType);
    } else {
        // A phone has neither a hand controller nor a gaze reticle.
        if (engine::Object* hand = w.findWithTag("VRcontroller")) hand->setActive(false);
        if (engine::Object* reticle = w.find("reticle")) reticle->setActive(false);
    }
}

// Subscribed from start on; after a disable, enabling again subscribes again, so that clearing on
// timeline changes survives the controller being switched off and on.
void VR_Controller::onEnable() {
    // Before start has run this does nothing, which leaves the first subscription to start.
    if (hasStarted()) subscribe();
}

void VR_Controller::onDisable() {
    if (!m_subscribed) return;
    timeLineController::tmUpdate.unsubscribe(this, &VR_Controller::timelineChanged);
    m_subscribed = false;
}

void VR_Controller::subscribe() {
    // The flag lets start and onEnable both call this without timelineChanged being registered
    // twice.
    if (m_subscribed) return;
    timeLineController::tmUpdate.subscribe(this, &VR_Controller::timelineChanged);
    m_subscribed = true;
}

void VR_Controller::switchControl(const std::string& opt) {
    controlMethod = opt;
    VR_Controller* vr = instance.get();
    engine::Object* hand = vr ? vr->controller.get() : nullptr;
    engine::Object* cam = gameController::gameCamera.get();
    // Inactive objects are searched too, because a pointer that an earlier switch turned off must
    // be found to turn it on again.
    auto* gaze = cam ? cam->getComponentInChildren<engine::GazePointer>(engine::Inactive::Include) : nullptr;
    if (opt == "laser" || opt == "gaze") {
        bool laser = opt == "laser";
        if (hand) {
            hand->setActive(laser);
            // In gaze mode the hand has just been deactivated, so its model and pointer must be
            // looked for among inactive objects as well.
            if (auto* model =
                    hand->getComponentInChildren<engine::ControllerModel>(engine::Inactive::Include))
                model->setEnabled(laser);
            if (auto* pointer = hand->getComponentInChildren<engine::LaserPointer>(engine::Inactive::Include))
                pointer->setEnabled(laser);
        }
        // The two pointers are opposites: "gaze" makes `laser` false, which turns the hand off and
        // the gaze pointer on.
        if (gaze) gaze->setEnabled(!laser);
    }
    engine::log().infof("Pointer control method: {}", opt);
}

void VR_Controller::changeControls() {
    if (controlMethod == "laser")
        switchControl("gaze");
    else if (controlMethod == "gaze")
        switchControl("laser");
}

engine::Object* VR_Controller::currentTarget() const {
    if (gameController::isVR) {
        if (controlMethod == "laser") {
            engine::Object* hand = controller.get();
            auto* p = hand ? hand->getComponentInChildren<engine::LaserPointer>() : nullptr;
            return p ? p->hitObject() : nullptr;
        }
        if (controlMethod == "gaze") {
            engine::Object* cam = gameController::gameCamera.get();
            auto* p = cam ? cam->getComponentInChildren<engine::GazePointer>() : nullptr;
            return p ? p->hitObject() : nullptr;
        }
        // In the headset any other mode points at nothing, even if something lies ahead.
        return nullptr;
    }
    auto& w = gameObject().world();
    engine::Camera* cam = engine::Camera::main();
    if (!cam || !w.service<engine::Physics>()) return nullptr;
    auto hit = w.service<engine::Physics>()->raycast(cam->screenPointToRay(w.input().pointerPosition()));
    return hit ? &hit->object() : nullptr;
}

void VR_Controller::update() {
    engine::Object* target = currentTarget();
    // Stored even when null, so that readers do not act on the target of an earlier frame.
    hitObject = target;
    engine::Object* last = pointedAt.get();
    if (!target) {
        // pointedAt keeps the last object while nothing is hit, so this clears again in each such
        // frame. Going from box A to empty space and back to A finds target equal to last, and the
        // outline is simply switched on again below.
        if (last && last->compareTag("highlightable") && last->getComponent<engine::Outline>())
            clearHighlights();
        return;
    }
    if (target != last) clearHighlights();
    pointedAt = target;
    // Done in every frame, not just on a change, because a timeline change can clear the outline
    // while the pointer stays put. It must follow clearHighlights, which would switch it off.
    if (target->compareTag("highlightable")) setOutline(*target, true);
}

void VR_Controller::clearHighlights() {
    auto& w = engine::world();
    for (engine::Object* o : w.findAllWithTag("highlightable")) setOutline(*o, false);
    for (engine::Object* o : w.findAllWithTag("highlighted")) setOutline(*o, true);
}

void VR_Controller::showPrompt(const std::string& mess, const std::string& yes, const std::string& no) {
    VR_Controller* vr = instance.get();
    engine::Object* panel = vr ? vr->prompt.get() : nullptr;
    if (!panel) return;
    panel->setActive(true);
    panel->world().transcript().add("hud", "pointer prompt: " + mess + " [" + yes + "] [" + no + "]");
    if (engine::Object* cam = gameController::gameCamera.get()) {
        auto& t = panel->transform();
        t.setPosition(cam->transform().position());
        t.setRotation(cam->transform().rotation());
        // Forward is read after the camera's rotation is copied, so the panel moves along the view
        // direction. The half turn has to come last: made earlier, it would send the panel behind
        // the camera.
        t.translate(t.forward() * 1.5f);
        t.rotate({0, 1, 0}, 180);
    }
    if (engine::ui::Text* message = vr->promptMessage.get()) {
        message->text = mess;
        if (engine::Object* box = message->gameObject().parent()) {
            // The labels are found by position: children 1 and 2 of the message's parent are the
            // yes and no buttons, and the first child of each carries its text. Reordering the
            // panel's children breaks this.
            engine::Object* yesButton = box->child(1);
            engine::Object* noButton = box->child(2);
            setText(yesButton ? yesButton->child(0) : nullptr, yes);
            setText(noButton ? noButton->child(0) : nullptr, no);
        }
    }
}

void VR_Controller::hidePrompt() {
    if (engine::Object* panel = prompt.get()) panel->setActive(false);
}

void VR_Controller::yesButtonEvent() {
    gameObject().world().transcript().add("hud", "pointer prompt answered: yes");
    // Subscribers run while the panel is still up; hiding it comes after them.
    if (!yesPress.empty()) yesPress.invoke();
    hidePrompt();
}

void VR_Controller::noButtonEvent() {
    gameObject().world().transcript().add("hud", "pointer prompt answered: no");
    if (!noPress.empty()) noPress.invoke();
    hidePrompt();
}

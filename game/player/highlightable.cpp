/*
 * Runs one highlighting step whose result lives in the scene: tags record what is highlighted,
 * outlines and labels show it, and the arrow is shared through gameController. start() picks a
 * single mode from the flags and either acts at once or hands over to the speech routine, which
 * marks the object later. update() ignores that choice and reads the "highlighted" tag afresh each
 * frame, so it also follows an object marked by the routine or by another step.
 */
#include "player/highlightable.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Outline.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "timeline/gObject.h"

namespace {

void setOutline(engine::Object& o, bool on) {
    if (auto* outline = o.getComponent<engine::Outline>()) outline->setEnabled(on);
}

void removeHighlight(engine::Object& o) {
    setOutline(o, false);
    o.setTag("Untagged");
}

void markHighlighted(engine::Object& o) {
    o.setTag("highlighted");
    setOutline(o, true);
}

// Shows the target arrow, pointing at `target`, or hides it (no target). The transcript says
// when it appears and when it goes ("highlight": "arrow on: Door", "arrow off").
void setArrow(const engine::Object* target) {
    engine::Object* arrow = gameController::targetArrow.get();
    const bool on = target != nullptr;
    // A call that finds the arrow already in the wanted state returns here, so calling this every
    // frame adds one transcript line per change. A switch of target while the arrow is on adds
    // none.
    if (!arrow || arrow->activeSelf() == on) return;
    arrow->setActive(on);
    arrow->world().transcript().add("highlight",
                                    target ? "arrow on: " + target->name() : std::string("arrow off"));
}

} // namespace

void highlightable::describe(engine::ClassBuilder<highlightable>& c) {
    ENGINE_FIELD(c, objectToHighlight, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, highlightableToggle, noHighlight, turnOffAllHighlights, hasLabel, highlightAfterSpeech);
    ENGINE_FIELD(c, speaker, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, useTargetArrow, pivotOffset);
}

void highlightable::start() {
    auto& w = gameObject().world();
    setArrow(nullptr);
    engine::Object* target = w.find(objectToHighlight);
    if (useTargetArrow && target)
        if (auto* settings = target->getComponent<gObject>()) pivotOffset = settings->targetArrowOffest;

    // The flags rank in the order tested: noHighlight, highlightAfterSpeech, turnOffAllHighlights,
    // highlightableToggle. The toggle is true by default, so it must be switched off for a step to
    // reach markHighlighted below.
    if (noHighlight) {
        if (target) removeHighlight(*target);
        return;
    }
    if (highlightAfterSpeech) {
        startRoutine(highlightAfterSpeechRoutine());
        return;
    }
    if (turnOffAllHighlights) {
        if (target) removeHighlight(*target);
        for (engine::Object* o : w.findAllWithTag("highlightable")) removeHighlight(*o);
        for (engine::Object* o : w.findAllWithTag("highlighted")) removeHighlight(*o);
        for (engine::Object* label : w.findAllWithTag("label"))
            if (engine::Object* holder = w.find(label->name()))
                if (engine::Object* shown = holder->child(0)) shown->setActive(false);
        w.log().info("Turned off all highlights");
    } else if (highlightableToggle) {
        if (target) target->setTag("highlightable");
    } else if (target) {
        markHighlighted(*target);
    }
    // Only the markHighlighted branch leaves this tag on the target, as the other two have just
    // retagged it. For "Door" the first child of "Door label" is shown.
    if (hasLabel && target && target->compareTag("highlighted"))
        if (engine::Object* holder = w.find(objectToHighlight + " label"))
            if (engine::Object* shown = holder->child(0)) shown->setActive(true);
}

engine::Routine highlightable::highlightAfterSpeechRoutine() {
    auto& w = gameObject().world();
    auto sourceOf = [&w](const std::string& name) -> engine::AudioSource* {
        engine::Object* o = w.find(name);
        return o ? o->getComponent<engine::AudioSource>() : nullptr;
    };
    engine::Ref<engine::AudioSource> source = sourceOf(speaker);
    if (!source) {
        co_await engine::nextFrame(); // the talk behaviour may add it on its first frame
        source = sourceOf(speaker);
        if (!source)
            w.log().infof("highlightable: \"{}\" has no audio source to wait for; highlighting {} anyway",
                          speaker, objectToHighlight);
    }
    co_await engine::waitSeconds(0.25f);
    // The reference is tested on every pass, so a source that has gone ends the wait. Without the
    // pause above, a line not yet playing would end it at once.
    co_await engine::waitWhile([source] { return source && source->isPlaying(); });
    // Looked up only now, since the object may have come or gone during the waits.
    if (engine::Object* target = w.find(objectToHighlight)) markHighlighted(*target);
}

bool highlightable::onScreen(const engine::Object& target) const {
    engine::Object* camObject = gameController::gameCamera.get();
    auto* cam = camObject ? camObject->getComponent<engine::Camera>() : nullptr;
    if (!cam) return true; // no view to steer towards
    glm::vec3 v = cam->worldToViewportPoint(target.transform().position());
    // The depth test is needed because a point behind the camera can still project inside the 0 to
    // 1 range.
    return v.x > 0 && v.x < 1 && v.z > 0 && v.y + pivotOffset > 0 && v.y < 1;
}

void highlightable::update() {
    if (!useTargetArrow) return;
    auto marked = gameObject().world().findAllWithTag("highlighted");
    if (marked.size() == 1 && !onScreen(*marked.front())) {
        setArrow(marked.front());
        if (engine::Object* arrow = gameController::targetArrow.get())
            arrow->transform().lookAt(marked.front()->transform().position() + glm::vec3(0, pivotOffset, 0));
        return;
    }
    setArrow(nullptr);
}

/*
 * Handles a press on one option of a question: it shows the result, disables the button and
 * notifies the recorder. The options share no question object; they find each other through their
 * common parent, both to list the labels once and to close the question. After a right press, a
 * short routine advances the timeline and removes the group.
 */
#include "assessment/VR_multichoice.h"

#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Selectable.h"
#include "results/gameData.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>

void VR_multichoice::describe(engine::ClassBuilder<VR_multichoice>& c) {
    ENGINE_FIELD(c, speaker, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, audioToPlay, correct);
    ENGINE_MESSAGES(c, press);
}

void VR_multichoice::awake() { speakerObject = gameObject().world().find(speaker); }

void VR_multichoice::start() {
    engine::Object* group = gameObject().parent();
    if (!group) return;
    std::vector<std::string> labels;
    for (engine::Object* o : group->children())
        if (o->getComponent<VR_multichoice>()) {
            // With children recorder, A and B, the recorder is passed over. A meets itself first
            // and goes on to collect both labels; B meets A while the list is still empty and
            // leaves.
            if (labels.empty() && o != &gameObject()) return; // the first option lists them
            labels.push_back(choices::label(*o));
        }
    choices::showOptions(labels);
}

void VR_multichoice::press() {
    if (m_closed) {
        engine::log().infof("VR_multichoice on {}: already answered; press ignored", gameObject().path());
        return;
    }
    // A wrong press closes just this option, so the learner can still try the others.
    m_closed = true;
    engine::Object* group = gameObject().parent();
    const std::string label = choices::label(gameObject());
    if (correct) {
        // Inactive options are closed too, so one that is activated during the delay in end()
        // takes no press either.
        if (group)
            for (VR_multichoice* other :
                 group->getComponentsInChildren<VR_multichoice>(engine::Inactive::Include))
                other->m_closed = true;
        answerManager::shows("chose " + label + ": right");
        audioManager::rightAnswer();
        startRoutine(end());
    } else {
        answerManager::shows("chose " + label + ": wrong");
        audioManager::wrongAnswer();
        if (engine::Object* s = speakerObject.get())
            s->sendMessage("speak", audioToPlay);
        else
            engine::guardFailed(
                fmt::format("VR_multichoice on {}: no character \"{}\" to explain the wrong option",
                            gameObject().path(), speaker),
                "set `speaker` to the name of an active character");
    }
    if (auto* button = gameObject().getComponentInChildren<engine::ui::Button>(engine::Inactive::Include))
        button->setInteractable(false);
    // The recorder is found by position. When this option is itself the first child, or the first
    // child has no gameData, the press is still judged but goes unrecorded.
    engine::Object* recorder = group ? group->child(0) : nullptr;
    if (recorder && recorder != &gameObject() && recorder->getComponent<gameData>())
        recorder->sendMessage("getAnswer", engine::ObjectRef(&gameObject()));
    else
        engine::guardFailed(
            fmt::format("VR_multichoice on {}: no answer recorder records the press", gameObject().path()),
            "put an object with a gameData first among the options");
}

engine::Routine VR_multichoice::end() {
    co_await engine::waitSeconds(0.5f);
    // The options' line comes before the next step's.
    engine::Object* group = gameObject().parent();
    if (group) answerManager::shows("options hidden");
    timeLineController::moveNext();
    // The group contains this object, so it is deactivated last, after the timeline has been
    // advanced.
    if (group) group->setActive(false);
}

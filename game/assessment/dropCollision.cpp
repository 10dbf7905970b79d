/*
 * Turns an object's entry into a trigger volume into a verdict, a sound and a timeline advance.
 * Zones with the same target name meet in the static `attempts` map, where each judged entry adds
 * its code; the right zone passes the record on and then clears it.
 */
#include "assessment/dropCollision.h"

#include "assessment/answerManager.h"
#include "characters/audioManager.h"
#include "results/dataControl.h"
#include "timeline/timeLineController.h"

#include <algorithm>

void dropCollision::describe(engine::ClassBuilder<dropCollision>& c) {
    ENGINE_FIELDS(c, target, audioFeedback, rightAnswer);
    ENGINE_FIELD(c, goToScene, {.nameOf = "step-template"});
}

void dropCollision::awake() {
    stats = {0, 0};
    goes = 0;
}

void dropCollision::onTriggerEnter(engine::Object& other) {
    engine::Object* t = target.get();
    if (m_judged || !t || other.name() != t->name()) return;
    m_judged = true;
    Attempts& a = attempts[t->name()];
    auto note = [&a](std::int32_t code) {
        // A code needs a free slot and must be new: wrong then right leaves [1, 2] with `goes` at
        // 2, and a second wrong entry changes nothing.
        if (std::find(a.stats.begin(), a.stats.end(), code) == a.stats.end() && a.goes < 2)
            a.stats[static_cast<std::size_t>(a.goes++)] = code;
    };
    const std::string entry = other.name() + " entered " + gameObject().name();
    if (audioFeedback) {
        note(1);
        answerManager::shows(entry + ": wrong");
        audioManager::wrongAnswer();
    } else if (rightAnswer) {
        note(2);
        answerManager::shows(entry + ": right");
        audioManager::rightAnswer();
        dataControl::addAnswer(a.stats, 1);
    } else {
        answerManager::shows(entry);
    }
    stats = a.stats;
    goes = a.goes;
    // Erasing comes after the copies above because `a` refers into the map entry that is destroyed
    // here.
    if (!audioFeedback && rightAnswer) attempts.erase(t->name());
    timeLineController::advance(goToScene);
}

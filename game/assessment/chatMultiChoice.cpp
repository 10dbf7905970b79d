/*
 * Places a copy of a question in the phone's current conversation, then polls it until it
 * disappears. The failure flag lives on that copy, so update saves it on each frame the copy
 * exists; the last saved value decides who moves the timeline on.
 */
#include "assessment/chatMultiChoice.h"

#include "assessment/questionController.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "hud/tools.h"
#include "phone/appManager.h"
#include "phone/chatController.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>

void chatMultiChoice::describe(engine::ClassBuilder<chatMultiChoice>& c) {
    ENGINE_FIELDS(c, question, lockHomeButton);
}

void chatMultiChoice::start() {
    if (engine::Object* tmpl = question.get()) {
        engine::Object& q = tools::placeCopy(*tmpl, chatController::conversation(chatController::currentId));
        q.setName("question");
        go = &q;
    } else {
        // With no copy made `go` stays empty, so the first update finds nothing to wait for and
        // moves on.
        engine::guardFailed(
            fmt::format("chatMultiChoice on {} asks nothing: its `question` template is not set",
                        gameObject().path()),
            "give it the template holding the questionController");
    }
    appManager::lockHomeButton = lockHomeButton;
    appManager::openApp(2);
}

void chatMultiChoice::update() {
    if (m_done) return;
    if (engine::Object* q = go.get()) {
        if (auto* c = q->getComponent<questionController>()) m_failed = c->failedQuestion;
        return;
    }
    // Set before either branch, so later frames return at the top and the timeline is not moved
    // again.
    m_done = true;
    if (m_failed)
        engine::log().info(
            "chatMultiChoice: the question failed; the answer manager moves on after the click");
    else
        timeLineController::moveNext();
}

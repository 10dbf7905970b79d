/*
 * Passes a chat reply's click on to its question object and then turns the button off.
 */
#include "assessment/answerButton.h"

#include "engine/Guard.h"
#include "engine/ui/Selectable.h"

#include <fmt/format.h>

void answerButton::describe(engine::ClassBuilder<answerButton>& c) {
    ENGINE_FIELDS(c, question, id);
    ENGINE_MESSAGES(c, pressed);
}

void answerButton::pressed() {
    if (m_sent) return;
    // Set before the question is looked up, so a press that finds no question also uses up the
    // reply.
    m_sent = true;
    if (engine::Object* q = question.get())
        q->sendMessage("answerPressed", static_cast<int>(id));
    else
        engine::guardFailed(
            fmt::format("answerButton on {} sent nothing: it has no question", gameObject().path()),
            "set its `question` to the chat question's object");
    if (auto* button = gameObject().getComponentInChildren<engine::ui::Button>(engine::Inactive::Include))
        button->setInteractable(false);
}

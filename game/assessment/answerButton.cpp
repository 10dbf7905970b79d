#include "assessment/answerButton.h"

#include "engine/ui/Selectable.h"

void answerButton::describe(engine::ClassBuilder<answerButton>& c) {
    ENGINE_FIELDS(c, question, id);
    ENGINE_MESSAGES(c, pressed);
}

void answerButton::pressed() {
    if (m_sent) return;
    m_sent = true;
    if (engine::Object* q = question.get())
        q->sendMessage("answerPressed", static_cast<int>(id));
    else
        engine::log().warningf(
            "answerButton on {} sent nothing: it has no question. Fix: set its `question` to "
            "the chat question's object",
            gameObject().path());
    if (auto* button = gameObject().getComponentInChildren<engine::ui::Button>(engine::Inactive::Include))
        button->setInteractable(false);
}

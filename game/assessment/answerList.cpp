/*
 * Fills, hides and empties the HUD list of picked answers. The static calls go through the shared
 * instance: adding a row reactivates the list, hiding runs as a timed routine on it, and clearing
 * destroys the rows. Hiding and clearing are separate, so rows that were hidden but not cleared
 * are still there when the list is next activated.
 */
#include "assessment/answerList.h"

#include "assessment/answerManager.h"
#include "engine/Guard.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "hud/tools.h"

#include <fmt/format.h>

void answerList::describe(engine::ClassBuilder<answerList>& c) { ENGINE_FIELDS(c, answer); }

void answerList::awake() {
    if (!instance) instance = this;
}

void answerList::start() { gameObject().setActive(false); }

void answerList::addAnswer(const std::string& txt) {
    answerList* l = instance.get();
    if (!l) {
        engine::guardFailed("answerList.addAnswer listed nothing: there is no answer list",
                            "give the HUD's answer list an answerList");
        return;
    }
    engine::Object& list = l->gameObject();
    list.setActive(true);
    engine::Object* tmpl = l->answer.get();
    // The list is already active by now, so a missing template leaves it on without a new row.
    if (!tmpl) {
        engine::guardFailed(
            fmt::format("answerList on {} listed nothing: its row template `answer` is not set", list.path()),
            "give it the template of one row");
        return;
    }
    engine::Object& row = tools::placeCopy(*tmpl, &list);
    engine::Object* animated = row.child(0);
    engine::Object* holder = animated ? animated->child(0) : nullptr;
    if (auto* text = holder ? holder->getComponent<engine::ui::Text>() : nullptr) text->text = txt;
    if (animated) engine::ui::setVisible(*animated, true);
    answerManager::shows("listed: " + txt);
}

void answerList::hideAnswers() {
    answerList* l = instance.get();
    if (l && l->gameObject().activeInHierarchy()) l->startRoutine(l->hide());
}

engine::Routine answerList::hide() {
    co_await engine::waitSeconds(1.5f);
    // Rows are read after the wait, so one added during the 1.5 s is hidden as well.
    for (engine::Object* row : gameObject().children())
        if (engine::Object* animated = row->child(0)) engine::ui::setVisible(*animated, false);
    co_await engine::waitSeconds(0.5f);
    answerManager::shows("list hidden");
    gameObject().setActive(false);
}

void answerList::clearAnswers() {
    answerList* l = instance.get();
    if (!l) return;
    bool any = false;
    for (engine::Object* row : l->gameObject().children())
        if (row != l->answer.get() && !row->isDestroying()) {
            row->destroy();
            any = true;
        }
    if (any) answerManager::shows("list cleared");
}

/*
 * Judges drops in a picture-matching game and runs its ending. Items report their drag through the
 * static dragged and released, and checkDrop passes the current item and target to the running
 * instance's judge, so `dropped` must be set before that call. judge either counts towards
 * completion or, once the game has failed, starts reveal and failure together. The drag state is
 * static because items, targets and game all share it.
 */
#include "assessment/dragNdrop.h"

#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "hud/uiController.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {
engine::ui::Image* pictureOf(engine::Object& o) {
    return o.getComponentInChildren<engine::ui::Image>(engine::Inactive::Include);
}

std::vector<std::string> labels(const std::vector<engine::ObjectRef>& objects) {
    std::vector<std::string> out;
    for (auto& r : objects)
        if (engine::Object* o = r.get()) out.push_back(choices::label(*o));
    return out;
}
} // namespace

void dragNdrop::describe(engine::ClassBuilder<dragNdrop>& c) {
    ENGINE_FIELDS(c, question, draggableObjects, droppableObjects, anyOrder, wrongbox, hint, answerCount);
}

void dragNdrop::start() {
    instance = this;
    // The count is also an authored field, so a value set there has no effect on the game.
    answerCount = 0;
    dropObjects = droppableObjects;
    answerManager::failedMessage.clear();
    uiController::showAquestion(question);
    choices::showOptions(labels(draggableObjects));
    answerManager::shows(fmt::format("targets: {}", fmt::join(labels(droppableObjects), ", ")));
}

engine::Object* dragNdrop::draggingNow() {
    // An item released in frame 120 is still returned during frame 120 and cleared by the first
    // call in frame 121. The clearing happens only here, so reading `dragging` directly can give
    // an item whose drag is over.
    if (releasedFrame >= 0 && releasedFrame < engine::world().clock().frameCount()) {
        dragging = {};
        releasedFrame = -1;
    }
    return dragging.get();
}

void dragNdrop::dragged(engine::Object& item) {
    dragging = &item;
    // Cancels an earlier release that has not been cleared yet, which would otherwise end this new
    // drag in the next frame.
    releasedFrame = -1;
}

void dragNdrop::released(engine::Object& item) {
    // The release of an item that is no longer the current one is ignored, so it cannot end
    // another item's drag.
    if (dragging.get() == &item) releasedFrame = engine::world().clock().frameCount();
}

void dragNdrop::checkDrop() {
    dragNdrop* game = instance.get();
    engine::Object* item = draggingNow();
    engine::Object* target = dropped.get();
    if (!engine::guard(game != nullptr, "dragNdrop.checkDrop judged nothing: no matching game has started",
                       "give the game's object a dragNdrop"))
        return;
    if (item && target) game->judge(*item, *target);
}

void dragNdrop::judge(engine::Object& item, engine::Object& target) {
    const std::string choice = choices::label(item) + " on " + choices::label(target);
    if (m_over) {
        engine::log().infof("dragNdrop on {}: the game is over; {} not judged", gameObject().path(), choice);
        return;
    }
    engine::ui::Image* itemPicture = pictureOf(item);
    engine::ui::Image* targetPicture = pictureOf(target);
    // With `anyOrder` and no `wrongbox` set, every target is right. Without `anyOrder`, an item or
    // target that has no image makes the drop wrong.
    const bool right = anyOrder
                           ? &target != wrongbox.get()
                           : itemPicture && targetPicture && itemPicture->picture == targetPicture->picture;
    if (!right) {
        if (answerManager::wrong(hint, choice)) {
            // Set before the routines start their waits, so drops made while an ending runs are
            // refused.
            m_over = true;
            startRoutine(reveal());
            startRoutine(failure());
        }
        return;
    }
    // Only the item goes. The target stays and can take another matching item, so `answerCount`
    // counts right drops, not filled targets.
    item.setActive(false);
    if (targetPicture) targetPicture->color = choices::white;
    ++answerCount;
    answerManager::shows("chose " + choice + ": right");
    // A `wrongbox` listed among the targets counts here too: with three targets, one of them the
    // wrong box, three right drops on the other two are needed.
    if (answerCount == static_cast<std::int32_t>(droppableObjects.size())) {
        m_over = true;
        startRoutine(completion());
    }
}

engine::Routine dragNdrop::completion() {
    co_await engine::waitSeconds(1);
    answerManager::shows("options hidden"); // before the next step's line
    answerManager::right(true);
    gameObject().sendMessage("rightAnswerUpdate");
    gameObject().setActive(false);
}

engine::Routine dragNdrop::reveal() {
    co_await engine::waitSeconds(1);
    audioManager::pop();
    // Items already placed are inactive, so this changes only those still on show.
    for (auto& r : draggableObjects)
        if (engine::Object* item = r.get()) item->setActive(false);
    for (auto& r : droppableObjects)
        if (engine::Object* target = r.get())
            if (auto* picture = pictureOf(*target)) picture->color = choices::white;
    answerManager::shows(fmt::format("revealed: {}", fmt::join(labels(droppableObjects), ", ")));
}

engine::Routine dragNdrop::failure() {
    audioManager::wrongAnswer();
    co_await engine::waitSeconds(1);
    co_await engine::waitUntil([this] { return gameObject().world().input().primaryDown(); });
    answerManager::shows("options hidden");
    gameObject().setActive(false);
}

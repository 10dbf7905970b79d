#pragma once
// A matching game on a HUD canvas: the learner drags the picture items (`draggableObjects`, each
// with a UIDraggable) onto the drop targets (`droppableObjects`, each with a UIdropOn). An item
// belongs on the target that shows the same picture (the same picture asset on their images),
// or, with `anyOrder`, on any target but `wrongbox`. The game is passed when as many right drops
// have been made as there are targets. Targets must be drawn above the items (later in the
// hierarchy), or the item under the pointer hides the target it is dragged onto.
//
// When it starts it becomes `instance` (the last started game wins), counts from 0, makes its
// targets `dropObjects`, clears the failure message (a failed game shows none) and shows
// `question` as the HUD caption. A drop (checkDrop, judging `dragging` on `dropped`): a right one
// deactivates the item, makes the target's picture opaque white and counts; the last right one
// starts the completion: 1 s later answerManager::right(true) (sound, reset, the timeline moves
// on), "rightAnswerUpdate" to the game's object, and the game's object is deactivated. A wrong
// one goes to the answer manager (the hint again with `hint`); when that fails the game, 1 s
// later the "pop" sound plays, every item goes and every target's picture turns opaque white
// (the reveal), and the wrong-answer sound plays at once; the first press after that 1 s
// deactivates the game's object. The answer manager moves the timeline on after that press.
//
// Choices made here: a failed game moves the timeline on once, by the answer manager; its own
// click only deactivates it. "rightAnswerUpdate" is sent before the game's object goes, so its
// receivers get it. Once passed or failed the game judges no more drops (logged). Transcript
// ("answer"): "options: ITEM, ..." and "targets: TARGET, ..." when it starts, "chose ITEM on
// TARGET: right" or the answer manager's "chose ITEM on TARGET: wrong (N of CHANCES)",
// "revealed: TARGET, ..." and "options hidden" when the game goes.
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class dragNdrop : public engine::Behaviour {
    ENGINE_BEHAVIOUR(dragNdrop)
public:
    // Authored.
    std::string question;
    std::vector<engine::ObjectRef> draggableObjects;
    std::vector<engine::ObjectRef> droppableObjects;
    bool anyOrder = false;
    engine::ObjectRef wrongbox;
    bool hint = false;
    std::int32_t answerCount = 0;

    // Shared by the game's parts.
    static inline engine::ObjectRef dragging; // the item being dragged (see draggingNow)
    ENGINE_RESET(dragging);
    static inline engine::ObjectRef dropped; // the target of the drop being judged
    ENGINE_RESET(dropped);
    static inline std::vector<engine::ObjectRef> dropObjects;
    ENGINE_RESET(dropObjects);
    static inline engine::Ref<dragNdrop> instance;
    ENGINE_RESET(instance);
    // The frame in which the drag of `dragging` ended, or -1 while it goes on.
    static inline long releasedFrame = -1;
    ENGINE_RESET(releasedFrame);

    static void describe(engine::ClassBuilder<dragNdrop>& c);
    void start() override;

    // Judges the drop of `dragging` onto `dropped` for the running game.
    static void checkDrop();
    // The item being dragged, or none: a drag that ended is over at the end of its frame, so
    // that a target can still judge the drop in that frame.
    static engine::Object* draggingNow();
    // From the items: a drag event of `item`, and the end of its drag.
    static void dragged(engine::Object& item);
    static void released(engine::Object& item);

private:
    void judge(engine::Object& item, engine::Object& target);
    engine::Routine completion();
    engine::Routine reveal();
    engine::Routine failure();
    bool m_over = false;
};

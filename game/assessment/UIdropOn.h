#pragma once
// A drop target of a matching game (dragNdrop). `isOver` while the pointer is over it;
// `dropped` once a drop on it has been judged, until the pointer leaves it. After every
// behaviour's update (lateUpdate, so whatever order the targets started in, they see the drag's
// end in its frame) a target with the pointer over it and no drop judged since the pointer came,
// while the primary button is up and an item is being dragged, makes itself the game's `dropped`
// and has the drop judged (dragNdrop::checkDrop): one judgement per visit of the pointer.
#include "engine/Engine.h"

class UIdropOn : public engine::Behaviour {
    ENGINE_BEHAVIOUR(UIdropOn)
public:
    bool isOver = false;  // run time
    bool dropped = false; // run time

    void onPointerEnter(engine::PointerEvent& event) override;
    void onPointerExit(engine::PointerEvent& event) override;
    void lateUpdate() override;
};

#pragma once
// An advance trigger that ends its step on a short press on the object "Quad": a press while
// the pointer is on any object carrying one of Quad's mesh colliders (Quad's own and those of
// its active descendants when the step starts) and no speech plays.
//
// 0.2 s after the press, a button still held means a long press, which does nothing. Otherwise
// the "pop" sound plays, OnButtonClick is raised, and 0.1 s later
// timeLineController::advance(sceneNameToJumpTo); then Quad is untagged and its outline switched
// off. Each press starts its own routine; the first to move the timeline removes the step.
#include "engine/Engine.h"

#include <string>
#include <vector>

namespace engine {
class MeshCollider;
}

class clickOnQuad : public engine::Behaviour {
    ENGINE_BEHAVIOUR(clickOnQuad)
public:
    using buttonClickEvent = engine::Event<>;

    // Authored.
    std::string sceneNameToJumpTo;

    // Run time.
    engine::ObjectRef go;
    std::vector<engine::Ref<engine::MeshCollider>> quadParts;

    // Raised when a short press is accepted, 0.2 s after it.
    static inline buttonClickEvent OnButtonClick;
    ENGINE_RESET(OnButtonClick);

    static void describe(engine::ClassBuilder<clickOnQuad>& c);
    void start() override;
    void update() override;

private:
    bool pointedAtQuad() const;
    engine::Routine pressRoutine();
};

#pragma once
// A panel's title bar by which the learner drags the panel (`dragContent`) about. When the bar
// is created it takes the panel's layout rectangle and its parent's. A press on the bar
// remembers the panel's local position and the pointer's point in the parent rectangle; each
// drag then puts the panel at that position plus how far the pointer has moved in the parent
// rectangle since the press (depth unchanged). The panel may leave its parent: nothing clamps
// it. Without either rectangle, or when the pointer does not meet the parent's plane, a drag
// moves nothing.
#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class DragTitleBar : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DragTitleBar)
public:
    engine::ObjectRef dragContent; // authored: the panel that moves

    // Derived.
    engine::Ref<engine::ui::RectTransform> panelRectTransform;
    engine::Ref<engine::ui::RectTransform> parentRectTransform;
    glm::vec3 originalLocalPosition{0, 0, 0};
    glm::vec2 originalLocalPointerPosition{0, 0};

    static void describe(engine::ClassBuilder<DragTitleBar>& c) { ENGINE_FIELDS(c, dragContent); }
    void awake() override;
    void onPointerDown(engine::PointerEvent& data) override;
    void onDrag(engine::PointerEvent& data) override;
};

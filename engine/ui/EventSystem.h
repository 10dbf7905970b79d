#pragma once
// The UI event system: which UI element is selected, which elements lie under the pointer,
// and the delivery of pointer events to behaviours (the pointer hooks of engine::Behaviour).
//
// The current event system is the first enabled one; others wait. The standard pointer
// handling for touch and mouse is TouchMouseInput on the same object, conventionally named
// "EventSystem" (createEventSystem makes one). Each frame, in its update, it:
//  1. ray casts the UI at the pointer position; the top-most hit is the hovered element;
//  2. sends exit to the objects from the previously hovered element up to (not including) the
//     first ancestor it shares with the new one, then enter from the new element up to it;
//  3. when the primary button went down: clears the selection unless the first selectable at
//     or above the hit is the selected one; sends down to the first object at or above the
//     hit with a down hook (a selectable selects itself there); the object that takes the
//     press is that one or else the first with a click hook; the drag goes to the first object
//     with a drag hook;
//  4. while held: once the pointer is `pixelDragThreshold` pixels from where it went down,
//     sends begin drag (a press on another object than the drag's loses its click and gets
//     up), then drag on every frame the pointer moves;
//  5. when it went up: sends up to the pressed object, click if the first click handler at or
//     above the element now under the pointer is the pressed object, and end drag if dragging.
//  6. for each object a feeder clicked by name (Input::uiClicks): as a press and release on it,
//     wherever the pointer is: the selection as in 3, down and up to its down handler, click to
//     its click handler.
// An event reaches every active, enabled behaviour on its object that overrides the hook, in
// component order. Handlers may change the hierarchy; objects gone in the meantime get nothing.
//
// Not for: several pointers at once (touches are one pointer), scroll wheels, keyboard
// navigation between controls.
#include "engine/ClassInfo.h"
#include "engine/ui/PointerEvent.h"

#include <vector>

namespace engine::ui {

class Canvas;
class Graphic;

// One element under the pointer. Pointers are valid within the frame of the query.
struct UiHit {
    Object* object = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    glm::vec3 worldPosition{0, 0, 0};
};

class EventSystem : public Behaviour {
    ENGINE_BEHAVIOUR(EventSystem)
    ENGINE_TRACK_ENABLED(EventSystem)
public:
    int pixelDragThreshold = 10;

    static void describe(ClassBuilder<EventSystem>& c);

    static EventSystem* current();

    Object* currentSelectedGameObject() const { return m_selected.get(); }
    // Moves the selection (onDeselect to the old selectable, onSelect to the new one).
    void setSelectedGameObject(Object* object);

    // Every UI element under the screen point, top-most first: canvases in Canvas::rootCanvases
    // order, and within a canvas the later-drawn element first. Elements count when they are
    // active and enabled graphics with raycastTarget, not hidden by the panel convention
    // (PanelAnimation.h), and inside every clipping rectangle above them.
    std::vector<UiHit> raycastAll(glm::vec2 screen) const;

    // Delivers `hook` to the behaviours on `object`; true when one of them overrides it.
    static bool execute(Object* object, PointerHook hook, PointerEvent& event);
    // The first object at or above `from` with an active, enabled behaviour overriding `hook`.
    static Object* handlerOf(Object* from, PointerHook hook);

private:
    ObjectRef m_selected;
};

// The standard pointer handling for touch and mouse (see EventSystem above); it acts only for
// the current event system, and only on its own object.
class TouchMouseInput : public Behaviour {
    ENGINE_BEHAVIOUR(TouchMouseInput)
public:
    void update() override;
    // The pointer as the last frame left it.
    const PointerEvent& pointer() const { return m_pointer; }
    // The hovered chain, innermost first.
    const std::vector<ObjectRef>& hovered() const { return m_hovered; }

    void onDisable() override;

private:
    void hover(Object* target);
    void press(Object* target, const UiHit* hit);
    void release(Object* target);
    void clickByName(Object& target);

    PointerEvent m_pointer;
    std::vector<ObjectRef> m_hovered;
};

// A new root object "EventSystem" with an event system and touch-and-mouse handling.
Object& createEventSystem(World& world);

} // namespace engine::ui

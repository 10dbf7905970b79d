/*
 * Finds the UI object under the pointer and turns raw input into hover, press, click and drag
 * hooks. update() raycasts the canvases, then settles hover before press, drag and release; these
 * share m_pointer, which carries the press from one frame to the next. Press, click and drag go to
 * the nearest ancestor that handles them, while enter and exit go along the chain of ancestors
 * above the target. A hook may destroy or disable objects, so m_pointer and the hover chain hold
 * references that are looked up again.
 */
#include "engine/ui/EventSystem.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Statics.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace engine::ui {

namespace {
void collect(Object& o, Canvas& canvas, glm::vec2 screen, std::vector<UiHit>& out) {
    if (!o.activeInHierarchy()) return;
    // A hidden panel hides everything below it.
    if (hasVisible(o) && !isVisible(o)) return;
    for (auto* g : o.getComponents<Graphic>())
        if (g->isActiveAndEnabled() && g->raycastTarget)
            if (auto p = g->hit(screen)) {
                out.push_back({&o, g, &canvas, *p});
                break;
            }
    for (Object* c : o.children()) collect(*c, canvas, screen, out);
}

// Climbs from the object hit, so a press on a label inside a button finds the button.
Selectable* selectableAt(Object* from) {
    for (Object* o = from; o; o = o->parent())
        if (auto* s = o->getComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
} // namespace

void EventSystem::describe(ClassBuilder<EventSystem>& c) { ENGINE_FIELDS(c, pixelDragThreshold); }

EventSystem* EventSystem::current() {
    for (EventSystem* e : World::instance().enabled<EventSystem>()) return e;
    return nullptr;
}

void EventSystem::setSelectedGameObject(Object* object) {
    Object* old = m_selected.get();
    if (old == object) return;
    // Stored before the hooks run, so they already see the new selection.
    m_selected = object;
    if (old)
        for (auto* s : old->getComponents<Selectable>()) s->onDeselect();
    if (object)
        for (auto* s : object->getComponents<Selectable>()) s->onSelect();
}

std::vector<UiHit> EventSystem::raycastAll(glm::vec2 screen) const {
    std::vector<UiHit> out;
    for (Canvas* c : Canvas::rootCanvases()) {
        // Parents are collected before children, and siblings in order. With A holding B, then C,
        // all hit, the list is A, B, C and is added as C, B, A; a list per canvas keeps the
        // canvases themselves in order.
        std::vector<UiHit> hits;
        collect(c->gameObject(), *c, screen, hits);
        // Drawn later means drawn on top.
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
    return out;
}

bool EventSystem::execute(Object* object, PointerHook hook, PointerEvent& event) {
    if (!object || !object->activeInHierarchy()) return false;
    ObjectRef ref(object);
    bool handled = false;
    // The count is fixed here, so a component added by a hook misses this event; the tests in the
    // loop end it when a hook destroys or deactivates the object or shortens the list.
    const std::size_t count = object->components().size();
    for (std::size_t i = 0; i < count; ++i) {
        Object* o = ref.get();
        if (!o || !o->activeInHierarchy() || i >= o->components().size()) break;
        Behaviour* b = o->components()[i].get();
        if (!b->isActiveAndEnabled() || !b->classInfo().handles(hook)) continue;
        handled = true;
        switch (hook) {
        case PointerHook::Enter:
            b->onPointerEnter(event);
            break;
        case PointerHook::Exit:
            b->onPointerExit(event);
            break;
        case PointerHook::Down:
            b->onPointerDown(event);
            break;
        case PointerHook::Up:
            b->onPointerUp(event);
            break;
        case PointerHook::Click:
            b->onPointerClick(event);
            break;
        case PointerHook::BeginDrag:
            b->onBeginDrag(event);
            break;
        case PointerHook::Drag:
            b->onDrag(event);
            break;
        case PointerHook::EndDrag:
            b->onEndDrag(event);
            break;
        }
    }
    return handled;
}

Object* EventSystem::handlerOf(Object* from, PointerHook hook) {
    for (Object* o = from; o; o = o->parent())
        for (auto& b : o->components())
            if (b->isActiveAndEnabled() && b->classInfo().handles(hook)) return o;
    return nullptr;
}

// ---------------------------------------------------------------------------------------

void TouchMouseInput::update() {
    EventSystem* es = EventSystem::current();
    // With several event systems only the module beside the current one acts, so no hook is sent
    // twice.
    if (!es || es->gameObject().id() != gameObject().id()) return;
    const Input& in = gameObject().world().input();
    m_pointer.position = in.pointerPosition();
    m_pointer.delta = in.pointerDelta();
    m_pointer.used = false;

    auto hits = es->raycastAll(m_pointer.position);
    const UiHit* top = hits.empty() ? nullptr : &hits.front();
    Object* target = top ? top->object : nullptr;
    m_pointer.worldPosition = top ? top->worldPosition : glm::vec3(0);
    hover(target);

    if (in.primaryDown()) press(target, top);

    if (in.primaryHeld() && !in.primaryDown()) {
        if (Object* drag = m_pointer.pointerDrag.get()) {
            glm::vec2 moved = m_pointer.position - m_pointer.pressPosition;
            float threshold = static_cast<float>(es->pixelDragThreshold);
            // Squared lengths are compared: with a threshold of 10, a move of (6, 8) gives 100 and
            // starts the drag.
            if (!m_pointer.dragging && glm::dot(moved, moved) >= threshold * threshold) {
                EventSystem::execute(drag, PointerHook::BeginDrag, m_pointer);
                m_pointer.dragging = true;
                // When something else is dragged, such as a list around a pressed button, the
                // press ends here without a click. An object that is both pressed and dragged
                // stays pressed and can still be clicked on release.
                if (Object* pressed = m_pointer.pointerPress.get(); pressed && pressed != drag) {
                    EventSystem::execute(pressed, PointerHook::Up, m_pointer);
                    m_pointer.eligibleForClick = false;
                    m_pointer.pointerPress = {};
                    m_pointer.rawPointerPress = {};
                }
            }
            if (m_pointer.dragging && m_pointer.delta != glm::vec2(0))
                EventSystem::execute(m_pointer.pointerDrag.get(), PointerHook::Drag, m_pointer);
        }
    }

    if (in.primaryUp()) release(target);

    // Buttons a feeder clicks by name: pressed and released on the spot, as the pointer would.
    for (ObjectId id : in.uiClicks())
        if (Object* o = gameObject().world().resolve(id); o && o->activeInHierarchy()) clickByName(*o);
}

void TouchMouseInput::clickByName(Object& target) {
    // Works on a copy, so a press or hover of the real pointer in progress is not overwritten.
    PointerEvent e = m_pointer;
    e.pointerEnter = &target;
    e.rawPointerPress = &target;
    e.eligibleForClick = true;
    ObjectRef ref(&target);
    EventSystem* es = EventSystem::current();
    Selectable* selectable = selectableAt(&target);
    if (es && (!selectable || &selectable->gameObject() != es->currentSelectedGameObject()))
        es->setSelectedGameObject(nullptr);
    Object* pressed = EventSystem::handlerOf(ref.get(), PointerHook::Down);
    EventSystem::execute(pressed, PointerHook::Down, e);
    EventSystem::execute(pressed, PointerHook::Up, e);
    EventSystem::execute(EventSystem::handlerOf(ref.get(), PointerHook::Click), PointerHook::Click, e);
}

void TouchMouseInput::hover(Object* target) {
    Object* old = m_pointer.pointerEnter.get();
    // With the hovered object destroyed, old is null like the target, yet its ancestors may still
    // be in m_hovered and are owed an Exit.
    if (target == old && (target || m_hovered.empty())) return;
    // The first ancestor both chains share stays entered.
    Object* common = nullptr;
    // m_hovered runs from the innermost object outwards. Moving from Label in A in Panel to B in
    // Panel makes Panel common: Label and A get Exit, B gets Enter.
    if (target)
        for (auto& r : m_hovered)
            if (Object* h = r.get(); h && (h == target || target->isDescendantOf(*h))) {
                common = h;
                break;
            }
    // An Exit hook may disable this behaviour, and onDisable() calls hover() again, so the loop
    // runs over a copy.
    auto chain = m_hovered;
    for (auto& r : chain) {
        Object* h = r.get();
        // Without the test of common, a destroyed entry would equal a null common and cut the
        // exits short.
        if (h == common && common) break;
        if (h) EventSystem::execute(h, PointerHook::Exit, m_pointer);
    }
    std::vector<ObjectRef> kept;
    bool keep = false;
    for (auto& r : m_hovered) {
        if (common && r.get() == common) keep = true;
        if (keep) kept.push_back(r);
    }
    m_pointer.pointerEnter = target;
    std::vector<ObjectRef> entered;
    for (Object* o = target; o && o != common; o = o->parent()) entered.emplace_back(o);
    m_hovered = entered;
    m_hovered.insert(m_hovered.end(), kept.begin(), kept.end());
    for (auto& r : entered) EventSystem::execute(r.get(), PointerHook::Enter, m_pointer);
}

void TouchMouseInput::press(Object* target, const UiHit* hit) {
    EventSystem* es = EventSystem::current();
    m_pointer.pressPosition = m_pointer.position;
    m_pointer.delta = {0, 0};
    m_pointer.dragging = false;
    m_pointer.eligibleForClick = true;
    m_pointer.rawPointerPress = target;
    Camera* cam = hit && hit->canvas ? hit->canvas->eventCamera() : nullptr;
    m_pointer.pressEventCamera = cam ? &cam->gameObject() : nullptr;

    Selectable* selectable = selectableAt(target);
    // A press whose nearest Selectable is already selected keeps the selection; another press
    // clears it before Down is sent.
    if (es && (!selectable || &selectable->gameObject() != es->currentSelectedGameObject()))
        es->setSelectedGameObject(nullptr);

    Object* pressed = EventSystem::handlerOf(target, PointerHook::Down);
    EventSystem::execute(pressed, PointerHook::Down, m_pointer);
    // With no handler for Down, the click handler is remembered as pressed, as release() only
    // clicks the object stored here.
    if (!pressed) pressed = EventSystem::handlerOf(target, PointerHook::Click);
    m_pointer.pointerPress = pressed;
    m_pointer.pointerDrag = EventSystem::handlerOf(target, PointerHook::Drag);
}

void TouchMouseInput::release(Object* target) {
    Object* pressed = m_pointer.pointerPress.get();
    EventSystem::execute(pressed, PointerHook::Up, m_pointer);
    // Sliding off a button before letting go gives it Up but no Click.
    if (pressed && m_pointer.eligibleForClick &&
        EventSystem::handlerOf(target, PointerHook::Click) == pressed)
        EventSystem::execute(pressed, PointerHook::Click, m_pointer);
    if (m_pointer.dragging)
        EventSystem::execute(m_pointer.pointerDrag.get(), PointerHook::EndDrag, m_pointer);
    // Cleared last, so the hooks above still see the press and the drag.
    m_pointer.pointerPress = {};
    m_pointer.rawPointerPress = {};
    m_pointer.pointerDrag = {};
    m_pointer.dragging = false;
    m_pointer.eligibleForClick = false;
}

void TouchMouseInput::onDisable() {
    // Leave nothing hovered or pressed behind.
    hover(nullptr);
    // hover() reads pointerEnter and passes m_pointer to the Exit hooks, so the reset must come
    // after it.
    m_pointer = PointerEvent{};
}

Object& createEventSystem(World& world) {
    Object& o = world.createObject("EventSystem");
    // Both go on one object, as update() only acts beside the current EventSystem.
    o.addComponent<EventSystem>();
    o.addComponent<TouchMouseInput>();
    return o;
}

} // namespace engine::ui

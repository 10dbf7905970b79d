/*
 * Casts pointer rays into the physics world and moves the player when a teleport is asked for. A
 * receiver's update() asks the enabled pointers what they hit, which makes each cast at most once
 * in a frame, and passes the hit point to teleport(). That either starts a glide routine or jumps
 * at once.
 */
#include "engine/VrInput.h"

#include "engine/Object.h"
#include "engine/World.h"

#include <glm/geometric.hpp>

namespace engine {

Ray RayPointer::ray() const {
    Ray r{transform().position(), transform().forward()};
    const World& w = gameObject().world();
    if (Object* target = w.resolve(w.input().pointerTarget()); target && target->activeInHierarchy()) {
        glm::vec3 to = aimPoint(*target) - r.origin;
        if (glm::length(to) > 1e-6f) r.direction = glm::normalize(to);
    }
    return r;
}

void RayPointer::cast() const {
    World& w = gameObject().world();
    long frame = w.clock().frameCount();
    if (m_castFrame == frame) return;
    // Noted before the early return below, so a cast that finds nothing is also remembered for the
    // frame.
    m_castFrame = frame;
    m_hit.reset();
    m_hitObject = ObjectRef();
    if (!isActiveAndEnabled() || !w.service<engine::Physics>()) return;
    m_hit = w.service<engine::Physics>()->raycast(ray(), maxLength, layerMask);
    if (m_hit) m_hitObject = &m_hit->object();
}

Object* RayPointer::hitObject() const {
    // Checked ahead of the cached result, which may date from before the pointer was disabled in
    // this frame.
    if (!isActiveAndEnabled()) return nullptr;
    cast();
    return m_hitObject.get();
}

std::optional<RaycastHit> RayPointer::lastHit() const {
    if (!isActiveAndEnabled()) return std::nullopt;
    cast();
    // The collider pointer is only good within the frame of the cast, which this is.
    return m_hit;
}

void TeleportReceiver::describe(ClassBuilder<TeleportReceiver>& c) {
    ENGINE_FIELDS(c, glidedObject, objectToFace, heightOffset, glide, lockOut);
}

bool TeleportReceiver::teleport(const glm::vec3& hitPoint) {
    World& w = gameObject().world();
    auto* marker = gameObject().getComponent<TeleportMarker>();
    if (marker && !marker->offered()) return false;
    const double now = w.clock().timeExact();
    // With a `lockOut` of 0.5, a teleport at 10.0 s refuses a request at 10.3 s and accepts one at
    // 10.5 s. The initial minus infinity lets the first through.
    if (now - m_last < lockOut) return false;
    m_last = now;
    const glm::vec3 target = hitPoint + glm::vec3(0, heightOffset, 0);
    if (glide) {
        if (m_glide) stopRoutine(m_glide);
        m_glide = startRoutine(glideTo(target));
        return true;
    }
    if (marker)
        marker->jump(*this, target);
    else if (Object* moved = glidedObject.get())
        moved->transform().setPosition(target);
    if (!teleported.empty()) teleported.invoke();
    return true;
}

Routine TeleportReceiver::glideTo(glm::vec3 target) {
    Object* moved = glidedObject.get();
    if (!moved) co_return;
    ObjectRef ref = moved;
    const glm::vec3 from = moved->transform().position();
    const double start = gameObject().world().clock().timeExact();
    const double seconds = lockOut;
    for (;;) {
        // Looked up again after each wait, since the object may be destroyed between frames.
        Object* o = ref.get();
        if (!o) co_return;
        // A `lockOut` of zero or less counts as finished, which avoids the division and places the
        // object at once.
        double f = seconds > 0 ? (gameObject().world().clock().timeExact() - start) / seconds : 1;
        if (f >= 1) {
            o->transform().setPosition(target);
            co_return;
        }
        o->transform().setPosition(from + (target - from) * static_cast<float>(f));
        co_await nextFrame();
    }
}

void TeleportReceiver::update() {
    World& w = gameObject().world();
    if (!w.input().teleportHeld()) return;
    for (RayPointer* p : w.enabled<RayPointer>())
        if (p->hitObject() == &gameObject()) {
            if (auto hit = p->lastHit()) teleport(hit->point);
            // The first pointer found on this object settles the frame, even if the teleport was
            // refused.
            return;
        }
}

} // namespace engine

#include "engine/VrInput.h"

#include "engine/Object.h"
#include "engine/Statics.h"
#include "engine/World.h"

namespace engine {

namespace {
StaticReset reset([] { TeleportReceiver::teleported.clear(); });
} // namespace

Ray RayPointer::ray() const { return {transform().position(), transform().forward()}; }

void RayPointer::cast() const {
    World& w = gameObject().world();
    long frame = w.clock().frameCount();
    if (m_castFrame == frame) return;
    m_castFrame = frame;
    m_hit.reset();
    m_hitObject = ObjectRef();
    if (!isActiveAndEnabled() || !w.service<engine::Physics>()) return;
    m_hit = w.service<engine::Physics>()->raycast(ray(), maxLength, layerMask);
    if (m_hit) m_hitObject = &m_hit->object();
}

Object* RayPointer::hitObject() const {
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

} // namespace engine

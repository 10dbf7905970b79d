/*
 * Gives a renderer a private material by copying the shared one on demand.
 */
#include "engine/Renderer.h"

namespace engine {

Material& Renderer::ownMaterial() {
    if (!m_own || !material) {
        material = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
        m_own = true;
    }
    return *material;
}

} // namespace engine

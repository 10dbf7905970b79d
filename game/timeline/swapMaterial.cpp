#include "timeline/swapMaterial.h"

ENGINE_REGISTER(swapMaterial)

void swapMaterial::describe(engine::ClassBuilder<swapMaterial>& c) {
    c.field("materialToswap", &swapMaterial::materialToswap)
        .field("newTexture", &swapMaterial::newTexture)
        .field("orig", &swapMaterial::orig);
}

void swapMaterial::start() {
    if (!materialToswap) return;
    orig = materialToswap->mainTexture();
    materialToswap->setMainTexture(newTexture);
    m_swapped = true;
}

void swapMaterial::onApplicationQuit() {
    if (m_swapped && materialToswap) materialToswap->setMainTexture(orig);
}

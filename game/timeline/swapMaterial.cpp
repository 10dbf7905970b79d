/*
 * start() saves the old texture before replacing it, and `m_swapped` tells onApplicationQuit()
 * whether there is a swap to undo.
 */
#include "timeline/swapMaterial.h"

void swapMaterial::describe(engine::ClassBuilder<swapMaterial>& c) {
    ENGINE_FIELDS(c, materialToswap, newTexture, orig);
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

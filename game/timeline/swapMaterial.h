#pragma once
// A world-state step that replaces the main texture of a shared material when the step starts.
// Every object using the material changes, and the change outlives the step: the material is
// the level's asset, read once for the whole run. The texture that was there before (`orig`)
// is put back when the program quits while the step is still live; a swap whose step has
// ended stays for the rest of the run.
#include "engine/Engine.h"
#include "engine/Material.h"

class swapMaterial : public engine::Behaviour {
    ENGINE_BEHAVIOUR(swapMaterial)
public:
    engine::MaterialRef materialToswap;
    engine::TextureRef newTexture;
    engine::TextureRef orig; // run time

    static void describe(engine::ClassBuilder<swapMaterial>& c);
    void start() override;
    void onApplicationQuit() override;

private:
    bool m_swapped = false;
};

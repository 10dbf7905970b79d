#pragma once
// What an object is drawn with: a renderer holds the material that a front end draws its
// object's shape or mesh with. Materials are shared assets (engine/Material.h), so a change to
// `material` shows on every object that uses it; code that changes the look of this object
// alone takes the renderer's own copy first (ownMaterial), which then stays this renderer's.
#include "engine/ClassInfo.h"
#include "engine/Material.h"

namespace engine {

class Renderer : public Behaviour {
    ENGINE_BEHAVIOUR(Renderer)
public:
    MaterialRef material;

    static void describe(ClassBuilder<Renderer>& c) { ENGINE_FIELDS(c, material); }

    // This renderer's own copy of its material, made on first use (a new, empty material
    // without one).
    Material& ownMaterial();

private:
    bool m_own = false;
};

} // namespace engine

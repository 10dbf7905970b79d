#pragma once
// The sample level built in code: the reference that the level-file tests compare the files
// in levels/sample against. A first scene with the connectivity check, "startup", a
// placeholder "menu" that goes straight on to the level. "Area1", the scripted scene, and the
// "titles" beside it are not mirrored here: their playthrough checks them (tests/play).
#include "engine/World.h"

namespace sample {

// The name of the first scene.
inline constexpr const char* firstScene = "boot";

// Registers the mirrored scenes with the world.
void addScenes(engine::World& world);

} // namespace sample

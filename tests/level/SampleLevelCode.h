#pragma once
// The sample level built in code: the reference that the level-file tests compare the files
// in levels/sample against. A first scene with the connectivity check and the data controller,
// and "startup". The login screen "menu", "Area1" (the scripted scene) and the "titles" beside it
// are not mirrored here: the playthrough (tests/play) and the menu's own tests check them.
#include "engine/World.h"

namespace sample {

// The name of the first scene.
inline constexpr const char* firstScene = "boot";

// Registers the mirrored scenes with the world.
void addScenes(engine::World& world);

} // namespace sample

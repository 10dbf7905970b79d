#pragma once
// The sample level built in code: the reference that the level-file tests compare the files
// in levels/sample against. A first scene with the connectivity check, "startup", a
// placeholder "menu" that goes straight on to the level, a small "Area1" and an empty "titles".
#include "engine/World.h"

namespace sample {

// The name of the first scene.
inline constexpr const char* firstScene = "boot";

// Registers the level's scenes with the world (load `firstScene` to play it).
void addScenes(engine::World& world);

// Names of the Area1 step templates, in timeline order.
const std::vector<std::string>& stepNames();

} // namespace sample

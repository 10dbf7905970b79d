#pragma once
// Helpers of the level-file tests: a snapshot of the world's objects to compare two builds,
// and the paths of the shipped files.
#include "common/Fixture.h"
#include "common/ScratchFolder.h"
#include "engine/level/Level.h"

#include <filesystem>
#include <string>
#include <vector>

namespace level_support {

inline std::filesystem::path sourceDir() { return TRAINER_SOURCE_DIR; }
inline std::filesystem::path sampleLevel() { return sourceDir() / "levels" / "sample"; }

// One line per object (depth first, in creation order): path, tag, active flag, layer and
// local transform; then one line per component: class, enabled flag and every field's value.
std::vector<std::string> snapshot(const engine::World& world);
std::vector<std::string> snapshot(const engine::Object& root);

// Every error's text, one per line (for readable failure output).
std::string describe(const engine::ContentErrors& errors);

} // namespace level_support

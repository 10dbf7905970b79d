// Fuzz target of the scene-file loader: any bytes, read as a scene file, give either a level
// or a list of errors, never a crash or a hang; a valid scene is also built, so that its
// objects, fields and references are made for real.
#include "engine/Engine.h"
#include "engine/World.h"
#include "engine/level/Level.h"

#include <cstddef>
#include <cstdint>
#include <spdlog/spdlog.h>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto level = engine::Level::fromSceneText(std::move(text), "fuzz.yaml");
    if (!level) {
        for (auto& e : level.error())
            if (e.text().empty()) __builtin_trap(); // every error says something
        return 0;
    }
    engine::resetRun();
    level->install(engine::world());
    engine::world().loadSceneNow(level->firstScene());
    engine::world().shutdown();
    return 0;
}

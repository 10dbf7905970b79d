// Linked with the engine alone and including none of its behaviour headers: every class that an
// engine header declares with ENGINE_BEHAVIOUR must still be known by name, so that a level file
// can name it in any program built on the engine.
#include "engine/ClassInfo.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> declaredBehaviours(const std::filesystem::path& root) {
    std::set<std::string> names;
    const std::regex declaration(R"(^\s*ENGINE_BEHAVIOUR\((\w+)\))");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, declaration)) names.insert(m[1]);
        }
    }
    return names;
}

TEST(EngineAlone, EveryDeclaredBehaviourIsRegistered) {
    auto declared = declaredBehaviours(std::filesystem::path(TRAINER_SOURCE_DIR) / "engine");
    ASSERT_GT(declared.size(), 20u) << "the scan found too few classes: is TRAINER_SOURCE_DIR right?";
    std::set<std::string> registered;
    for (const engine::ClassInfo* info : engine::ClassRegistry::all()) registered.insert(info->name);
    for (const auto& name : declared)
        EXPECT_TRUE(registered.count(name)) << name << " is declared but not registered";
    for (const auto& name : registered)
        EXPECT_TRUE(declared.count(name)) << name << " is registered but declared in no engine header";
}

} // namespace

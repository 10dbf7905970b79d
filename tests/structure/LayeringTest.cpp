// The dependency rules between the layers of the code base, read from game/README.md's layers
// block and checked against every #include of the source tree.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build has to define this macro as the top of the source tree, since each path the tests open
// is built from it.
const fs::path root = TRAINER_SOURCE_DIR;

// A folder's position in order is its rank, so a lower number means a lower layer. An unlisted
// folder ranks -1, which callers test for before trusting the number.
struct Layers {
    std::vector<std::string> order;                         // lowest first
    std::map<std::string, std::set<std::string>> published; // folder -> class names
    int rank(const std::string& folder) const {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == folder) return static_cast<int>(i);
        return -1;
    }
};

// A line such as "ui Menu Panel" adds ui to order and publishes Menu and Panel for it. An
// unreadable README yields an empty result rather than an error, which the minimum size check in
// the first test then catches.
Layers readLayers() {
    std::ifstream in(root / "game" / "README.md");
    Layers layers;
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line == "```layers") {
            inBlock = true;
            // Without this skip the opening fence would reach the next test, which accepts any
            // line starting with a fence, and end the block at once.
            continue;
        }
        if (inBlock && line.rfind("```", 0) == 0) break;
        if (!inBlock) continue;
        std::istringstream words(line);
        std::string folder, name;
        // Blank lines carry no folder and take no rank.
        if (!(words >> folder)) continue;
        layers.order.push_back(folder);
        while (words >> name) layers.published[folder].insert(name);
    }
    return layers;
}

struct Include {
    fs::path file;
    int line;
    std::string target; // as written between the quotes
};

// This matches text and does not preprocess, so includes in inactive #if branches count too, while
// angle-bracket includes are ignored. The directory must exist, because the iterator throws
// otherwise.
std::vector<Include> includesUnder(const fs::path& dir) {
    std::vector<Include> out;
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, quoted)) out.push_back({entry.path(), n, m[1]});
        }
    }
    return out;
}

std::string where(const Include& i) {
    return fs::relative(i.file, root).string() + ":" + std::to_string(i.line) + ": #include \"" + i.target +
           "\"";
}

// "engine/Foo.h" gives "engine". With no slash, find returns npos and the whole string comes back,
// so a bare "Foo.h" is treated as a folder name.
std::string firstPart(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(Layering, EveryGameFolderHasItsPlace) {
    Layers layers = readLayers();
    ASSERT_GE(layers.order.size(), 7u) << "game/README.md has no layers block";
    for (const auto& entry : fs::directory_iterator(root / "game")) {
        if (!entry.is_directory()) continue;
        EXPECT_GE(layers.rank(entry.path().filename().string()), 0)
            << "game/" << entry.path().filename().string()
            << " is missing from game/README.md's layers block";
    }
    // The reverse check: each published name needs a matching header on disk.
    for (const auto& [folder, names] : layers.published) {
        if (!fs::exists(root / "game" / folder)) continue; // a subsystem still to come
        for (const auto& name : names)
            EXPECT_TRUE(fs::exists(root / "game" / folder / (name + ".h")))
                << "game/README.md publishes " << folder << "/" << name << ".h, which does not exist";
    }
}

TEST(Layering, GameIncludesFollowTheLayers) {
    Layers layers = readLayers();
    for (const Include& inc : includesUnder(root / "game")) {
        // For a file lying directly in game/ this is its own file name, which has no rank.
        std::string from = fs::relative(inc.file, root / "game").begin()->string();
        std::string to = firstPart(inc.target);
        if (to == "engine" || to == from) continue;
        int toRank = layers.rank(to);
        // A bare include of a neighbour fails here too, so even own-folder includes must name the
        // folder. ASSERT ends the test at the first such line, while the EXPECTs below go on
        // collecting.
        ASSERT_GE(toRank, 0) << where(inc) << ": not a folder of engine/ or game/";
        bool header = inc.file.extension() == ".h";
        EXPECT_FALSE(header) << where(inc) << ": a game header includes only engine/ and its own folder";
        // The header has already failed, so the rank rule would only report it twice.
        if (header) continue;
        std::string name = fs::path(inc.target).stem().string();
        bool published = layers.published[to].count(name) > 0;
        // With ranks a=0 and b=1, b may include a because 0 < 1, but a may include b only if the
        // header's name is published by b.
        EXPECT_TRUE(toRank < layers.rank(from) || published)
            << where(inc) << ": " << from << "/ is below " << to << "/ and " << name
            << " is not published by it (game/README.md): send a named message or raise an event instead";
    }
}

TEST(Layering, LowerTreesIncludeNothingAboveThem) {
    struct Rule {
        const char* dir;
        std::set<std::string> forbidden;
    };
    // Game headers are included as "folder/Name.h" without a game/ prefix, so forbidding "game"
    // alone would miss them. Reading the folders from disk covers new ones automatically.
    const std::set<std::string> gameFolders = [] {
        std::set<std::string> s;
        for (const auto& entry : fs::directory_iterator(root / "game"))
            if (entry.is_directory()) s.insert(entry.path().filename().string());
        return s;
    }();
    auto with = [&](std::set<std::string> s, bool game) {
        if (game) s.insert(gameFolders.begin(), gameFolders.end());
        return s;
    };
    const std::vector<Rule> rules = {
        {"engine", with({"game", "server", "apps", "frontend", "levels"}, true)},
        {"server", with({"game", "engine", "apps", "frontend"}, true)},
        {"frontend", with({"game", "server", "apps"}, true)},
    };
    for (const Rule& rule : rules) {
        // A missing tree has nothing to check, and scanning it would throw.
        if (!fs::exists(root / rule.dir)) continue;
        for (const Include& inc : includesUnder(root / rule.dir))
            EXPECT_FALSE(rule.forbidden.count(firstPart(inc.target)))
                << where(inc) << ": " << rule.dir << "/ may not depend on " << firstPart(inc.target) << "/";
    }
}

} // namespace

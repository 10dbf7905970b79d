#pragma once
// Content loadable by path: object templates, such as the help topics ("help topics/NAME"),
// that the level registers and code copies into the world when it needs one.
//
// Paths are compared exactly. Each copy is built afresh from the template's description, so
// copies share nothing but assets; like World::instantiate, a copy's hooks run once it is
// complete (if it is active). Not for scenes: those are registered with World::addScene.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class World;

class Content {
public:
    // Builds a copy under `parent` (a root when null) and returns its root, or null when it
    // cannot (the builder logs why).
    using Builder = std::function<Object*(World& world, Object* parent)>;

    explicit Content(World& world) : m_world(world) {}

    // Registers the template at `path`, replacing one already there.
    void add(std::string path, Builder build);
    bool has(std::string_view path) const;
    // A new copy of the template at `path`; null, with a log line, when there is none.
    Object* instantiate(std::string_view path, Object* parent = nullptr);
    // Every registered path that starts with `prefix`, sorted.
    std::vector<std::string> paths(std::string_view prefix = {}) const;
    void clear() { m_templates.clear(); }

private:
    World& m_world;
    std::map<std::string, Builder, std::less<>> m_templates;
};

} // namespace engine

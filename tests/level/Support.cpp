/*
 * Turns live objects into lines of text, so that two builds of a scene can be compared as plain
 * vectors. Both snapshot overloads feed one recursive walk that appends to a shared list. Loading
 * errors become text in the same way, for failure messages.
 */
#include "level/Support.h"

#include <fmt/format.h>

namespace level_support {

namespace {
std::string showVec(const glm::vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

void add(const engine::Object& o, std::vector<std::string>& out) {
    const auto& t = o.transform();
    out.push_back(fmt::format("{} tag={} active={} layer={} position={} rotation={} scale={}", o.path(),
                              o.tag(), o.activeSelf(), o.layer, showVec(t.localPosition()),
                              engine::FieldTraits<glm::quat>::show(t.localRotation()),
                              showVec(t.localScale())));
    // Components keep their order here, so the same components in another order give a different
    // snapshot.
    for (auto& c : o.components()) {
        std::string line = fmt::format("  {} enabled={}", c->classInfo().name, c->enabled());
        for (auto& f : c->classInfo().fields) line += fmt::format(" {}={}", f.name, f.show(*c));
        out.push_back(line);
    }
    // Children come after their parent's components.
    for (auto* child : o.children()) add(*child, out);
}
} // namespace

std::vector<std::string> snapshot(const engine::World& world) {
    std::vector<std::string> out;
    for (auto* root : world.roots()) add(*root, out);
    return out;
}

std::vector<std::string> snapshot(const engine::Object& root) {
    std::vector<std::string> out;
    add(root, out);
    return out;
}

std::string describe(const engine::ContentErrors& errors) {
    std::string out;
    for (auto& e : errors) out += e.text() + "\n";
    return out;
}

} // namespace level_support

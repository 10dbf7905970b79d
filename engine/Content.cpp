/*
 * Keeps builders in a map sorted by path and runs the matching one on each instantiate, so no
 * built object is kept here.
 */
#include "engine/Content.h"

#include "engine/World.h"

namespace engine {

void Content::add(std::string path, Builder build) { m_templates[std::move(path)] = std::move(build); }

bool Content::has(std::string_view path) const { return m_templates.find(path) != m_templates.end(); }

Object* Content::instantiate(std::string_view path, Object* parent) {
    auto it = m_templates.find(path);
    if (it == m_templates.end()) {
        m_world.log().warningf("no content at \"{}\"", path);
        return nullptr;
    }
    return it->second(m_world, parent);
}

std::vector<std::string> Content::paths(std::string_view prefix) const {
    std::vector<std::string> out;
    // Sorted order puts all paths sharing a prefix side by side, so the walk starts at the first
    // and stops at the first mismatch.
    for (auto it = m_templates.lower_bound(prefix); it != m_templates.end() && it->first.starts_with(prefix);
         ++it)
        out.push_back(it->first);
    return out;
}

} // namespace engine

#include "engine/ClassInfo.h"

#include <map>

namespace engine {

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MessageInfo* ClassInfo::message(std::string_view n) const {
    for (auto& m : messages)
        if (m.name == n) return &m;
    return nullptr;
}

namespace detail {
void linkBuiltinClasses(); // BuiltinClasses.cpp
}

namespace {
std::map<std::string, const ClassInfo*, std::less<>>& registry() {
    static std::map<std::string, const ClassInfo*, std::less<>> map;
    return map;
}
void addBuiltins() {
    static const bool once = (detail::linkBuiltinClasses(), true);
    (void)once;
}
} // namespace

void ClassRegistry::add(const ClassInfo& info) { registry()[info.name] = &info; }

const ClassInfo* ClassRegistry::find(std::string_view name) {
    addBuiltins();
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::all() {
    addBuiltins();
    std::vector<const ClassInfo*> out;
    for (auto& [n, i] : registry()) out.push_back(i);
    return out;
}

} // namespace engine

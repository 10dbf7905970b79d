/*
 * Looks up behaviour classes by name and, within a class, its fields and messages. Registration
 * only queues a describe function; the next lookup runs the queue and indexes the results.
 */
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
std::vector<std::string> splitNames(std::string_view names) {
    std::vector<std::string> out;
    while (!names.empty()) {
        auto comma = names.find(',');
        auto part = names.substr(0, comma);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\n')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\n')) part.remove_suffix(1);
        // Empty parts are kept, so "a,,b" gives three names, but a trailing comma adds none.
        out.emplace_back(part);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return out;
}
} // namespace detail

namespace {
struct Registry {
    std::vector<ClassRegistry::Describe> pending; // registered, not yet described
    std::map<std::string, const ClassInfo*, std::less<>> byName;
};
Registry& registry() {
    // Built on first call, so registrars running during static initialisation find it ready.
    static Registry r;
    return r;
}
// Describes the classes registered since the last lookup, in registration order (a class of a
// name registered again replaces the earlier one).
Registry& described() {
    Registry& r = registry();
    // A describe function must not register a class itself: growing the vector would invalidate
    // this loop.
    for (auto describe : r.pending) {
        const ClassInfo& info = describe();
        // Only the address is kept, so the description must outlive the registry's use of it.
        r.byName[info.name] = &info;
    }
    r.pending.clear();
    return r;
}
} // namespace

void ClassRegistry::add(Describe describe) { registry().pending.push_back(describe); }

const ClassInfo* ClassRegistry::find(std::string_view name) {
    Registry& r = described();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::all() {
    std::vector<const ClassInfo*> out;
    // The map makes the result sorted by name, not by registration.
    for (auto& [n, i] : described().byName) out.push_back(i);
    return out;
}

} // namespace engine

#include "engine/Fields.h"

#include "engine/Object.h"
#include "engine/Value.h"

#include <cerrno>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>

namespace engine {

const char* valueTypeName(const Value& v) {
    static const char* names[] = {"none", "bool", "int", "float", "string", "vector", "object", "clip"};
    return names[v.index()];
}

namespace detail {

void wrongType(const FieldSource& s, const std::string& expected, FieldErrors& e) {
    std::string got = s.kind() == FieldSource::Kind::Scalar ? "\"" + s.scalar() + "\""
                      : s.kind() == FieldSource::Kind::Sequence ? "a list"
                      : s.kind() == FieldSource::Kind::Map      ? "a map"
                                                                : "nothing";
    e.add(s.where() + ": expected " + expected + ", got " + got);
}

bool readFloat(const FieldSource& s, double& out, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        char* end = nullptr;
        errno = 0;
        double v = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0' && errno == 0) {
            out = v;
            return true;
        }
    }
    wrongType(s, "a number", e);
    return false;
}

bool readInt(const FieldSource& s, long long& out, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return true;
    }
    wrongType(s, "a whole number", e);
    return false;
}

bool readBool(const FieldSource& s, bool& out, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        if (t == "true" || t == "True" || t == "yes") {
            out = true;
            return true;
        }
        if (t == "false" || t == "False" || t == "no") {
            out = false;
            return true;
        }
    }
    wrongType(s, "true or false", e);
    return false;
}

bool readFloats(const FieldSource& s, float* out, std::size_t n, const char* what, FieldErrors& e) {
    if (s.kind() != FieldSource::Kind::Sequence || s.size() != n) {
        wrongType(s, std::string("a ") + what + " of " + std::to_string(n) + " numbers", e);
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        double d = 0;
        if (!readFloat(*s.item(i), d, e)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

} // namespace detail

std::string FieldTraits<glm::quat>::show(const glm::quat& q) {
    glm::vec3 d = glm::degrees(glm::eulerAngles(q));
    return fmt::format("({}, {}, {})", d.x, d.y, d.z);
}

bool FieldTraits<glm::quat>::read(glm::quat& q, const FieldSource& s, FieldErrors& e) {
    float f[3]{};
    if (!detail::readFloats(s, f, 3, "rotation (Euler angles in degrees)", e)) return false;
    q = glm::quat(glm::radians(glm::vec3(f[0], f[1], f[2])));
    return true;
}

std::string FieldTraits<ObjectRef>::show(const ObjectRef& r) {
    Object* o = r.get();
    return o ? o->path() : "none";
}

} // namespace engine

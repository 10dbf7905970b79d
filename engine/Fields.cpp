/*
 * Turns authored text into typed values and reports what does not fit. The read functions check a
 * FieldSource's kind, parse it strictly and return false after recording an error through
 * wrongType. FieldErrors adds the current object and field to each entry, and ContentError::text
 * joins those parts into one line. The show functions go the other way, from value to readable
 * text.
 */
#include "engine/Fields.h"

#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Object.h"
#include "engine/Value.h"

#include <charconv>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

const char* valueTypeName(const Value& v) {
    // Indexed by the variant's active alternative, so the order here must match the order of types
    // in Value.
    static const char* names[] = {"none", "bool", "int", "float", "string", "vector", "object", "clip"};
    return names[v.index()];
}

std::string ContentError::text() const {
    std::string out = at.file;
    if (at.line > 0) out += fmt::format(":{}:{}", at.line, at.column);
    // Empty parts are left out along with their separator, giving for example "a.yaml:3:5: Door:
    // speed: expected a number".
    for (const std::string* part : {&object, &field, &message})
        if (!part->empty()) out += (out.empty() ? "" : ": ") + *part;
    return out;
}

void FieldErrors::add(SourceLocation at, std::string message) {
    errors.push_back({std::move(at), object, field, std::move(message)});
}

std::string FieldErrors::fieldAt(const FieldSource& at) const {
    std::string sub = at.keyPath();
    if (sub.empty()) return field;
    if (field.empty()) return sub;
    // An index attaches directly and a key takes a dot: field "points" with "[2]" gives
    // "points[2]", with "x" gives "points.x".
    return field + (sub.front() == '[' ? "" : ".") + sub;
}

void FieldErrors::add(const FieldSource& at, std::string message) {
    errors.push_back({at.where(), object, fieldAt(at), std::move(message)});
}

namespace detail {

void wrongType(const FieldSource& s, const std::string& expected, FieldErrors& e) {
    std::string got = s.kind() == FieldSource::Kind::Scalar     ? quote(s.scalar())
                      : s.kind() == FieldSource::Kind::Sequence ? "a list"
                      : s.kind() == FieldSource::Kind::Map      ? "a map"
                                                                : "nothing";
    e.add(s, "expected " + expected + ", got " + got);
}

// Locale-independent, and only finite values: an authored "nan" or "1e999" is a mistake.
bool readFloat(const FieldSource& s, double& out, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        const char* b = t.data();
        const char* end = t.data() + t.size();
        // from_chars does not accept a leading plus, so it is skipped here to allow "+5".
        if (b != end && *b == '+') ++b;
        double v = 0;
        auto [p, ec] = std::from_chars(b, end, v);
        // The whole text must be consumed, so "5m" fails; out is written only on success.
        if (b != end && ec == std::errc() && p == end && std::isfinite(v)) {
            out = v;
            return true;
        }
    }
    wrongType(s, "a number", e);
    return false;
}

bool readInt(const FieldSource& s, long long& out, long long min, long long max, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        const char* b = t.data();
        const char* end = t.data() + t.size();
        if (b != end && *b == '+') ++b;
        long long v = 0;
        auto [p, ec] = std::from_chars(b, end, v);
        if (b != end && ec == std::errc() && p == end && v >= min && v <= max) {
            out = v;
            return true;
        }
        // Text that is a whole number but outside the limits gets an error naming them: 12 with
        // limits 0 to 10 lands here, while "1.5" falls through to the plain message.
        if (b != end && p == end && (ec == std::errc::result_out_of_range || ec == std::errc())) {
            wrongType(s, fmt::format("a whole number from {} to {}", min, max), e);
            return false;
        }
    }
    wrongType(s, "a whole number", e);
    return false;
}

std::string quote(std::string_view text) {
    constexpr std::size_t longest = 60;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Reached only when a 61st byte exists, so text of exactly 60 bytes is shown without dots.
        // The limit counts input bytes, not the escapes added.
        if (i == longest) {
            out += "...";
            break;
        }
        // Unsigned, so bytes from 0x80 up, as in UTF-8 text, are copied through instead of
        // comparing as negative control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
            out += fmt::format("\\{}", static_cast<char>(c));
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// The id is resolved on each call, so a behaviour that no longer resolves shows as "none".
std::string showBehaviour(const BehaviourId& id) {
    Behaviour* b = resolveBehaviour(id);
    return b ? fmt::format("{} ({})", b->gameObject().path(), b->classInfo().name) : "none";
}

bool readBool(const FieldSource& s, bool& out, FieldErrors& e) {
    if (s.kind() == FieldSource::Kind::Scalar) {
        std::string t = s.scalar();
        // Only these exact spellings count; "TRUE" or "1" is an error.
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

// The list must hold exactly n items. On a bad item the earlier ones are already in out, so
// callers should use it only after true.
bool readFloats(const FieldSource& s, float* out, std::size_t n, const char* what, FieldErrors& e) {
    if (s.kind() != FieldSource::Kind::Sequence || s.size() != n) {
        wrongType(s, std::string("a ") + what + " of " + std::to_string(n) + " numbers", e);
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        double d = 0;
        auto item = s.item(i);
        if (!readFloat(*item, d, e)) return false;
        // A value such as 1e39 is finite as a double but too large for a float, so it is refused
        // before the conversion.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            wrongType(*item, "a number within range", e);
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

} // namespace detail

std::string FieldTraits<glm::quat>::show(const glm::quat& q) {
    // Angles are recovered from the quaternion, so they may differ from the authored ones while
    // describing the same rotation.
    glm::vec3 d = glm::degrees(glm::eulerAngles(q));
    return fmt::format("({}, {}, {})", d.x, d.y, d.z);
}

bool FieldTraits<glm::quat>::read(glm::quat& q, const FieldSource& s, FieldErrors& e) {
    // Read into a local array first, which leaves q unchanged when the list is wrong.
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

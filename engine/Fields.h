#pragma once
// Field traits: how each type an authored field may have is copied, remapped, shown and read.
// Supported: bool, int, float, double, std::string, glm::vec2/vec3/vec4, glm::quat, enums,
// ObjectRef, Ref<T>, assets (ClipRef, materials, ...) and std::vector of any of these.
#include "engine/Assets.h"
#include "engine/Preprocessor.h"
#include "engine/Refs.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Behaviour;
class ClassInfo;
class FieldSource;

// Maps references into a copied subtree onto the copy; anything else maps to itself.
struct RefRemap {
    std::function<ObjectId(ObjectId)> object;
    std::function<BehaviourId(BehaviourId)> behaviour;
};

// Where an authored value stands in its file; lines and columns count from 1 (0: unknown).
struct SourceLocation {
    std::string file;
    int line = 0;
    int column = 0;
};

// One problem in authored content. Reads "file:line:col: object path: field: message", with
// the parts that do not apply left out.
struct ContentError {
    SourceLocation at;
    std::string object; // path of the object concerned
    std::string field;  // "class.field", or the key concerned
    std::string message;
    std::string text() const;
};

// Collects the errors of reading fields. The reader sets `object` and `field` before each
// field, and every error added carries them.
struct FieldErrors {
    std::string object;
    std::string field;
    std::vector<ContentError> errors;
    void add(const FieldSource& at, std::string message);
    void add(SourceLocation at, std::string message);
    // `field` followed by where `at` stands inside it ("textures[1].value").
    std::string fieldAt(const FieldSource& at) const;
    bool empty() const { return errors.empty(); }
};

// An authored value as the level loader sees it, independent of the file format.
class FieldSource {
public:
    enum class Kind { Null, Scalar, Sequence, Map };
    virtual ~FieldSource() = default;
    virtual Kind kind() const = 0;
    virtual std::string scalar() const = 0;
    virtual std::size_t size() const = 0;
    virtual std::unique_ptr<FieldSource> item(std::size_t i) const = 0;
    virtual std::unique_ptr<FieldSource> member(std::string_view key) const = 0; // null when absent
    virtual SourceLocation where() const = 0;
    // Where this value stands inside the value it was reached from, as keys and indices
    // ("textures[1].value"); empty for the value itself or when not known.
    virtual std::string keyPath() const { return {}; }
    // References: the source resolves them once the whole scene exists and then calls
    // `assign`; a dangling one is reported by the source, to `errors`. `isA` tells whether a
    // behaviour is of the wanted class (or derives from it).
    virtual void object(std::function<void(ObjectId)> assign, FieldErrors& errors) const = 0;
    virtual void behaviour(std::string_view className, std::function<bool(const Behaviour&)> isA,
                           std::function<void(BehaviourId)> assign, FieldErrors& errors) const = 0;
    // The asset with the id this value names, of type `assetType`; null (reported) otherwise.
    virtual std::shared_ptr<const Asset> asset(std::string_view assetType, FieldErrors& errors) const = 0;
};

// The value names of an enumeration used as an authored field, as ENGINE_ENUM_NAMES gives them
// (none: the field is read and shown as a number).
template <class E> struct EnumNames {
    static std::vector<std::pair<const char*, E>> names() {
        if constexpr (requires { engineEnumNames(E{}); }) {
            auto listed = engineEnumNames(E{});
            return {listed.begin(), listed.end()};
        } else {
            return {};
        }
    }
};

namespace detail {
bool readFloat(const FieldSource& s, double& out, FieldErrors& e);
bool readInt(const FieldSource& s, long long& out, long long min, long long max, FieldErrors& e);
bool readBool(const FieldSource& s, bool& out, FieldErrors& e);
bool readFloats(const FieldSource& s, float* out, std::size_t n, const char* what, FieldErrors& e);
void wrongType(const FieldSource& s, const std::string& expected, FieldErrors& e);
std::string showBehaviour(const BehaviourId& id);
// Authored text in double quotes for a message: control characters escaped, long text cut.
std::string quote(std::string_view text);
} // namespace detail

template <class M, class = void> struct FieldTraits; // unsupported field type: no definition

template <> struct FieldTraits<bool> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "bool"; }
    static std::string show(bool v) { return v ? "true" : "false"; }
    static bool read(bool& v, const FieldSource& s, FieldErrors& e) { return detail::readBool(s, v, e); }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "int"; }
    static std::string show(I v) { return std::to_string(v); }
    static bool read(I& v, const FieldSource& s, FieldErrors& e) {
        long long x = 0;
        using L = std::numeric_limits<I>;
        constexpr long long max = L::max() > std::numeric_limits<long long>::max()
                                      ? std::numeric_limits<long long>::max()
                                      : static_cast<long long>(L::max());
        if (!detail::readInt(s, x, static_cast<long long>(L::min()), max, e)) return false;
        v = static_cast<I>(x);
        return true;
    }
};

template <class F> struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "float"; }
    static std::string show(F v) { return fmt::format("{}", v); }
    static bool read(F& v, const FieldSource& s, FieldErrors& e) {
        double x = 0;
        if (!detail::readFloat(s, x, e)) return false;
        if (!(std::abs(x) <= static_cast<double>(std::numeric_limits<F>::max()))) {
            detail::wrongType(s, "a number within range", e);
            return false;
        }
        v = static_cast<F>(x);
        return true;
    }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "enum"; }
    static std::string show(E v) {
        for (auto& [n, x] : EnumNames<E>::names())
            if (x == v) return n;
        return std::to_string(static_cast<long long>(v));
    }
    // A value name, or its number; an enumeration with names accepts only the listed values.
    static bool read(E& v, const FieldSource& s, FieldErrors& e) {
        const auto names = EnumNames<E>::names();
        if (s.kind() == FieldSource::Kind::Scalar) {
            auto text = s.scalar();
            for (auto& [n, x] : names)
                if (text == n) {
                    v = x;
                    return true;
                }
            if (!names.empty()) {
                long long x = 0;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
                if (ec == std::errc() && p == text.data() + text.size())
                    for (auto& [n, y] : names)
                        if (static_cast<long long>(y) == x) {
                            v = y;
                            return true;
                        }
            }
        }
        if (!names.empty()) {
            std::string expected = "one of";
            for (std::size_t i = 0; i < names.size(); ++i)
                expected += (i ? ", " : " ") + std::string(names[i].first);
            detail::wrongType(s, expected, e);
            return false;
        }
        using U = std::underlying_type_t<E>;
        long long x = 0;
        if (!detail::readInt(s, x, static_cast<long long>(std::numeric_limits<U>::min()),
                             static_cast<long long>(std::numeric_limits<U>::max()), e))
            return false;
        v = static_cast<E>(x);
        return true;
    }
};

template <> struct FieldTraits<std::string> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "string"; }
    static std::string show(const std::string& v) { return '"' + v + '"'; }
    static bool read(std::string& v, const FieldSource& s, FieldErrors& e) {
        if (s.kind() == FieldSource::Kind::Null) {
            v.clear();
            return true;
        }
        if (s.kind() != FieldSource::Kind::Scalar) {
            detail::wrongType(s, "string", e);
            return false;
        }
        v = s.scalar();
        return true;
    }
};

template <int N, class V> struct VecTraits {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "vector" + std::to_string(N); }
    static std::string show(const V& v) {
        std::string out = "(";
        for (int i = 0; i < N; ++i) out += fmt::format("{}{}", i ? ", " : "", v[i]);
        return out + ")";
    }
    static bool read(V& v, const FieldSource& s, FieldErrors& e) {
        float f[4]{};
        if (!detail::readFloats(s, f, N, "vector", e)) return false;
        for (int i = 0; i < N; ++i) v[i] = f[i];
        return true;
    }
};
template <> struct FieldTraits<glm::vec2> : VecTraits<2, glm::vec2> {};
template <> struct FieldTraits<glm::vec3> : VecTraits<3, glm::vec3> {};
template <> struct FieldTraits<glm::vec4> : VecTraits<4, glm::vec4> {};

// Authored as Euler angles in degrees (x, y, z).
template <> struct FieldTraits<glm::quat> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "rotation"; }
    static std::string show(const glm::quat& q);
    static bool read(glm::quat& q, const FieldSource& s, FieldErrors& e);
};

template <> struct FieldTraits<ObjectRef> {
    static constexpr bool hasRefs = true;
    static std::string typeName() { return "object"; }
    static void remap(ObjectRef& r, const RefRemap& m) { r = ObjectRef(m.object(r.id())); }
    static std::string show(const ObjectRef& r);
    // Authored as the path of an object in the same scene ("Door/Handle"); empty for none.
    static bool read(ObjectRef& r, const FieldSource& s, FieldErrors& e) {
        r = ObjectRef();
        if (s.kind() == FieldSource::Kind::Null) return true;
        s.object([&r](ObjectId id) { r = ObjectRef(id); }, e);
        return true;
    }
};

template <class T> struct FieldTraits<Ref<T>> {
    static constexpr bool hasRefs = true;
    static std::string typeName() { return "reference"; }
    static void remap(Ref<T>& r, const RefRemap& m) { r.setId(m.behaviour(r.id())); }
    static std::string show(const Ref<T>& r) { return detail::showBehaviour(r.id()); }
    // Authored as the path of an object that has a behaviour of class T (the first one).
    static bool read(Ref<T>& r, const FieldSource& s, FieldErrors& e) {
        r = Ref<T>();
        if (s.kind() == FieldSource::Kind::Null) return true;
        s.behaviour(
            T::staticClassInfo().name,
            [](const Behaviour& b) { return dynamic_cast<const T*>(&b) != nullptr; },
            [&r](BehaviourId id) { r.setId(id); }, e);
        return true;
    }
};

template <class A>
struct FieldTraits<std::shared_ptr<const A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "asset"; }
    static std::string show(const std::shared_ptr<const A>& a) { return a ? a->id : "none"; }
    // Authored as the asset's id.
    static bool read(std::shared_ptr<const A>& a, const FieldSource& s, FieldErrors& e) {
        a.reset();
        if (s.kind() == FieldSource::Kind::Null) return true;
        auto found = s.asset(A::assetType, e);
        if (!found) return false; // the source reported why
        a = std::dynamic_pointer_cast<const A>(found);
        if (!a) {
            detail::wrongType(s, A::assetType, e);
            return false;
        }
        return true;
    }
};

// Assets that change at run time (materials) are held without const; they read the same way.
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A> && !std::is_const_v<A>>> {
    static constexpr bool hasRefs = false;
    static std::string typeName() { return "asset"; }
    static std::string show(const std::shared_ptr<A>& a) { return a ? a->id : "none"; }
    static bool read(std::shared_ptr<A>& a, const FieldSource& s, FieldErrors& e) {
        std::shared_ptr<const A> shared;
        bool ok = FieldTraits<std::shared_ptr<const A>>::read(shared, s, e);
        a = std::const_pointer_cast<A>(shared);
        return ok;
    }
};

template <class X> struct FieldTraits<std::vector<X>> {
    static constexpr bool hasRefs = FieldTraits<X>::hasRefs;
    static std::string typeName() { return "list of " + FieldTraits<X>::typeName(); }
    static void remap(std::vector<X>& v, const RefRemap& m) {
        if constexpr (FieldTraits<X>::hasRefs)
            for (auto& x : v) FieldTraits<X>::remap(x, m);
    }
    static std::string show(const std::vector<X>& v) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            if constexpr (std::is_same_v<X, bool>)
                out += FieldTraits<X>::show(bool(v[i]));
            else
                out += FieldTraits<X>::show(v[i]);
        }
        return out + "]";
    }
    static bool read(std::vector<X>& v, const FieldSource& s, FieldErrors& e) {
        v.clear();
        if (s.kind() == FieldSource::Kind::Null) return true;
        if (s.kind() != FieldSource::Kind::Sequence) {
            detail::wrongType(s, typeName(), e);
            return false;
        }
        v.resize(s.size());
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto item = s.item(i);
            if constexpr (std::is_same_v<X, bool>) {
                bool b = false;
                ok = FieldTraits<bool>::read(b, *item, e) && ok;
                v[i] = b;
            } else {
                ok = FieldTraits<X>::read(v[i], *item, e) && ok;
            }
        }
        return ok;
    }
};

} // namespace engine

// Names the values of an enumeration for level files, listing each value once. Put it after the
// enumeration's (or its class's) definition, in the same namespace:
//   ENGINE_ENUM_NAMES(showPrompt::yesAction, NextScene, Nothing, ExitGame, JumpTo)
#define ENGINE_ENUM_NAMES(E, ...)                                                                            \
    [[maybe_unused]] inline auto engineEnumNames(E) {                                                        \
        using engineEnum_ = E;                                                                               \
        return std::array{ENGINE_FOR_EACH(ENGINE_ENUM_NAME_, __VA_ARGS__)};                                  \
    }
#define ENGINE_ENUM_NAME_(v) std::pair<const char*, engineEnum_>{#v, engineEnum_::v},
// The same where the authored names differ from the identifiers:
//   ENGINE_ENUM_NAMES_AS(ParameterType, (bool, Bool), (trigger, Trigger))
#define ENGINE_ENUM_NAMES_AS(E, ...)                                                                         \
    [[maybe_unused]] inline auto engineEnumNames(E) {                                                        \
        using engineEnum_ = E;                                                                               \
        return std::array{ENGINE_FOR_EACH(ENGINE_ENUM_NAME_AS_, __VA_ARGS__)};                               \
    }
#define ENGINE_ENUM_NAME_AS_(pair) ENGINE_ENUM_NAME_AS2_ pair
#define ENGINE_ENUM_NAME_AS2_(name, v) std::pair<const char*, engineEnum_>{#name, engineEnum_::v},

#pragma once
// Class descriptions of behaviours: each behaviour lists its authored fields and the named
// messages it handles once, in a static `describe` function; the same table serves loading
// from level files, copying templates and diagnostics.
//
//   class showTask : public engine::Behaviour {
//       ENGINE_BEHAVIOUR(showTask)      // declares and registers the class; what follows is public
//       std::int32_t taskNumber = 0;
//       bool flash = false;
//       static void describe(engine::ClassBuilder<showTask>& c) {
//           ENGINE_FIELDS(c, taskNumber, flash);       // authored under the members' own names
//           c.field("TaskList", &showTask::taskList);  // authored under another name
//           ENGINE_FIELD(c, sceneToLoad, {.meaning = engine::FieldMeaning::SceneName});
//           ENGINE_FIELD(c, objectToClickOn, {.meaning = engine::FieldMeaning::ObjectName});
//           ENGINE_FIELD(c, sceneNameToJumpTo, {.nameOf = "step-template"});  // a jump target
//           ENGINE_MESSAGES(c, speak);                 // named messages, by method name
//       }
//   };
//
// ENGINE_BEHAVIOUR registers the class from every translation unit that includes its header (the
// registration runs once). A program therefore knows every class whose header one of its linked
// files includes; the engine and game libraries are linked whole (engine/CMakeLists.txt), so a
// class that only a level file names is known too. A class can be created by name
// (ClassRegistry::find).
#include "engine/Behaviour.h"
#include "engine/Enabled.h"
#include "engine/Fields.h"
#include "engine/Preprocessor.h"
#include "engine/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// What the level loader checks about a field beyond its type.
enum class FieldMeaning {
    Plain,
    SceneName, // a string naming a scene of the level (empty for none)
    // A string (or enum value) naming an object that is looked up by name among the active
    // objects at run time (empty for none): a warning when several objects of the scene bear it.
    ObjectName,
};

// Besides errors, which stop a level from loading, the loader collects warnings
// (Level::warnings) for names that a run resolves at run time: they do not stop a run, which
// behaves as the code says, but make it behave other than its author most likely meant.
struct FieldOptions {
    // For a list of object references: the objects must have distinct names, because their
    // copies are found by name. The noun names them in messages ("step-template"). A warning
    // when another object of the scene bears the name of one of them.
    const char* uniqueNames = nullptr;
    FieldMeaning meaning = FieldMeaning::Plain;
    // For a string: it names one of the objects of a list whose `uniqueNames` is this noun in
    // the same scene (empty for none), such as a jump target naming a step template. A warning
    // when none of them bears it; not checked in a scene without such a list.
    const char* nameOf = nullptr;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    FieldOptions options;
    std::function<void(Behaviour& dst, const Behaviour& src)> copy;
    std::function<void(Behaviour&, const RefRemap&)> remap; // empty when the type holds no references
    std::function<std::string(const Behaviour&)> show;
    std::function<bool(Behaviour&, const FieldSource&, FieldErrors&)> read; // from authored content
};

// The UI pointer hooks a class overrides (bits of ClassInfo::pointerHooks).
enum class PointerHook : std::uint32_t {
    Enter = 1u << 0,
    Exit = 1u << 1,
    Down = 1u << 2,
    Up = 1u << 3,
    Click = 1u << 4,
    BeginDrag = 1u << 5,
    Drag = 1u << 6,
    EndDrag = 1u << 7,
};

struct MessageInfo {
    std::string name;
    std::string argType; // "none" or a Value type name
    // Returns false (and does nothing) when the argument has the wrong type.
    std::function<bool(Behaviour&, const Value&)> call;
};

class ClassInfo {
public:
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MessageInfo> messages;
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    int trackedSlot = -1; // the World::enabled<T>() list the class is listed in (ENGINE_TRACK_ENABLED)
    std::uint32_t pointerHooks = 0;

    bool handles(PointerHook hook) const { return (pointerHooks & static_cast<std::uint32_t>(hook)) != 0; }

    const FieldInfo* field(std::string_view fieldName) const;
    const MessageInfo* message(std::string_view messageName) const;
};

// Every registered behaviour class, by name.
class ClassRegistry {
public:
    using Describe = const ClassInfo& (*)();
    // Registers a class by the function that describes it; the description is made on first use,
    // so registration at program start never depends on the order of static initialisation.
    static void add(Describe describe);
    static const ClassInfo* find(std::string_view name);
    static std::vector<const ClassInfo*> all();
};

struct ClassRegistrar {
    explicit ClassRegistrar(ClassRegistry::Describe describe) { ClassRegistry::add(describe); }
};

namespace detail {
// "a, b ,c" -> {"a", "b", "c"}
std::vector<std::string> splitNames(std::string_view names);
template <class A> bool takeArg(const Value& v, A& out) {
    using D = std::remove_cvref_t<A>;
    if (auto p = std::get_if<D>(&v)) {
        out = *p;
        return true;
    }
    if constexpr (std::is_same_v<D, float>) {
        if (auto i = std::get_if<int>(&v)) {
            out = static_cast<float>(*i);
            return true;
        }
    }
    return false;
}
template <class A> const char* argTypeName() {
    using D = std::remove_cvref_t<A>;
    return valueTypeName(Value(D{}));
}
} // namespace detail

template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    template <class M> ClassBuilder& field(std::string name, M T::*member, FieldOptions options = {}) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<M>::typeName();
        f.options = options;
        f.copy = [member](Behaviour& d, const Behaviour& s) {
            static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
        };
        if constexpr (FieldTraits<M>::hasRefs)
            f.remap = [member](Behaviour& b, const RefRemap& r) {
                FieldTraits<M>::remap(static_cast<T&>(b).*member, r);
            };
        f.show = [member](const Behaviour& b) {
            return FieldTraits<M>::show(static_cast<const T&>(b).*member);
        };
        f.read = [member](Behaviour& b, const FieldSource& src, FieldErrors& errors) {
            return FieldTraits<M>::read(static_cast<T&>(b).*member, src, errors);
        };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& message(std::string name, void (T::*fn)()) {
        m_info.messages.push_back({std::move(name), "none", [fn](Behaviour& b, const Value&) {
                                       (static_cast<T&>(b).*fn)();
                                       return true;
                                   }});
        return *this;
    }
    template <class A> ClassBuilder& message(std::string name, void (T::*fn)(A)) {
        m_info.messages.push_back(
            {std::move(name), detail::argTypeName<A>(), [fn](Behaviour& b, const Value& v) {
                 std::remove_cvref_t<A> arg{};
                 if (!detail::takeArg(v, arg)) return false;
                 (static_cast<T&>(b).*fn)(arg);
                 return true;
             }});
        return *this;
    }

    // Fields authored under their members' names; `names` is the members' list as written
    // ("a, b, c"), as ENGINE_FIELDS passes it.
    template <class... M> ClassBuilder& fieldsNamed(std::string_view names, M T::*... members) {
        auto list = detail::splitNames(names);
        std::size_t i = 0;
        (field(std::move(list[i++]), members), ...);
        return *this;
    }
    template <class... F> ClassBuilder& messagesNamed(std::string_view names, F... methods) {
        auto list = detail::splitNames(names);
        std::size_t i = 0;
        (message(std::move(list[i++]), methods), ...);
        return *this;
    }

    // Takes over the fields and messages of a registered base class.
    template <class B> ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const ClassInfo& b = B::staticClassInfo();
        m_info.fields.insert(m_info.fields.end(), b.fields.begin(), b.fields.end());
        m_info.messages.insert(m_info.messages.end(), b.messages.begin(), b.messages.end());
        return *this;
    }

private:
    ClassInfo& m_info;
};

template <class T> ClassInfo makeClassInfo(const char* name) {
    ClassInfo info;
    info.name = name;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    info.hasUpdate = !std::is_same_v<decltype(&T::update), void (Behaviour::*)()>;
    info.hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>;
    using Hook = void (Behaviour::*)(PointerEvent&);
    auto hook = [&info](bool overridden, PointerHook h) {
        if (overridden) info.pointerHooks |= static_cast<std::uint32_t>(h);
    };
    hook(!std::is_same_v<decltype(&T::onPointerEnter), Hook>, PointerHook::Enter);
    hook(!std::is_same_v<decltype(&T::onPointerExit), Hook>, PointerHook::Exit);
    hook(!std::is_same_v<decltype(&T::onPointerDown), Hook>, PointerHook::Down);
    hook(!std::is_same_v<decltype(&T::onPointerUp), Hook>, PointerHook::Up);
    hook(!std::is_same_v<decltype(&T::onPointerClick), Hook>, PointerHook::Click);
    hook(!std::is_same_v<decltype(&T::onBeginDrag), Hook>, PointerHook::BeginDrag);
    hook(!std::is_same_v<decltype(&T::onDrag), Hook>, PointerHook::Drag);
    hook(!std::is_same_v<decltype(&T::onEndDrag), Hook>, PointerHook::EndDrag);
    if constexpr (requires { typename T::engineTracked_; })
        info.trackedSlot = static_cast<int>(detail::trackedSlot<typename T::engineTracked_>());
    ClassBuilder<T> builder(info);
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    return info;
}

} // namespace engine

// Declares a behaviour class and registers it by name. Put it first in the class body; the
// declarations after it are public.
#define ENGINE_BEHAVIOUR(T)                                                                                  \
public:                                                                                                      \
    using engineSelf_ = T;                                                                                   \
    static const ::engine::ClassInfo& staticClassInfo() {                                                    \
        static const ::engine::ClassInfo info = ::engine::makeClassInfo<T>(#T);                              \
        return info;                                                                                         \
    }                                                                                                        \
    const ::engine::ClassInfo& classInfo() const override { return staticClassInfo(); }                      \
    [[gnu::used]] static inline const ::engine::ClassRegistrar engineRegistrar_{&T::staticClassInfo};

// Inside `describe`: authored fields named after their members, e.g. ENGINE_FIELDS(c, speed, target).
#define ENGINE_FIELDS(builder, ...)                                                                          \
    (builder).fieldsNamed(#__VA_ARGS__ ENGINE_FOR_EACH(ENGINE_MEMBER_, __VA_ARGS__))
// One field named after its member, with options: ENGINE_FIELD(c, timeLine, {.uniqueNames = "step"}).
#define ENGINE_FIELD(builder, member, ...)                                                                   \
    (builder).field(#member, &engineSelf_::member __VA_OPT__(, ) __VA_ARGS__)
// Named messages handled by methods of the same name, e.g. ENGINE_MESSAGES(c, speak, stopAudio).
#define ENGINE_MESSAGES(builder, ...)                                                                        \
    (builder).messagesNamed(#__VA_ARGS__ ENGINE_FOR_EACH(ENGINE_MEMBER_, __VA_ARGS__))
#define ENGINE_MEMBER_(m) , &engineSelf_::m

#pragma once
// Class descriptions of behaviours: each behaviour lists its authored fields and the named
// messages it handles once, in a static `describe` function; the same table serves loading
// from level files, copying templates and diagnostics.
//
//   class showTask : public engine::Behaviour {
//       ENGINE_BEHAVIOUR(showTask)
//   public:
//       int taskNumber = 0;
//       static void describe(engine::ClassBuilder<showTask>& c) {
//           c.field("taskNumber", &showTask::taskNumber);
//           c.message("speak", &showTask::speak);
//       }
//   };
//   ENGINE_REGISTER(showTask)   // in the .cpp, in the class's namespace
//
// A field may carry options the level loader checks, for example
//   c.field("timeLine", &timeLineController::timeLine, {.uniqueNames = "step-template"});
//   c.field("sceneToLoad", &loadScene::sceneToLoad, {.meaning = engine::FieldMeaning::SceneName});
//   c.field("objectToClickOn", &clickForNext::objectToClickOn, {.meaning = engine::FieldMeaning::ObjectName});
//   c.field("sceneNameToJumpTo", &clickForNext::sceneNameToJumpTo, {.nameOf = "step-template"});
//
// A class registered this way can be created by name (ClassRegistry::find). The engine's own
// behaviours are also listed in BuiltinClasses.cpp, so that they are linked into every program.
#include "engine/Behaviour.h"
#include "engine/Fields.h"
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
    std::uint32_t pointerHooks = 0;

    bool handles(PointerHook hook) const { return (pointerHooks & static_cast<std::uint32_t>(hook)) != 0; }

    const FieldInfo* field(std::string_view fieldName) const;
    const MessageInfo* message(std::string_view messageName) const;
};

// Every registered behaviour class, by name.
class ClassRegistry {
public:
    static void add(const ClassInfo& info);
    static const ClassInfo* find(std::string_view name);
    static std::vector<const ClassInfo*> all();
};

struct ClassRegistrar {
    explicit ClassRegistrar(const ClassInfo& info) { ClassRegistry::add(info); }
};

namespace detail {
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
        f.show = [member](const Behaviour& b) { return FieldTraits<M>::show(static_cast<const T&>(b).*member); };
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
        m_info.messages.push_back({std::move(name), detail::argTypeName<A>(), [fn](Behaviour& b, const Value& v) {
                                       std::remove_cvref_t<A> arg{};
                                       if (!detail::takeArg(v, arg)) return false;
                                       (static_cast<T&>(b).*fn)(arg);
                                       return true;
                                   }});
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
    ClassBuilder<T> builder(info);
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    return info;
}

} // namespace engine

#define ENGINE_BEHAVIOUR(T)                                                                              \
public:                                                                                                  \
    static const ::engine::ClassInfo& staticClassInfo();                                                \
    const ::engine::ClassInfo& classInfo() const override { return staticClassInfo(); }                \
                                                                                                         \
private:

#define ENGINE_REGISTER(T)                                                                               \
    const ::engine::ClassInfo& T::staticClassInfo() {                                                    \
        static const ::engine::ClassInfo info = ::engine::makeClassInfo<T>(#T);                          \
        return info;                                                                                     \
    }                                                                                                    \
    [[maybe_unused]] static const ::engine::ClassRegistrar T##_registrar_{T::staticClassInfo()};

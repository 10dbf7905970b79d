/*
 * Loads state machine descriptions and runs them against a map of parameter values. Reading checks
 * every name a transition refers to, so the running side can look names up without reporting
 * errors. The setters only store values; nothing moves until lateUpdate picks a transition, clears
 * the triggers it tested and restarts the state's clock. All four parameter types are kept as
 * floats in one map, where nonzero means on, and the type declared in the controller decides which
 * accessor may touch a value.
 */
#include "engine/Animator.h"

#include "engine/AssetTypes.h"
#include "engine/Object.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

// ---------------------------------------------------------------------------------------
// The controller

AnimatorController& AnimatorController::parameter(std::string name, ParameterType type, float defaultValue) {
    // Returns the controller so that calls can be chained. Names are not checked here as they are
    // in read; the caller keeps them unique, since lookup stops at the first match.
    parameters.push_back({std::move(name), type, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::state(std::string name, float length) {
    states.push_back({std::move(name), length});
    return *this;
}

AnimatorController& AnimatorController::transition(std::string from, std::string to,
                                                   std::vector<Condition> conditions, float after) {
    transitions.push_back({std::move(from), std::move(to), std::move(conditions), after});
    return *this;
}

const AnimatorController::Parameter* AnimatorController::findParameter(std::string_view name) const {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const AnimatorController::State* AnimatorController::findState(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& AnimatorController::initialState() const {
    // Static because the function returns a reference, which must outlive the call when there are
    // no states.
    static const std::string none;
    if (!defaultState.empty()) return defaultState;
    return states.empty() ? none : states.front().name;
}

namespace {

// Calls `each` for every item of the list member `key` (absent or null: none).
template <class F> bool forEachItem(const FieldSource& s, std::string_view key, FieldErrors& e, F each) {
    auto list = s.member(key);
    if (!list || list->kind() == FieldSource::Kind::Null) return true;
    if (list->kind() != FieldSource::Kind::Sequence) {
        detail::wrongType(*list, "a list", e);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto item = list->item(i);
        if (item->kind() != FieldSource::Kind::Map) {
            detail::wrongType(*item, "a map", e);
            ok = false;
            continue;
        }
        // The callback runs before ok is consulted, so a bad item does not keep later ones from
        // being checked.
        ok = each(*item) && ok;
    }
    return ok;
}

// An absent member and one that is a list or map get the same error, placed on the enclosing item.
// An empty scalar is accepted.
bool required(const FieldSource& s, std::string_view key, std::string& out, FieldErrors& e) {
    auto m = s.member(key);
    if (!m || m->kind() != FieldSource::Kind::Scalar) {
        e.add(s, "missing \"" + std::string(key) + "\"");
        return false;
    }
    out = m->scalar();
    return true;
}

// Equality is limited to ints because holds compares rounded values, which would make nearby
// floats equal.
bool conditionFits(Mode mode, Type type) {
    switch (mode) {
    case Mode::If:
    case Mode::IfNot:
        return type == Type::Bool || type == Type::Trigger;
    case Mode::Greater:
    case Mode::Less:
        return type == Type::Float || type == Type::Int;
    case Mode::Equals:
    case Mode::NotEqual:
        return type == Type::Int;
    }
    return false;
}

} // namespace

// Parameters and states are read before transitions, which are checked against both lists. Errors
// gather across all sections, and a single one makes the result null, so a caller gets a whole
// controller or none.
std::shared_ptr<AnimatorController> AnimatorController::read(const FieldSource& s, FieldErrors& e) {
    auto c = std::make_shared<AnimatorController>();
    bool ok = forEachItem(s, "parameters", e, [&](const FieldSource& item) {
        Parameter p;
        // The chain stops at the first bad field, so one broken item gives one error here, and the
        // duplicate test below runs only on a name that was read.
        bool good = required(item, "name", p.name, e) && detail::readMember(item, "type", p.type, e) &&
                    detail::readMember(item, "default", p.defaultValue, e);
        if (good && c->findParameter(p.name)) {
            e.add(item, "parameter \"" + p.name + "\" is declared twice");
            good = false;
        }
        if (good) c->parameters.push_back(std::move(p));
        return good;
    });
    ok = forEachItem(s, "states", e,
                     [&](const FieldSource& item) {
                         State st;
                         bool good = required(item, "name", st.name, e) &&
                                     detail::readMember(item, "length", st.length, e);
                         // A state with the reserved name would make a transition's "from"
                         // ambiguous between that state and the wildcard.
                         if (good && (c->findState(st.name) || st.name == anyState)) {
                             e.add(item, "state \"" + st.name + "\" is declared twice or reserved");
                             good = false;
                         }
                         if (good) c->states.push_back(std::move(st));
                         return good;
                     }) &&
         ok;
    ok = detail::readMember(s, "defaultState", c->defaultState, e) && ok;
    // An empty default is left as it is; initialState falls back to the first state when asked.
    if (!c->defaultState.empty() && !c->findState(c->defaultState)) {
        e.add(s, "default state \"" + c->defaultState + "\" is not a state");
        ok = false;
    }
    ok = forEachItem(s, "transitions", e,
                     [&](const FieldSource& item) {
                         Transition t;
                         bool good = required(item, "from", t.from, e) && required(item, "to", t.to, e) &&
                                     detail::readMember(item, "after", t.after, e);
                         if (good && t.from != anyState && !c->findState(t.from)) {
                             e.add(item, "transition from unknown state \"" + t.from + "\"");
                             good = false;
                         }
                         // The wildcard gets no exception here as it does for "from": no state can
                         // bear that name, so it is refused as a destination.
                         if (good && !c->findState(t.to)) {
                             e.add(item, "transition to unknown state \"" + t.to + "\"");
                             good = false;
                         }
                         // Conditions are read even when the transition is already bad, so their
                         // errors show up in the same pass.
                         good = forEachItem(item, "conditions", e,
                                            [&](const FieldSource& ci) {
                                                Condition cond;
                                                bool cgood =
                                                    required(ci, "parameter", cond.parameter, e) &&
                                                    detail::readMember(ci, "mode", cond.mode, e) &&
                                                    detail::readMember(ci, "threshold", cond.threshold, e);
                                                if (!cgood) return false;
                                                const Parameter* p = c->findParameter(cond.parameter);
                                                if (!p) {
                                                    e.add(ci, "unknown parameter \"" + cond.parameter + "\"");
                                                    return false;
                                                }
                                                if (!conditionFits(cond.mode, p->type)) {
                                                    e.add(ci, "this condition cannot test parameter \"" +
                                                                  cond.parameter + "\" of its type");
                                                    return false;
                                                }
                                                t.conditions.push_back(std::move(cond));
                                                return true;
                                            }) &&
                                good;
                         if (good) c->transitions.push_back(std::move(t));
                         return good;
                     }) &&
         ok;
    return ok ? c : nullptr;
}

// ---------------------------------------------------------------------------------------
// The animator

void Animator::onEnable() {
    // Values set before enabling are dropped, also without a controller. Defaults are written
    // straight to the map, bypassing the setters, which is what keeps them out of the transcript.
    m_values.clear();
    m_state.clear();
    m_enteredAt = gameObject().world().clock().timeExact();
    if (!controller) return;
    for (auto& p : controller->parameters) m_values[p.name] = p.defaultValue;
    m_state = controller->initialState();
}

float Animator::stateTime() const {
    // Subtracted as doubles and narrowed afterwards, so a short time in a state stays precise even
    // when the world clock has grown large.
    return static_cast<float>(gameObject().world().clock().timeExact() - m_enteredAt);
}

// Gatekeeper for the setters and getters. Without a controller there is nothing to check against,
// so any name and type passes; otherwise a refusal is logged here and callers just return.
bool Animator::accepts(std::string_view name, std::initializer_list<Type> types, const char* what) const {
    if (!controller) return true;
    const auto* p = controller->findParameter(name);
    if (!p) {
        gameObject().world().log().warningf("{}: animator has no parameter \"{}\"", gameObject().path(),
                                            name);
        return false;
    }
    if (std::find(types.begin(), types.end(), p->type) == types.end()) {
        gameObject().world().log().warningf("{}: animator parameter \"{}\" is not a {}", gameObject().path(),
                                            name, what);
        return false;
    }
    return true;
}

void Animator::set(std::string_view name, float value, std::initializer_list<Type> types, const char* what) {
    if (accepts(name, types, what)) m_values.insert_or_assign(std::string(name), value);
}

// A refused or never set parameter reads as 0, which the callers turn into false, 0.0 or 0.
float Animator::get(std::string_view name, std::initializer_list<Type> types, const char* what) const {
    if (!accepts(name, types, what)) return 0;
    auto it = m_values.find(name);
    return it == m_values.end() ? 0.0f : it->second;
}

void Animator::setBool(std::string_view name, bool value) {
    if (!accepts(name, {Type::Bool}, "bool")) return;
    auto it = m_values.find(name);
    // A bool not yet in the map counts as off. Setting it to false therefore stores an entry but
    // writes no transcript line.
    const bool was = it != m_values.end() && it->second != 0;
    m_values.insert_or_assign(std::string(name), value ? 1.0f : 0.0f);
    if (was != value) voice.say(gameObject(), "animation", std::string(name) + (value ? " on" : " off"));
}
bool Animator::getBool(std::string_view name) const { return get(name, {Type::Bool}, "bool") != 0; }
void Animator::setFloat(std::string_view name, float value) { set(name, value, {Type::Float}, "float"); }
float Animator::getFloat(std::string_view name) const { return get(name, {Type::Float}, "float"); }
// Ints share the float map; whole numbers up to 16777216 in size are held exactly.
void Animator::setInteger(std::string_view name, int value) {
    set(name, static_cast<float>(value), {Type::Int}, "int");
}
int Animator::getInteger(std::string_view name) const {
    return static_cast<int>(std::lround(get(name, {Type::Int}, "int")));
}
void Animator::setTrigger(std::string_view name) {
    if (!accepts(name, {Type::Trigger}, "trigger")) return;
    auto it = m_values.find(name);
    // Setting a trigger that is still pending changes nothing and writes no line; two calls before
    // a transition uses it count as one.
    const bool was = it != m_values.end() && it->second != 0;
    m_values.insert_or_assign(std::string(name), 1.0f);
    if (!was) voice.say(gameObject(), "animation", name);
}
void Animator::resetTrigger(std::string_view name) { set(name, 0, {Type::Trigger}, "trigger"); }

// With a controller the declared list decides; without one, a parameter exists once something has
// set it.
bool Animator::hasParameter(std::string_view name) const {
    return controller ? controller->findParameter(name) != nullptr : m_values.find(name) != m_values.end();
}

bool Animator::holds(const AnimatorController::Transition& t) const {
    // The small allowance keeps rounding from costing a frame: with a wait of 0.5, a state time of
    // 0.4999995 already passes. A negative wait skips the test.
    if (t.after >= 0 && stateTime() + 1e-6f < t.after) return false;
    // All conditions must hold, so an empty list leaves only the wait to decide. A value missing
    // from the map counts as 0.
    for (auto& c : t.conditions) {
        auto it = m_values.find(c.parameter);
        float v = it == m_values.end() ? 0.0f : it->second;
        bool ok = false;
        switch (c.mode) {
        case Mode::If:
            ok = v != 0;
            break;
        case Mode::IfNot:
            ok = v == 0;
            break;
        case Mode::Greater:
            ok = v > c.threshold;
            break;
        case Mode::Less:
            ok = v < c.threshold;
            break;
        case Mode::Equals:
            // Both sides are rounded to whole numbers first, so a threshold of 2.6 matches the int
            // 3.
            ok = std::lround(v) == std::lround(c.threshold);
            break;
        case Mode::NotEqual:
            ok = std::lround(v) != std::lround(c.threshold);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::lateUpdate() {
    if (!controller) return;
    const AnimatorController::Transition* chosen = nullptr;
    // Skipping transitions into the current state matters when a bool stays on: otherwise the
    // state would be entered again each frame and its time would never get past zero.
    for (auto& t : controller->transitions)
        if (t.from == AnimatorController::anyState && t.to != m_state && holds(t)) {
            chosen = &t;
            break;
        }
    // Reached only if no wildcard transition was taken. Here a state may lead to itself, which
    // restarts its time.
    if (!chosen)
        for (auto& t : controller->transitions)
            if (t.from == m_state && holds(t)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Only the triggers of the transition taken are cleared; one tested by a transition that lost
    // or did not hold stays pending for a later frame. Bools and numbers keep their values, so
    // they can go on driving transitions.
    for (auto& c : chosen->conditions)
        if (const auto* p = controller->findParameter(c.parameter); p && p->type == Type::Trigger)
            m_values[c.parameter] = 0;
    // The new state's own transitions wait for the next frame. If A leads to B and B to C, both
    // without conditions, the animator is in B after one frame and in C after two.
    m_state = chosen->to;
    // Time beyond the wait is not carried over: a wait of 0.5 noticed at 0.52 still starts the
    // next state at 0.
    m_enteredAt = gameObject().world().clock().timeExact();
}

} // namespace engine

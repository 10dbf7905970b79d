#pragma once
// Animators: parameters and a small state machine, read by the game as "which state is the
// base layer in" and driven by setting parameters.
//
// An AnimatorController (a shared asset) lists typed parameters with defaults, named states
// and transitions. A transition goes from a state (or from "Any State") to another state when
// all its conditions hold and, if it has `after` >= 0, once the current state has run that many
// seconds (a state's `length` is the length of its clip, for the front end and for `after`
// written relative to it). Conditions: "if" / "ifNot" on a bool or trigger, "greater" / "less"
// on a float or int, "equals" / "notEqual" on an int.
//
// The Animator behaviour evaluates its controller once per frame, in lateUpdate (so every
// parameter set in update, timed calls and routines of the frame is seen): "Any State"
// transitions first (never to the state it is in), then those of the current state, in
// authored order; the first that holds is taken, at most one per frame, and the triggers its
// conditions test are used up. A trigger stays set until a transition uses it (or resetTrigger).
// Enabling the animator (activating its object) starts it afresh in the default state with
// default parameters.
//
// The transcript ("animation") gets a line, signed by `voice` (its object's name unless set),
// for every bool that changes ("Roy: talking on", "Roy: walking off") and every trigger that is
// set while unset ("Door: open"). Floats and ints, used up or reset triggers and the defaults
// an animator starts afresh with are not written.
//
// An animator without a controller keeps whatever parameters are set on it (so the "visible"
// convention of panels can be seen without authored states) and is in no state. With a
// controller, setting or reading an unknown parameter, or one of another type, logs a warning
// and does nothing.
//
// Authored form (a level file's asset of type "animator"):
//   parameters:  [{name: visible, type: bool, default: false}]      # bool, trigger, float, int
//   states:      [{name: phone hidden}, {name: phone slide in, length: 0.5}, ...]
//   defaultState: phone hidden                                      # the first state if absent
//   transitions: [{from: phone hidden, to: phone slide in,
//                  conditions: [{parameter: visible, mode: if}]},
//                 {from: phone slide in, to: phone idle, after: 0.5}]
#include "engine/Assets.h"
#include "engine/ClassInfo.h"
#include "engine/Transcript.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldSource;
struct FieldErrors;

struct AnimatorController : Asset {
    static constexpr const char* assetType = "animator";
    static constexpr const char* anyState = "Any State";

    enum class ParameterType : std::int32_t { Bool, Trigger, Float, Int };
    enum class ConditionMode : std::int32_t { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        float defaultValue = 0;
    };
    struct Condition {
        std::string parameter;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct State {
        std::string name;
        float length = 0;
    };
    struct Transition {
        std::string from;
        std::string to;
        std::vector<Condition> conditions;
        float after = -1; // seconds in `from` before it may fire; negative: no wait
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::string defaultState; // empty: the first state
    std::vector<Transition> transitions;

    // Building in code (tests, generated content).
    AnimatorController& parameter(std::string name, ParameterType type, float defaultValue = 0);
    AnimatorController& state(std::string name, float length = 0);
    AnimatorController& transition(std::string from, std::string to, std::vector<Condition> conditions = {},
                                   float after = -1);

    const Parameter* findParameter(std::string_view name) const;
    const State* findState(std::string_view name) const;
    const std::string& initialState() const;

    static std::shared_ptr<AnimatorController> read(const FieldSource& s, FieldErrors& e);
};
using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

class Animator : public Behaviour {
    ENGINE_BEHAVIOUR(Animator)
public:
    AnimatorControllerRef controller;
    TranscriptVoice voice; // run time: how its transcript lines are signed, or silent

    static void describe(ClassBuilder<Animator>& c) { ENGINE_FIELDS(c, controller); }

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name) const;

    // The current state of the base layer ("" without a controller).
    const std::string& currentStateName() const { return m_state; }
    bool isInState(std::string_view name) const { return m_state == name; }
    // Seconds since the current state was entered.
    float stateTime() const;

    void onEnable() override;
    void lateUpdate() override;

private:
    using Type = AnimatorController::ParameterType;
    bool accepts(std::string_view name, std::initializer_list<Type> types, const char* what) const;
    void set(std::string_view name, float value, std::initializer_list<Type> types, const char* what);
    float get(std::string_view name, std::initializer_list<Type> types, const char* what) const;
    bool holds(const AnimatorController::Transition& t) const;

    std::map<std::string, float, std::less<>> m_values;
    std::string m_state;
    double m_enteredAt = 0;
};

ENGINE_ENUM_NAMES_AS(AnimatorController::ParameterType, (bool, Bool), (trigger, Trigger), (float, Float),
                     (int, Int))
ENGINE_ENUM_NAMES_AS(AnimatorController::ConditionMode, (if, If), (ifNot, IfNot), (greater, Greater),
                     (less, Less), (equals, Equals), (notEqual, NotEqual))

} // namespace engine

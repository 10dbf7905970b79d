#pragma once
// A steering step: when it starts it finds the object named `objectToSteer` (a name that no
// object bears is logged and the step does nothing) and, unless this is a phone and the object
// is the animated "Handlebars", stores its angles (`orig`) and rotation (`quat`).
//
// Only the "Handlebars" end their step by themselves: in the first frame the step sets the
// object's animator boolean "steer" (cleared again one frame later, a short pulse), then waits
// while a speech line holds speechScript::isSpeaking; in the headset it resets the object (with
// `yAxis`: "reset" in the log and the stored rotation, else zero local angles), writes "steering
// end" to the log and advances once (to `sceneNameToJumpTo`, or the next step when empty). Any
// other object stays as it is and another trigger moves the timeline on.
//
// When the step ends, in the headset and without `upDownWaggle`, the object's angles are set back
// to `orig`; on a phone the object keeps its rotation.
#include "engine/Engine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

class steering : public engine::Behaviour {
    ENGINE_BEHAVIOUR(steering)
public:
    // Authored.
    std::string objectToSteer;
    std::string sceneNameToJumpTo;
    bool yAxis = true;
    bool upDownWaggle = false;

    // Run time.
    engine::ObjectRef go;
    glm::vec3 orig{0, 0, 0};
    glm::quat quat{1, 0, 0, 0};
    bool animating = false;

    static void describe(engine::ClassBuilder<steering>& c) {
        ENGINE_FIELD(c, objectToSteer, {.meaning = engine::FieldMeaning::ObjectName});
        ENGINE_FIELD(c, sceneNameToJumpTo, {.nameOf = "step-template"});
        ENGINE_FIELDS(c, yAxis, upDownWaggle);
    }
    void start() override;
    void update() override;
    void onDisable() override;

private:
    bool handlebars() const;
    engine::Routine endSteering();
    void setSteer(bool on);
    bool m_stored = false;
};

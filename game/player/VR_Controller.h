#pragma once
// The pointer controller: answers once per frame which scene object the player points at and
// publishes it in `hitObject`, which clickable behaviours compare with their own object when the
// primary button goes down. In the headset the answer is the laser pointer's (on `controller`)
// or the gaze pointer's (on the game camera) last hit, by `controlMethod`; on a phone it is the
// collider under the mouse or touch position, from a ray of unlimited length through the main
// camera. The controller also keeps the outline of the "highlightable" object under the pointer
// on, hosts the world-space yes/no prompt used in VR, and lends other subsystems a scratch
// transform (`transformer`).
//
// Order: the target is computed in update. Behaviours that read hitObject in their own update
// see this frame's target when they started after the controller (every step does, and so does
// anything created after it in the level); those that started before see the previous frame's.
//
// Highlights: the outline of an object tagged "highlightable" is on while the pointer is on it;
// objects tagged "highlighted" keep theirs. Clearing (when the target changes, while the pointer
// rests on nothing after a highlightable object, and on every timeline change) switches off the
// outline of every "highlightable" object and then on that of every "highlighted" one.
//
// Prompt events: callers of showPrompt subscribe to yesPress / noPress right after calling it and
// unsubscribe when done; a button with no subscriber only hides the prompt.
#include "engine/Engine.h"

#include <string>

namespace engine::ui {
class Text;
}

class VR_Controller : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_Controller)
public:
    using promptButtonPress = engine::Event<>;

    // Authored.
    engine::ObjectRef prompt;                    // the world-space prompt panel
    engine::Ref<engine::ui::Text> promptMessage; // its message; the button texts are beside it
    engine::ObjectRef helper;                    // published as `transformer`
    engine::ObjectRef controller;                // the hand controller carrying the laser pointer
    std::string controlType = "laser";           // headset pointer mode at start: "laser" or "gaze"
    engine::ObjectRef pointedAt;                 // run time: the last non-empty hitObject

    // Shared.
    static inline std::string controlMethod; // "laser" or "gaze"
    ENGINE_RESET(controlMethod);
    static inline engine::ObjectRef hitObject; // under the pointer in this frame, or none
    ENGINE_RESET(hitObject);
    static inline engine::Ref<VR_Controller> instance;
    ENGINE_RESET(instance);
    static inline promptButtonPress yesPress;
    ENGINE_RESET(yesPress);
    static inline promptButtonPress noPress;
    ENGINE_RESET(noPress);
    static inline bool teleport = false; // kept here for the click and scene-change triggers
    ENGINE_RESET(teleport);
    static inline engine::ObjectRef transformer;
    ENGINE_RESET(transformer);

    static void describe(engine::ClassBuilder<VR_Controller>& c);
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Sets the pointer mode: "laser" or "gaze" (anything else is stored but switches nothing).
    static void switchControl(const std::string& opt);
    // Toggles between "laser" and "gaze"; any other mode is left alone.
    void changeControls();
    // Shows the VR prompt 1.5 units ahead of the game camera, facing it.
    static void showPrompt(const std::string& mess, const std::string& yes, const std::string& no);
    void yesButtonEvent();
    void noButtonEvent();
    // Outlines off on every "highlightable" object, on on every "highlighted" one.
    static void clearHighlights();

private:
    engine::Object* currentTarget() const;
    void timelineChanged() { clearHighlights(); }
    void subscribe();
    void hidePrompt();
    bool m_subscribed = false;
};

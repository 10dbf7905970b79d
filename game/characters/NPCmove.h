#pragma once
// A character's movement behaviour, on the character's root object (named after the character).
// Timeline steps drive it through named messages:
//
// | message             | argument | effect                                                     |
// |---------------------|----------|------------------------------------------------------------|
// | "setNPCdestination" | position | walk there in a straight line, facing it at once           |
// | "moveNPC"           | position | jump there on the next frame, then turn to the look target |
// | "moveOnDestination" | none     | when the move ends and the character is silent, advance    |
// |                     |          | the timeline (at once, when no move runs)                  |
// | "setLookAtTarget"   | object   | make it the look target and turn to it                     |
// | "lookAt"            | object   | the same (the move step's `objectTolookAtWhenMoved`)       |
//
// A walk of distance d takes `lerpTime` = d seconds: the character moves along the line at
// 1.3 × t (t = time / d, the factor clamped to 1), so it reaches the spot at t = 1/1.3 (written
// as "NAME arrived" on the transcript's "npc" channel), turns towards its look target from
// t > 0.8 (a 1-second smootherstep turn), and at t = 1 the walk becomes the final placement,
// which ends `moving` (and the body's "walking", on while moving) on the following frame. A
// walk to where the character stands does nothing.
//
// Re-placement, at start (or, when the level's timeline has yet to start, once it has chosen its
// start position, so that an earlier play's position is never used) and whenever the player has
// been moved (VR_movePlayer::OnVrRotate),
// has teleported (engine::TeleportReceiver::teleported) or a click-to-advance step was clicked
// (clickForNext::OnButtonClick): the timeline is scanned from the current step down to step 0
// for the first move step (`moveNpc`) for this character with a destination name; the character
// jumps to that object (or to where it was created, `orig`, when none is found) and turns to its
// look target. A destination name that no object bears is logged and the scan goes on. The
// subscriptions last from start until the behaviour is disabled (and come back when it is
// enabled again).
//
// The look target starts as the main camera's object (the player's view). Turns keep the
// character's pitch and roll; only the heading of the look direction is used.
#include "engine/Animator.h"
#include "engine/Engine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class NPCmove : public engine::Behaviour {
    ENGINE_BEHAVIOUR(NPCmove)
public:
    // Run time.
    engine::ObjectRef lookAtTarget;
    glm::vec3 orig{0, 0, 0};
    glm::vec3 startPos{0, 0, 0}, endPos{0, 0, 0};
    bool moving = false;
    bool tween = false;
    float lerpTime = 0;
    float currentLerpTime = 0;
    glm::quat startRot{1, 0, 0, 0}, endRot{1, 0, 0, 0};
    bool turn = false;
    bool looked = false;
    float rotLerpTime = 0;
    float rotTime = 1;
    engine::Ref<engine::Animator> anim;
    bool updateScene = false;

    static void describe(engine::ClassBuilder<NPCmove>& c);
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void setNPCdestination(glm::vec3 target);
    void moveNPC(glm::vec3 target);
    void moveOnDestination();
    void setLookAtTarget(engine::ObjectRef target);
    void lookAt(engine::ObjectRef target);
    // Jumps to the destination of the latest move step for this character (see above).
    void replace();

private:
    void planTurn();
    void subscribe();
    void firstPlacement();
    engine::Routine arrivalCheck();
    bool m_subscribed = false;
    bool m_waitingForTimeline = false;
    bool m_arrived = false; // this walk has reached its spot
};

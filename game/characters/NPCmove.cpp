/*
 * Moves and turns a character: messages mostly record what is wanted, and update carries it out
 * frame by frame. A walk sets moving and tween, a jump sets moving alone, and both end in the same
 * final placement. Turns run beside them, prepared by planTurn and tracked by turn and looked.
 * Placement from the timeline goes through replace, first at start and then from static events. A
 * request to advance the timeline waits in updateScene until arrivalCheck uses it.
 */
#include "characters/NPCmove.h"

#include "characters/moveNpc.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Guard.h"
#include "engine/VrInput.h"
#include "engine/World.h"
#include "player/VR_movePlayer.h"
#include "timeline/clickForNext.h"
#include "timeline/timeLineController.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

// Degrees about the vertical axis: 0 along +z, 90 along +x. The height part of the direction is
// ignored.
float headingOf(const glm::vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// `rotation` turned about the vertical axis so that its heading is `yaw`, its pitch and roll kept.
glm::quat withHeading(const glm::quat& rotation, float yaw) {
    float current = headingOf(rotation * glm::vec3(0, 0, 1));
    // Turns by the difference only: from heading 30 to yaw 90 is a turn of 60. Multiplying on the
    // left makes it a turn about the world's vertical axis, which is what keeps the tilt.
    glm::quat turn = glm::angleAxis(glm::radians(yaw - current), glm::vec3(0, 1, 0));
    return glm::normalize(turn * rotation);
}

// Linear interpolation of two rotations along the shorter way, normalised.
glm::quat nlerp(const glm::quat& a, glm::quat b, float t) {
    // b and -b are the same rotation; a negative dot product means the blend would otherwise go
    // the long way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

} // namespace

void NPCmove::describe(engine::ClassBuilder<NPCmove>& c) {
    ENGINE_MESSAGES(c, setNPCdestination, moveNPC, moveOnDestination, setLookAtTarget, lookAt);
}

void NPCmove::awake() {
    // Taken before any placement moves the character, because replace falls back to it.
    orig = transform().position();
    if (engine::Camera* cam = engine::Camera::main()) lookAtTarget = &cam->gameObject();
}

void NPCmove::start() {
    // The first child with an animator in its subtree wins, inactive ones included. With none,
    // anim stays empty and update skips the body's flags.
    for (engine::Object* child : gameObject().children())
        if (auto* a = child->getComponentInChildren<engine::Animator>(engine::Inactive::Include)) {
            anim = a;
            break;
        }
    subscribe();
    // The timeline chooses its start position when it starts; until then its current index is what
    // an earlier play left, so a timeline that has yet to start is waited for (its first move).
    for (timeLineController* t : gameObject().world().findObjectsOfType<timeLineController>())
        if (!t->hasStarted()) {
            timeLineController::tmUpdate.subscribe(this, &NPCmove::firstPlacement);
            m_waitingForTimeline = true;
            // One unstarted timeline is enough to wait for; going on could subscribe the same
            // handler again.
            return;
        }
    replace();
}

void NPCmove::firstPlacement() {
    // Runs once: without this, later timeline updates would make the character jump again.
    timeLineController::tmUpdate.unsubscribe(this, &NPCmove::firstPlacement);
    m_waitingForTimeline = false;
    replace();
}

void NPCmove::onEnable() {
    // Before start has run this does nothing, as start subscribes itself; later enables restore
    // what onDisable removed.
    if (hasStarted()) subscribe();
}

void NPCmove::subscribe() {
    if (m_subscribed) return;
    VR_movePlayer::OnVrRotate.subscribe(this, &NPCmove::replace);
    engine::TeleportReceiver::teleported.subscribe(this, &NPCmove::replace);
    clickForNext::OnButtonClick.subscribe(this, &NPCmove::replace);
    m_subscribed = true;
}

// The events are static and can outlive this object, so no handler may stay registered once it is
// disabled.
void NPCmove::onDisable() {
    if (m_waitingForTimeline) {
        timeLineController::tmUpdate.unsubscribe(this, &NPCmove::firstPlacement);
        m_waitingForTimeline = false;
    }
    if (!m_subscribed) return;
    VR_movePlayer::OnVrRotate.unsubscribe(this, &NPCmove::replace);
    engine::TeleportReceiver::teleported.unsubscribe(this, &NPCmove::replace);
    clickForNext::OnButtonClick.unsubscribe(this, &NPCmove::replace);
    m_subscribed = false;
}

void NPCmove::replace() {
    auto& w = gameObject().world();
    glm::vec3 destination = orig;
    const auto& line = timeLineController::tLine;
    // Clamped to the last step: with 5 steps and a current scene of 7 the scan begins at index 4.
    // An empty timeline gives -1, so the loop is skipped and the destination stays orig.
    for (std::int32_t i = std::min<std::int32_t>(timeLineController::currentScene,
                                                 static_cast<std::int32_t>(line.size()) - 1);
         i >= 0; --i) {
        engine::Object* step = line[static_cast<std::size_t>(i)].get();
        if (!step) continue;
        bool found = false;
        for (moveNpc* m : step->getComponents<moveNpc>()) {
            if (m->npcName != gameObject().name() || m->nameOfDestionationObject.empty()) continue;
            if (engine::Object* place = w.find(m->nameOfDestionationObject)) {
                destination = place->transform().position();
                found = true;
                break;
            }
            engine::guardFailed(fmt::format("{}: no object \"{}\" to stand at (step {})", gameObject().name(),
                                            m->nameOfDestionationObject, step->name()),
                                "name an object of the level in the move step's nameOfDestionationObject");
        }
        // The break above leaves only the loop over one step's moves; this one ends the scan, so
        // the latest step wins.
        if (found) break;
    }
    moveNPC(destination); // a jump, as the move message makes
}

void NPCmove::setNPCdestination(glm::vec3 target) {
    startPos = transform().position();
    endPos = target;
    // Also keeps lerpTime above zero, since update divides by it.
    if (startPos == endPos) return;
    currentLerpTime = 0;
    looked = false;
    // Cancels a running turn, which would otherwise overwrite the heading set at the end of this
    // method.
    turn = false;
    tween = true;
    moving = true;
    m_arrived = false;
    lerpTime = glm::distance(startPos, endPos);
    transform().setRotation(withHeading(transform().rotation(), headingOf(endPos - startPos)));
}

void NPCmove::moveNPC(glm::vec3 target) {
    endPos = target;
    // With tween off and moving on, the next update goes straight to the final placement; this
    // also cuts short a walk in progress.
    tween = false;
    looked = false;
    turn = false;
    moving = true;
    planTurn();
}

void NPCmove::moveOnDestination() {
    updateScene = true;
    // During a move, update starts the check at the final placement. Without one that moment never
    // comes, so it starts here.
    if (!moving) startRoutine(arrivalCheck());
}

void NPCmove::setLookAtTarget(engine::ObjectRef target) {
    lookAtTarget = target;
    planTurn();
}

void NPCmove::lookAt(engine::ObjectRef target) {
    // An empty argument keeps the present target and still asks for a turn.
    if (target) lookAtTarget = target;
    planTurn();
}

void NPCmove::planTurn() {
    // A turn in progress is left alone. Late in a walk update calls this every frame, and
    // replanning each time would keep setting rotLerpTime back to 0.
    if (looked) return;
    engine::Object* target = lookAtTarget.get();
    startRot = transform().rotation();
    endRot = startRot;
    if (target) {
        glm::vec3 d = target->transform().position() - transform().position();
        // A target straight above or below gives no heading, so the end rotation stays equal to
        // the start.
        if (d.x != 0 || d.z != 0) endRot = withHeading(startRot, headingOf(d));
    }
    looked = true;
    turn = true;
    rotLerpTime = 0;
    rotTime = 1;
}

void NPCmove::update() {
    const float dt = gameObject().world().clock().deltaTime();
    if (moving && tween) {
        currentLerpTime = std::min(currentLerpTime + dt, lerpTime);
        const float t = currentLerpTime / lerpTime;
        // A walk of 4 units takes 4 s: the spot is reached after about 3.08 s (t = 0.77), the turn
        // is planned from 3.2 s, and the walk ends at 4 s.
        const float f = std::min(1.3f * t, 1.0f);
        transform().setPosition(startPos + (endPos - startPos) * f);
        // The factor stays at 1 for the rest of the walk; m_arrived keeps the transcript to one
        // line.
        if (f >= 1 && !m_arrived) {
            m_arrived = true;
            gameObject().world().transcript().add("npc", gameObject().name() + " arrived");
        }
        if (t > 0.8f) planTurn();
        // The exact comparison works because currentLerpTime is clamped to lerpTime, so the
        // quotient ends at exactly 1.
        if (t == 1) tween = false;
    } else if (moving) {
        transform().setPosition(endPos);
        moving = false;
        if (updateScene) startRoutine(arrivalCheck());
    }
    if (turn) {
        rotLerpTime = std::min(rotLerpTime + dt, rotTime);
        const float t = rotTime > 0 ? rotLerpTime / rotTime : 1;
        // Slow at both ends: t = 0.25 gives about 0.10, 0.5 gives 0.5, and 1 gives exactly 1,
        // which ends the turn below.
        const float a = t * t * t * (t * (6 * t - 15) + 10);
        transform().setRotation(nlerp(startRot, endRot, a));
        if (a >= 1) {
            looked = false;
            turn = false;
        }
    }
    if (engine::Animator* a = anim.get()) {
        if (moving) {
            a->setBool("talking", false);
            a->setBool("walking", true);
        } else {
            // Standing, only "walking" is written, so "talking" stays as other behaviours such as
            // NPCtalk set it.
            a->setBool("walking", false);
        }
    }
}

engine::Routine NPCmove::arrivalCheck() {
    engine::Ref<engine::AudioSource> source = gameObject().getComponent<engine::AudioSource>();
    // A missing source, or one that goes away during the wait, counts as silent.
    co_await engine::waitWhile([source] { return source && source->isPlaying(); });
    // Several checks can be waiting at once; the first to finish clears the flag and the others
    // stop here, so one request advances the timeline once.
    if (!updateScene) co_return;
    updateScene = false;
    timeLineController::moveNext();
}

/*
 * Plays spoken lines and keeps the body and face in step with the audio. A line goes from speak to
 * startTalk, which sets the flags, and on to waitForClip, which calls endAnim when the source
 * falls silent; stopAudio gets there directly. They share the references that awake finds or adds,
 * so awake has to run first.
 */
#include "characters/NPCtalk.h"

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/World.h"

void NPCtalk::describe(engine::ClassBuilder<NPCtalk>& c) {
    ENGINE_FIELDS(c, audio, anim, talk, talkTime);
    ENGINE_MESSAGES(c, speak, stopAudio, clearAnimationBools);
}

void NPCtalk::awake() {
    engine::Object& root = gameObject();
    engine::Object* body = root.child(0);
    engine::Object* face = body ? body->child(0) : nullptr;
    anim = body ? body->getComponent<engine::Animator>() : nullptr;
    talk = face ? face->getComponent<engine::Animation>() : nullptr;
    auto* source = root.getComponent<engine::AudioSource>();
    audio = source ? source : &root.addComponent<engine::AudioSource>();
    // The transcript: lines are told as "speech", the face follows them, the body's flags are
    // the character's own ("Roy: talking on").
    audio->voice.silent = true;
    if (engine::Animation* face = talk.get()) face->voice.silent = true;
    if (engine::Animator* body = anim.get()) body->voice.name = root.name();
}

void NPCtalk::setBool(const char* name, bool value) {
    if (engine::Animator* a = anim.get()) a->setBool(name, value);
}

// Without an animator this reads false, so the character is treated as standing.
bool NPCtalk::getBool(const char* name) const {
    engine::Animator* a = anim.get();
    return a && a->getBool(name);
}

void NPCtalk::speak(engine::ClipRef clip) {
    if (engine::AudioSource* a = audio.get()) {
        a->clip = clip;
        a->play();
    }
    if (clip) gameObject().world().transcript().add("speech", gameObject().name() + ": " + clip->id);
    startTalk();
    startRoutine(waitForClip());
}

void NPCtalk::startTalk() {
    // Flipped before use, so the first line sees true. It flips for a walking character too,
    // although "talking" then stays off.
    talkTime = !talkTime;
    if (getBool("walking")) {
        setBool("talking", false);
    } else {
        setBool("walking", false);
        setBool("talking", talkTime);
    }
    setBool("shortTalk", false);
    setBool("idle", false);
    if (engine::Animation* face = talk.get()) {
        face->stop("blink");
        face->play("talking");
    }
}

engine::Routine NPCtalk::waitForClip() {
    co_await engine::waitWhile([this] {
        engine::AudioSource* a = audio.get();
        // A lost source counts as finished, so the talk animation still ends.
        return a && a->isPlaying();
    });
    endAnim();
}

void NPCtalk::endAnim() {
    if (getBool("walking")) {
        setBool("talking", false);
        setBool("shortTalk", false);
        setBool("idle", false);
    } else {
        setBool("walking", false);
        setBool("talking", false);
        setBool("shortTalk", false);
        setBool("idle", true);
    }
    if (engine::Animation* face = talk.get()) {
        face->play("blink");
        face->stop("talking");
    }
}

// A wait left over from speak also sees the source stop and calls endAnim again, which only sets
// the same state once more.
void NPCtalk::stopAudio() {
    if (engine::AudioSource* a = audio.get()) a->stop();
    endAnim();
}

void NPCtalk::clearAnimationBools() {
    // Touches the body's flags alone; the face keeps the clip it is playing.
    for (const char* flag : {"walking", "talking", "shortTalk", "idle"}) setBool(flag, false);
}

/*
 * Turns static sound calls into work on two shared sources: effects go out at once, while a music
 * change runs as a routine on the manager in `instance`. awake() has to come first, because it
 * creates the sources. The authored clips are read from `instance`, the sources from whichever
 * manager was created last. switchTo() notes the volume and the track, then switchTrack() fades,
 * swaps the clip and fades back in, frame by frame.
 */
#include "characters/audioManager.h"

#include "engine/Audio.h"
#include "engine/World.h"

#include <fmt/format.h>

void audioManager::describe(engine::ClassBuilder<audioManager>& c) {
    ENGINE_FIELDS(c, rightAnswerSound, wrongAnswerSound, clickSound, promptSound, selectSound, taskSound,
                  slideSound, popSound, menuMusic, levelMusic, gameMusic, startVol);
}

void audioManager::awake() {
    if (!instance) instance = this;
    playMusic = false;
    audio = &gameObject().addComponent<engine::AudioSource>();
    audio->voice.name = "effect";
    auto& m = gameObject().addComponent<engine::AudioSource>();
    m.clip = menuMusic;
    m.voice.name = "music";
    music = &m;
    if (!gameObject().parent()) gameObject().world().dontDestroyOnLoad(gameObject());
}

void audioManager::update() {
    engine::AudioSource* a = audio.get();
    isPlaying = a && a->isPlaying();
}

// `clip` is a pointer to member, so one function serves all the one-shot effects; the field is
// read from `instance` at the moment of playing.
void audioManager::effect(engine::ClipRef audioManager::*clip) {
    engine::AudioSource* a = audio.get();
    audioManager* m = instance.get();
    if (a && m) a->playOneShot(m->*clip);
}

void audioManager::rightAnswer() { effect(&audioManager::rightAnswerSound); }
void audioManager::wrongAnswer() { effect(&audioManager::wrongAnswerSound); }
void audioManager::clicked() { effect(&audioManager::clickSound); }
void audioManager::prompt() { effect(&audioManager::promptSound); }
void audioManager::select() { effect(&audioManager::selectSound); }
void audioManager::task() { effect(&audioManager::taskSound); }
void audioManager::slide() { effect(&audioManager::slideSound); }
void audioManager::pop() { effect(&audioManager::popSound); }

void audioManager::playSound(const engine::ClipRef& clip) {
    if (engine::AudioSource* a = audio.get()) {
        a->clip = clip;
        a->play();
    }
}

void audioManager::level() { switchTo(&audioManager::levelMusic); }
void audioManager::game() { switchTo(&audioManager::gameMusic); }

void audioManager::switchTo(engine::ClipRef audioManager::*track) {
    audioManager* m = instance.get();
    engine::AudioSource* source = music.get();
    if (!m || !source) return;
    // Both tests are needed: m_switchingTo keeps its value after a switch ends. A request made
    // with music off records its track and ends at once, and the same request must still work
    // after music is turned on.
    if (m->isRunning(m->m_switching) && m->m_switchingTo == m->*track) return;
    // Must be read before the fade begins, as it sets the rate: from 0.6 the volume drops 0.6 per
    // second and reaches 0 after one second.
    m->startVol = source->volume();
    m->m_switchingTo = m->*track;
    m->m_switching = m->startRoutine(m->switchTrack(m->*track));
}

engine::Routine audioManager::switchTrack(engine::ClipRef clip) {
    if (!playMusic) co_return;
    // The routine keeps its own reference, so a newer manager that replaces `music` does not
    // redirect a running fade. It is tested again after the waits because the source may be gone
    // by then.
    engine::Ref<engine::AudioSource> source = music;
    if (!source || source->clip == clip) co_return;
    const auto& clock = gameObject().world().clock();
    if (source->isPlaying() && source->volume() > 0 && source->clip)
        source->tell(fmt::format("{} (fade out {:.2g} s)", source->clip->id,
                                 source->volume() / (startVol > 0 ? startVol : 1.0f)));
    while (source && source->volume() > 0) {
        float rate = startVol > 0 ? startVol : 1.0f;
        source->setVolume(source->volume() - rate * clock.deltaTime());
        co_await engine::endOfFrame();
    }
    if (!source) co_return;
    source->stop();
    co_await engine::endOfFrame();
    if (!source) co_return;
    source->clip = clip;
    // The fade below adds 1 per second, so its length in seconds is the missing volume: from 0.25
    // it takes 0.75 s.
    source->play(fmt::format("fade in {:.2g} s", 1 - source->volume()));
    while (source && source->volume() < 1) {
        source->setVolume(source->volume() + clock.deltaTime());
        co_await engine::endOfFrame();
    }
}

void audioManager::pauseMusic() {
    if (engine::AudioSource* m = music.get()) m->pause();
}

void audioManager::resumeMusic() {
    engine::AudioSource* m = music.get();
    if (!m) return;
    // The paused case is tested first, since play() would start a held track from its beginning.
    if (m->isPaused())
        m->unPause();
    else if (!m->isPlaying())
        m->play();
}

#pragma once
// The audio manager: the one place that plays interface sounds and background music. It lives
// on the object "AudioManager", which survives scene loads until the start-up scene destroys it.
// Every operation is static, so any subsystem calls it without holding a reference.
//
// On creation a manager adds two audio sources to its object: the first plays the effects
// (`audio`), the second the music (`music`, with `menuMusic` on it, not playing). The first
// manager created while none is live takes `instance`; `audio` and `music` always name the sources
// of the newest manager. `playMusic` (the learner has music on) is false whenever a manager is
// created; the menu bar switches it.
//
// Effects: rightAnswer() ... pop() play their clip once over whatever plays (one-shots);
// playSound(clip) instead replaces the effect source's clip, so it cuts off the previous
// playSound, and `isPlaying` (refreshed each frame) follows it. With no manager yet, every sound
// operation does nothing.
//
// Music: level() and game() record the music volume in `startVol` and start a track switch on the
// manager: nothing when music is off or the track is already on the source; otherwise the music
// fades out at `startVol` per second (one second from whatever volume it had), stops, the new
// track starts, and it fades in to full volume (1) over about one second. A request for the
// track that a running switch is already bringing in does nothing (two such switches would fade
// out at twice the speed and start the track twice). Switches to different tracks are not
// serialised: two running at once act on the same volume. (Should a fade-out begin with a
// recorded volume of 0 while another switch is raising the volume, it fades at 1 per second
// rather than never.)
//
// Transcript ("sound"): the sources sign "effect" and "music" (engine/Audio.h writes what they
// play); a track switch adds its fade-out when the old track was sounding,
// "music: menu (fade out 1 s)", and the new track with its fade-in, "music: office (fade in 1 s)".
#include "engine/Engine.h"

namespace engine {
class AudioSource;
}

class audioManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(audioManager)
public:
    // Authored.
    engine::ClipRef rightAnswerSound;
    engine::ClipRef wrongAnswerSound;
    engine::ClipRef clickSound;
    engine::ClipRef promptSound;
    engine::ClipRef selectSound;
    engine::ClipRef taskSound;
    engine::ClipRef slideSound;
    engine::ClipRef popSound;
    engine::ClipRef menuMusic;
    engine::ClipRef levelMusic;
    engine::ClipRef gameMusic;
    float startVol = 0; // run time: the music volume when a switch was asked for

    // Shared.
    static inline engine::Ref<audioManager> instance;
    ENGINE_RESET(instance);
    static inline engine::Ref<engine::AudioSource> audio; // effects
    ENGINE_RESET(audio);
    static inline engine::Ref<engine::AudioSource> music;
    ENGINE_RESET(music);
    static inline bool playMusic = false;
    ENGINE_RESET(playMusic);
    static inline bool isPlaying = false; // the effect source is playing (playSound)
    ENGINE_RESET(isPlaying);

    static void describe(engine::ClassBuilder<audioManager>& c);
    void awake() override;
    void update() override;

    static void rightAnswer();
    static void wrongAnswer();
    static void clicked();
    static void prompt();
    static void select();
    static void task();
    static void slide();
    static void pop();
    static void playSound(const engine::ClipRef& clip);

    // The music source itself: pauseMusic holds it where it is; resumeMusic plays it on from
    // where it was paused, or from its start when it is not playing (a playing track goes on).
    static void pauseMusic();
    static void resumeMusic();

    // Switches the music to the level's track.
    static void level();
    // Switches the music to the game track.
    static void game();

private:
    static void effect(engine::ClipRef audioManager::*clip);
    static void switchTo(engine::ClipRef audioManager::*track);
    engine::Routine switchTrack(engine::ClipRef clip);
    engine::RoutineId m_switching; // the latest track switch
    engine::ClipRef m_switchingTo; // the track it brings in
};

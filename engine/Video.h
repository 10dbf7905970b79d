#pragma once
// A video player stand-in: plays a video of authored `length` on its object, so that a headless
// run knows when it ends; drawing the picture (from `file`) is the front end's business.
//
// The video plays from its beginning whenever the player is enabled on an active object (with
// `playOnAwake`, the default) or play() is called, and stops when it is disabled or its object
// deactivated. Playing state follows the scaled frame clock, like clip-list animations: a video
// started at time t plays while the clock is below t + length. In the first update at or after
// its end it stops and sends the `onEnd` calls (authored named messages, engine/ui/MessageCall.h),
// once per playing.
#include "engine/ClassInfo.h"
#include "engine/ui/MessageCall.h"

#include <string>
#include <vector>

namespace engine {

class VideoPlayer : public Behaviour {
    ENGINE_BEHAVIOUR(VideoPlayer)
public:
    float length = 0; // seconds
    std::string file; // relative to the level folder, for the front end
    bool playOnAwake = true;
    std::vector<MessageCall> onEnd;

    static void describe(ClassBuilder<VideoPlayer>& c);

    void play();
    void stop() { m_playing = false; }
    bool isPlaying() const { return m_playing; }
    // Seconds into the video (0 when stopped).
    float time() const;

    void onEnable() override;
    void onDisable() override { stop(); }
    void update() override;

private:
    bool m_playing = false;
    double m_startedAt = 0;
};

} // namespace engine

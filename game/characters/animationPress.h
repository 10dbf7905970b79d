#pragma once
// A step that raises the animator boolean `animation` of the object named `objectToAnimate`
// each time the primary button goes down, wherever the pointer is. Without `loop` the flag is a
// pulse: it is cleared again at the end of the same frame, after the animator has seen it; with
// `loop` it stays up. The step's end clears it.
#include "engine/Engine.h"

#include <string>

namespace engine {
class Animator;
}

class animationPress : public engine::Behaviour {
    ENGINE_BEHAVIOUR(animationPress)
public:
    std::string objectToAnimate;
    std::string animation;
    bool loop = false;

    static void describe(engine::ClassBuilder<animationPress>& c);
    void start() override;
    void update() override;
    void onDisable() override;

private:
    engine::Routine clearAtEndOfFrame();
    engine::Ref<engine::Animator> m_anim;
};

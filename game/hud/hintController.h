#pragma once
// The hint panel: its hint box (the panel's first child) slides in 0.5 s after the panel is
// activated, with the "slide" sound, and slides away when the learner releases the primary
// pointer button anywhere; the panel itself stays active. Its button (bound to `pressed`)
// opens the help window at the topic linked to the current hint.
//
// Activating the panel while it is already active changes nothing here: the delayed show
// runs once per activation. The text and the immediate "visible" come from uiController.
#include "engine/Engine.h"

#include <string>

namespace engine {
class Animator;
}

class hintController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(hintController)
public:
    // Run time: the animator of the hint box, found when the panel is created.
    engine::Ref<engine::Animator> anim;

    // The help topic linked to the current hint; set by the hint step before it shows a hint.
    static inline std::string helpLink;
    ENGINE_RESET(helpLink);

    static void describe(engine::ClassBuilder<hintController>& c);
    void awake() override;
    void onEnable() override;
    void update() override;
    // Bound to the hint's button.
    void pressed();

private:
    void showBox();
    void setBox(bool visible);
};

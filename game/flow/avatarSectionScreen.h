#pragma once
// The avatar selection panel (the HUD's `avatarSelection`): its child 0 is the animated part
// (`anim`, "visible"). Before its first frame it shows it; show() shows it again (the selection
// step calls it, so a second selection is not left hidden). Each avatar button sends
// "avatarPressed" with its index: the panel raises avatarPress with it, then hides ("visible"
// false).
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <vector>

class avatarSectionScreen : public engine::Behaviour {
    ENGINE_BEHAVIOUR(avatarSectionScreen)
public:
    using avatarButtonPress = engine::Event<std::int32_t>;

    std::vector<engine::Ref<engine::ui::Button>> avatars; // authored, one per avatar
    engine::Ref<engine::Animator> anim;                   // derived: child 0's animator

    static inline avatarButtonPress avatarPress;
    ENGINE_RESET(avatarPress);

    static void describe(engine::ClassBuilder<avatarSectionScreen>& c) {
        ENGINE_FIELDS(c, avatars);
        ENGINE_MESSAGES(c, avatarPressed);
    }
    void start() override;
    void show();
    void avatarPressed(std::int32_t sel);
};

#pragma once
// The contact list's information card: each time it is enabled it shows the selected contact
// (contactsController's record): name, job and biography in its texts, the picture in its image.
// A text or image left unset is skipped.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

class addInfo : public engine::Behaviour {
    ENGINE_BEHAVIOUR(addInfo)
public:
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> job;
    engine::Ref<engine::ui::Text> bio;
    engine::Ref<engine::ui::Image> pic;

    static void describe(engine::ClassBuilder<addInfo>& c) { ENGINE_FIELDS(c, name, job, bio, pic); }
    void onEnable() override;
};

#pragma once
// The document viewer's picture: when its behaviour starts, it shows the document the
// document step chose (`documentImage`) in `img` (the image on its own object when not
// authored). It keeps following `documentImage` every frame after, because the viewer is only
// hidden between documents, never restarted, and a second document must not show the first.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

class documentController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(documentController)
public:
    engine::Ref<engine::ui::Image> img;

    // Set by the document step before it shows the viewer.
    static inline engine::ui::PictureRef documentImage;
    ENGINE_RESET(documentImage);

    static void describe(engine::ClassBuilder<documentController>& c);
    void start() override;
    void update() override;
};

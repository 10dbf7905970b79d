#pragma once
// A document step: when its step is created it shows `documentImage` in the HUD's document
// viewer with the "slide" sound. Presses during the first 1.5 s are ignored; the first press
// after that plays "pop", hides the viewer with "slide", sets `finished` and moves the timeline
// on two slides (2 × appManager::wipeSpeed, 1.0 s) later. Later presses do nothing.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

class showDocument : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showDocument)
public:
    engine::ui::PictureRef documentImage;
    bool finished = false; // run time: the document has been dismissed

    static void describe(engine::ClassBuilder<showDocument>& c);
    void awake() override;
    void next();
    void end();

private:
    engine::Routine waiting();
};

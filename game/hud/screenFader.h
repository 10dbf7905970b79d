#pragma once
// The screen fader: a full-screen black cover whose opacity it animates frame by frame — to
// black, from black to clear, from black after a pause, and a short blink that hides instant
// relocations in VR. While a fade runs it marks the HUD as occupied (uiController.UIopen).
//
// | operation       | start                                   | animation                       | end |
// |-----------------|-----------------------------------------|---------------------------------|-------------------------------------|
// | fadeIn          | UIopen; cover active                    | up to opaque, 1 per second      | cover stays
// opaque; UIopen stays    | | fadeOut         | UIopen; cover active                    | one frame's wait,
// then down to  | clear; UIopen cleared; cover        | |                 | | clear, 1 per second | inactive
// | | fromBlackScreen | UIopen; cover active and opaque at once | 1.5 s hold, then down, 1 per s  | as
// fadeOut                          | | blink           | UIopen; cover active and opaque at once | down to
// clear, 2 per second     | as fadeOut                          |
//
// Each fade is a routine on the fader that reads the cover's opacity once when its loop
// begins, then changes its own copy by rate × startA × the frame's duration and writes it,
// once now and then at the end of every frame, until it reaches its bound. Fades do not cancel
// each other: two at once each write their own opacity every frame until they end. The cover
// is made opaque and hidden when the fader is created, so a fadeIn before any fade to clear
// turns the screen black at once. With no fader in the level the operations do nothing.
#include "engine/Engine.h"

namespace engine::ui {
class Image;
}

class screenFader : public engine::Behaviour {
    ENGINE_BEHAVIOUR(screenFader)
public:
    // Authored.
    engine::ObjectRef fader; // the full-screen cover, with an image

    // Run time.
    engine::Ref<engine::ui::Image> fImage;

    static inline engine::Ref<screenFader> instance;
    ENGINE_RESET(instance);
    // Rate factor of every fade (opacity per second); each operation sets it to 1.
    static inline float startA = 1;
    ENGINE_RESET(startA);

    static void describe(engine::ClassBuilder<screenFader>& c);
    void awake() override;

    static void fadeIn();
    static void fadeOut();
    static void fromBlackScreen();
    static void blink();

    // Opacity of the cover (0 clear, 1 opaque), or 0 without a fader.
    static float opacity();

private:
    // Starts the cover: UIopen, active, and opaque at once when asked; false without a fader.
    static screenFader* begin(bool opaque);
    void setAlpha(float a);
    float alpha() const;
    void clear();
    engine::Routine toBlack();
    engine::Routine toClear(float holdSeconds, bool waitFrame, float rate);
};

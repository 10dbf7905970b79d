/*
 * Drives the cover's alpha with coroutines. The static operations call begin, which prepares the
 * cover and UIopen, and then start toBlack or toClear on the instance. toClear finishes through
 * clear, while toBlack leaves the cover and the flag as they are. The alpha is kept in the image's
 * colour, so a fade that is not forced opaque continues from the value it finds there.
 */
#include "hud/screenFader.h"

#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "hud/uiController.h"

void screenFader::describe(engine::ClassBuilder<screenFader>& c) { ENGINE_FIELDS(c, fader); }

void screenFader::awake() {
    if (!instance) instance = this;
    if (engine::Object* cover = fader.get()) {
        fImage = cover->getComponentInChildren<engine::ui::Image>(engine::Inactive::Include);
        setAlpha(1);
        cover->setActive(false);
    }
}

float screenFader::alpha() const {
    engine::ui::Image* img = fImage.get();
    return img ? img->color.w : 0;
}

void screenFader::setAlpha(float a) {
    if (engine::ui::Image* img = fImage.get()) img->color = {0, 0, 0, a};
}

float screenFader::opacity() {
    screenFader* f = instance.get();
    return f ? f->alpha() : 0;
}

screenFader* screenFader::begin(bool opaque) {
    screenFader* f = instance.get();
    if (!f) return nullptr;
    startA = 1;
    uiController::UIopen = true;
    if (engine::Object* cover = f->fader.get()) cover->setActive(true);
    if (opaque) f->setAlpha(1);
    return f;
}

void screenFader::clear() {
    setAlpha(0);
    uiController::UIopen = false;
    if (engine::Object* cover = fader.get()) cover->setActive(false);
}

engine::Routine screenFader::toBlack() {
    float a = alpha();
    while (a < 1) {
        // With startA 1 and frames of 0.02 s, alpha climbs 0.02 per frame, from 0 to 1 in about 50
        // frames. The last step may land slightly above 1.
        a += 1 * startA * engine::clock().deltaTime();
        setAlpha(a);
        co_await engine::endOfFrame();
    }
}

engine::Routine screenFader::toClear(float holdSeconds, bool waitFrame, float rate) {
    if (waitFrame) co_await engine::nextFrame();
    if (holdSeconds > 0) co_await engine::waitSeconds(holdSeconds);
    float a = alpha();
    while (a > 0) {
        a -= rate * startA * engine::clock().deltaTime();
        setAlpha(a);
        co_await engine::endOfFrame();
    }
    // Reached even when alpha was already 0 and the loop never ran, so UIopen is still released
    // and the cover hidden.
    clear();
}

void screenFader::fadeIn() {
    if (screenFader* f = begin(false)) f->startRoutine(f->toBlack());
}

void screenFader::fadeOut() {
    if (screenFader* f = begin(false)) f->startRoutine(f->toClear(0, true, 1));
}

void screenFader::fromBlackScreen() {
    if (screenFader* f = begin(true)) f->startRoutine(f->toClear(1.5f, false, 1));
}

void screenFader::blink() {
    if (screenFader* f = begin(true)) f->startRoutine(f->toClear(0, false, 2));
}

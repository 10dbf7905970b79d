#include "timeline/showFader.h"

#include "hud/screenFader.h"

ENGINE_REGISTER(showFader)

void showFader::describe(engine::ClassBuilder<showFader>& c) {
    c.field("fadeOutFromBlack", &showFader::fadeOutFromBlack)
        .field("fadeIn", &showFader::fadeIn)
        .field("fadeOut", &showFader::fadeOut)
        .field("delay", &showFader::delay);
}

void showFader::start() { invoke(&showFader::fade, delay); }

void showFader::fade() {
    if (fadeOutFromBlack) screenFader::fromBlackScreen();
    if (fadeIn) screenFader::fadeIn();
    if (fadeOut) screenFader::fadeOut();
}

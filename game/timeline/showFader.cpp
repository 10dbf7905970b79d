/*
 * start() only sets a timer; fade() then tests three independent flags, so with several set the
 * calls follow one another at once.
 */
#include "timeline/showFader.h"

#include "hud/screenFader.h"

void showFader::describe(engine::ClassBuilder<showFader>& c) {
    ENGINE_FIELDS(c, fadeOutFromBlack, fadeIn, fadeOut, delay);
}

void showFader::start() { invoke(&showFader::fade, delay); }

void showFader::fade() {
    if (fadeOutFromBlack) screenFader::fromBlackScreen();
    if (fadeIn) screenFader::fadeIn();
    if (fadeOut) screenFader::fadeOut();
}

#pragma once
// A step that asks for a price in the phone's browser: it waits until the learner presses the
// product whose price is exactly `correctPrice`.
//
// Before its first frame: the phone's lockHomeButton becomes the step's own, the current
// application closes, the map icon is greyed out (`disableMap`, the default) and wipeSpeed
// (0.5 s) later the phone comes out and the step listens to the browser's products. The
// learner opens the browser from the home screen and finds the product.
//
// A wrong product plays the wrong-answer sound and is not counted against the learner; the
// right one closes the browser, counts as a right answer (answerManager::right: the sound, the
// question's end, the timeline moves on) and makes the map usable again. The listening ends
// then, or with the step. Each choice is written to the transcript's "answer" channel as
// "chose PRICE: right" or "chose PRICE: wrong".
#include "engine/Engine.h"

class openPriceList : public engine::Behaviour {
    ENGINE_BEHAVIOUR(openPriceList)
public:
    float correctPrice = 0;
    bool lockHomeButton = false;
    bool disableMap = true;

    static void describe(engine::ClassBuilder<openPriceList>& c) {
        ENGINE_FIELDS(c, correctPrice, lockHomeButton, disableMap);
    }
    void start() override;
    void onDestroy() override;

    // Brings the phone out and starts listening.
    void next();
    // A product was pressed.
    void onSelectedProduct(float price);
};

/*
 * Runs a price question as a chain of callbacks: start prepares the phone and schedules next, next
 * subscribes to the browser's product event, and each press then lands in onSelectedProduct until
 * a price matches.
 */
#include "phone/openPriceList.h"

#include "assessment/answerManager.h"
#include "characters/audioManager.h"
#include "phone/appManager.h"
#include "phone/browserController.h"

#include <cmath>
#include <fmt/format.h>

void openPriceList::start() {
    appManager::lockHomeButton = lockHomeButton;
    appManager::closeApp();
    appManager::disableMap(disableMap);
    invoke(&openPriceList::next, appManager::wipeSpeed);
}

void openPriceList::next() {
    appManager::phoneActive(true);
    browserController::onSelectedProduct.subscribe(this, &openPriceList::onSelectedProduct);
}

void openPriceList::onSelectedProduct(float price) {
    // NaN is a product without a price. It compares unequal to every number, so it takes the wrong
    // branch below.
    const std::string choice = std::isnan(price) ? std::string("no price") : fmt::format("{}", price);
    if (price != correctPrice) {
        answerManager::shows("chose " + choice + ": wrong");
        audioManager::wrongAnswer();
        return;
    }
    // Unsubscribing comes first, so a further press cannot answer the question twice.
    browserController::onSelectedProduct.unsubscribe(this, &openPriceList::onSelectedProduct);
    answerManager::shows("chose " + choice + ": right");
    appManager::closeApp();
    answerManager::right(true);
    appManager::disableMap(false);
}

void openPriceList::onDestroy() {
    // Covers a step that goes away before the right product was pressed.
    browserController::onSelectedProduct.unsubscribe(this, &openPriceList::onSelectedProduct);
}

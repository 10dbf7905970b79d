/*
 * A later controller leaves a live `instance` alone but still closes the app.
 */
#include "characters/speechController.h"

#include "phone/appManager.h"

void speechController::start() {
    if (!instance) instance = this;
    appManager::closeApp();
}

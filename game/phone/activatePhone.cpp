/*
 * Sets the icon lock in awake, before start changes the phone's visibility.
 */
#include "phone/activatePhone.h"

#include "phone/appManager.h"

void activatePhone::awake() { appManager::lockAllButtons(lockAppButtons); }

void activatePhone::start() { appManager::phoneActive(showPhoneOnscreen); }

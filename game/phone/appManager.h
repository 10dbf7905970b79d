#pragma once
// The phone shell. Partial: for now only the map button's switch (`mapDisabled`) and closing
// the open application exist; the phone itself, its apps and badges join it with the phone
// subsystem.
#include "engine/Engine.h"

class appManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(appManager)
public:
    // The map icon is greyed out (stand-in state until the home screen exists).
    static inline bool mapDisabled = false;
    // The application panel last asked for, and whether an application panel is showing.
    static inline engine::ObjectRef currentApp;
    static inline bool appOpen = false;

    // Makes the map icon non-interactive (true) or interactive (false).
    static void disableMap(bool opt);
    // Hides the current application's panel ("visible" false); the home screen is not brought
    // back. Nothing without a current application.
    static void closeApp();
};

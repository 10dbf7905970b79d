#pragma once
// The phone shell. Partial: for now only the map button's switch exists, recorded in
// `mapDisabled`; the phone itself, its apps and badges join it with the phone subsystem.
#include "engine/Engine.h"

class appManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(appManager)
public:
    // The map icon is greyed out (stand-in state until the home screen exists).
    static inline bool mapDisabled = false;

    // Makes the map icon non-interactive (true) or interactive (false).
    static void disableMap(bool opt);
};

#pragma once
// The data controller: holds the login state and the offline flag for the whole run. It lives
// on a persistent object of the first scene, exists once, and survives scene replacements.
// Partial: the result record holds only its play time so far; its other fields, scoring, the
// user file, sync and upload join it with the results subsystem.
#include "engine/Engine.h"

#include <optional>

// The result record of one play (stand-in: only the play time).
struct Save {
    std::int32_t duration = 0; // seconds, counted by the level controller
};

class dataControl : public engine::Behaviour {
    ENGINE_BEHAVIOUR(dataControl)
public:
    // Login verdict: -2 already completed, -1 failed, 0 none / pending / offline guest,
    // 1 logged in, 2 online guest.
    static inline int connectionState = 0;
    ENGINE_RESET(connectionState);
    // True when the run is offline: no login, no upload. Written by the connectivity check.
    static inline bool noConnection = false;
    ENGINE_RESET(noConnection);
    static inline engine::Ref<dataControl> instance;
    ENGINE_RESET(instance);
    // The record of the play in progress; none before the first level start.
    static inline std::optional<Save> saveData;
    ENGINE_RESET(saveData);

    void awake() override;
    // Scores, stores and uploads the result record (stand-in: logs until results land).
    static void saveResults();
    // Starts a new record (duration 0), replacing any earlier one.
    static void makeNewgame();
};

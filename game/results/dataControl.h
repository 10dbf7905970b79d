#pragma once
// The data controller: holds the login state and the offline flag for the whole run. It lives
// on a persistent object of the first scene, exists once, and survives scene replacements.
// Partial: the result record holds its play time and the recorded questions so far; its other
// fields, scoring, the user file, sync and upload join it with the results subsystem.
//
// Recording: addAnswer appends a copy of a question's answer array and its verdict (getResult)
// to the record, logs "> Saved question N" and, on the next line, the array and the verdict.
// Without a record (no level has started) nothing is recorded and a warning says so.
#include "engine/Engine.h"

#include <cstdint>
#include <optional>
#include <vector>

// The result record of one play (partial: the play time and the recorded questions).
struct Save {
    std::int32_t duration = 0;                      // seconds, counted by the level controller
    std::vector<std::vector<std::int32_t>> answers; // one answer array per recorded question
    std::vector<bool> results;                      // right (true) or wrong for answers[i]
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
    // Starts a new record (duration 0, no answers), replacing any earlier one.
    static void makeNewgame();
    // Appends a copy of `answer` and getResult(answer, numOfAnswers) to the record.
    static void addAnswer(const std::vector<std::int32_t>& answer, std::int32_t numOfAnswers);
    // Right exactly when the number of non-zero entries of `answers` equals `num`.
    static bool getResult(const std::vector<std::int32_t>& answers, std::int32_t num);
};

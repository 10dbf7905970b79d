#pragma once
// A drop zone in the world: a trigger volume on a step (or in the level) that judges the entry
// of the object named like `target` (moved there by the player's hand-held interaction). A zone
// with `audioFeedback` set is a wrong zone (the clip itself is not played): the entry is
// recorded as 1 and the wrong-answer sound plays. Otherwise a zone with `rightAnswer` is the right
// zone: the entry is recorded as 2, the right-answer sound plays and the attempts go to the
// result record (dataControl::addAnswer(stats, 1): right when the right zone was the only one
// entered). Every such entry then ends the step: a jump to `goToScene`, or the next step when it
// is empty. Each code is recorded at most once, in the order of the entries, in the two slots of
// `stats`.
//
// Choices made here: the zones that judge one target share its attempts until the right zone
// records them, so a wrong entry followed by a retry is recorded as [1, 2] (wrong), and the next
// question about that target starts afresh (a question whose right zone is never entered keeps
// its attempts for the next one). A zone judges one entry. Transcript ("answer"): "TARGET entered
// ZONE: wrong" or ": right" (or without a verdict for a zone that is neither); the recorded
// array goes to the log beside "> Saved question N".
#include "engine/Audio.h"
#include "engine/Engine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class dropCollision : public engine::Behaviour {
    ENGINE_BEHAVIOUR(dropCollision)
public:
    // Authored.
    engine::ObjectRef target;
    engine::ClipRef audioFeedback;
    bool rightAnswer = false;
    std::string goToScene;

    // Run time: the attempts as this zone last saw them.
    std::vector<std::int32_t> stats{0, 0};
    std::int32_t goes = 0;

    // The attempts at each target (by name) not yet recorded.
    struct Attempts {
        std::vector<std::int32_t> stats{0, 0};
        std::int32_t goes = 0;
    };
    static inline std::map<std::string, Attempts> attempts;
    ENGINE_RESET(attempts);

    static void describe(engine::ClassBuilder<dropCollision>& c);
    void awake() override;
    void onTriggerEnter(engine::Object& other) override;

private:
    bool m_judged = false;
};

#pragma once
// --start-at: a run that begins its timeline at a chosen step, for authors who change a step
// and want to play it again at once.
//
// The run plays the level's own start as usual (the connectivity check, "startup", the login
// screen with its syncs and its persistent audio manager and data controller), and at the login
// screen, once its main panel shows, logs in without waiting for the learner:
// - as the settings' test learner (`[authoring] test_learner`, `test_password`): online, through
//   the login screen's own login (the name and password go into its fields, and the results
//   server checks them as for any learner); offline, by setting the state such a login leaves
//   (dataControl::connectionState 1 and the user name), without a server;
// - as a guest when no test learner is set, through the login screen's guest play.
// A level whose first scene holds the timeline (no login screen) gets that state before its
// first scene loads. The timeline then starts at the step (timeLineController::startOverride),
// whoever is logged in, with the replays of visibility and player position that a later start
// makes; the steps before it do not run.
#include <cstdint>
#include <string>
#include <tl/expected.hpp>
#include <vector>

namespace engine {
class World;
}

namespace play {

struct Timeline;

struct StartPoint {
    std::string scene; // the scene holding the timeline
    std::int32_t index = 0;
    std::string step;
};

// The step `asked` names: a step template's exact name, or its index in the timeline. An
// unknown name is an error that lists the nearest names.
tl::expected<StartPoint, std::string> findStart(const std::vector<Timeline>& timelines,
                                                const std::string& asked);

struct TestLearner {
    std::string name; // empty: play as a guest
    std::string password;
};

class StartAtRun {
public:
    StartAtRun(StartPoint point, TestLearner learner)
        : m_point(std::move(point)), m_learner(std::move(learner)) {}

    // Once the level is installed, before its first scene loads.
    void beforeFirstScene(engine::World& world, const std::string& firstScene);
    // Before each frame: logs in at the login screen, once.
    void beforeFrame(engine::World& world);

    const StartPoint& point() const { return m_point; }

private:
    void setLoginState(engine::World& world);
    StartPoint m_point;
    TestLearner m_learner;
    bool m_done = false;
};

} // namespace play

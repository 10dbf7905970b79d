/*
 * Finds the step a run should start at and takes the run past the login screen to it. findStart
 * turns the requested text into a scene and an index. beforeFirstScene hands the index to the
 * timeline controller before a scene loads, and beforeFrame then polls until the login screen's
 * panel shows and logs in one time. m_done joins the two: it is set early when the first scene
 * already holds the timeline, which turns the polling off.
 */
#include "StartAt.h"

#include "Timelines.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/menu.h"
#include "results/dataControl.h"
#include "timeline/timeLineController.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace play {

namespace {
std::string quoted(const std::vector<std::string>& names) {
    std::vector<std::string> q;
    for (auto& n : names) q.push_back("\"" + n + "\"");
    return fmt::format("{}", fmt::join(q, ", "));
}
} // namespace

// Names are tried first, over all timelines, so a step named "3" wins over index 3. When names
// repeat, the first in timeline order is taken.
tl::expected<StartPoint, std::string> findStart(const std::vector<Timeline>& timelines,
                                                const std::string& asked) {
    if (timelines.empty()) return tl::unexpected(std::string("the level has no timeline to start in"));
    // all_of is true for an empty string, so emptiness is ruled out separately; otherwise
    // std::stoul would throw on it. A sign isn't a digit, which makes "-1" a name.
    const bool number = !asked.empty() &&
                        std::all_of(asked.begin(), asked.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::vector<std::string> all;
    for (const Timeline& t : timelines) {
        const auto names = t.stepNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == asked) return StartPoint{t.scene, static_cast<std::int32_t>(i), names[i]};
        all.insert(all.end(), names.begin(), names.end());
    }
    // An index counts from 0 and refers to the first timeline only; steps of later timelines are
    // reached by name.
    if (number) {
        const Timeline& t = timelines.front();
        const auto names = t.stepNames();
        // Text of more than six digits is taken as past the end without converting it, so
        // std::stoul can't overflow. With 12 steps, "11" is the last one accepted and "12" gives
        // the error below.
        std::size_t index = asked.size() > 6 ? names.size() : std::stoul(asked);
        if (index < names.size()) return StartPoint{t.scene, static_cast<std::int32_t>(index), names[index]};
        return tl::unexpected(fmt::format("step {} is past the last step of the timeline ({}: \"{}\")", asked,
                                          names.size() - 1, names.empty() ? "" : names.back()));
    }
    const auto nearest = engine::nearestNames(asked, all, 3);
    if (!nearest.empty())
        return tl::unexpected(
            fmt::format("no step is named \"{}\"; the nearest: {}", asked, quoted(nearest)));
    return tl::unexpected(fmt::format("no step is named \"{}\"; the steps: {}", asked, quoted(all)));
}

void StartAtRun::beforeFirstScene(engine::World& world, const std::string& firstScene) {
    timeLineController::startOverride = m_point.index;
    world.log().infof("--start-at: the timeline of {} starts at step {} ({})", m_point.scene, m_point.index,
                      m_point.step);
    // No login screen comes before this timeline, so the state must be in place before the scene
    // loads.
    if (firstScene == m_point.scene) {
        setLoginState(world);
        m_done = true;
    }
}

// The state a login leaves, without a server: a learner logged in, or a guest offline.
void StartAtRun::setLoginState(engine::World& world) {
    if (m_learner.name.empty()) {
        dataControl::connectionState = 0;
        dataControl::username = "guest";
    } else {
        dataControl::connectionState = 1;
        dataControl::username = m_learner.name;
    }
    world.log().info("--start-at: playing as " + dataControl::username);
}

void StartAtRun::beforeFrame(engine::World& world) {
    if (m_done) return;
    auto screens = world.findObjectsOfType<menu>();
    if (screens.empty()) return;
    menu* m = screens.front();
    engine::Object* panel = m->menubox.get();
    // The menu can exist before its panel is visible; returning here just tries again on the next
    // frame.
    if (!panel || !panel->activeInHierarchy()) return;
    // Set before the login is tried, so a login that fails or lacks its fields isn't repeated each
    // frame.
    m_done = true;
    if (m_learner.name.empty()) {
        world.log().info("--start-at: playing as a guest");
        m->playAsGuest();
        return;
    }
    if (!dataControl::noConnection) {
        // Online: the login screen's own login, which the results server answers.
        auto* nameField = (dataControl::isVr ? m->vrUsername : m->userName).get();
        auto* passwordField = (dataControl::isVr ? m->vrPassword : m->password).get();
        if (engine::guard(
                nameField && passwordField,
                "--start-at could not log the test learner in: the login screen has no login fields",
                "give the menu its userName and password input fields")) {
            nameField->setText(m_learner.name);
            passwordField->setText(m_learner.password);
            // Only the name is logged; the password goes no further than its input field.
            world.log().info("--start-at: logging in as " + m_learner.name);
            m->login();
        }
        return;
    }
    // The state is set before the load starts, so the scene with the timeline finds the learner
    // already logged in.
    setLoginState(world);
    m->startLoad();
    world.loadSceneAsync(m_point.scene);
}

} // namespace play

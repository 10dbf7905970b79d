/*
 * Plays a level in the engine's shared world, from a reset through setup and the frame loop to
 * shutdown. Each turn of the loop waits for network answers, then lets the front end, the start-at
 * run and the script act, in that order, before the world steps.
 */
#include "Runner.h"

#include "InputScript.h"
#include "StartAt.h"
#include "engine/Engine.h"
#include "engine/Reachability.h"
#include "engine/SaveStore.h"
#include "engine/World.h"
#include "engine/level/Level.h"

#include <cmath>

namespace play {

RunResult run(const engine::Level& level, const RunOptions& options) {
    engine::resetRun();
    auto& world = engine::world();
    // Set before the services and the level, so that lines logged during setup reach the caller
    // too.
    if (options.onLog) world.log().setListener(options.onLog);
    if (options.onTranscript) world.transcript().setListener(options.onTranscript);
    world.services().install(std::make_unique<engine::HttpReachability>(options.reachabilityUrl));
    world.services().install(std::make_unique<engine::HttpCloud>(options.results));
    auto folders = engine::FileSaveStore::userFolders("trainer");
    if (!options.saveFolder.empty()) folders.saves = options.saveFolder;
    if (!options.pendingFolder.empty()) folders.pending = options.pendingFolder;
    world.services().install(std::make_unique<engine::FileSaveStore>(folders));
    if (options.hooks) options.hooks->start(world);

    // What --check would report as errors does not stop a run; it is logged as warnings.
    for (const auto& warning : level.warnings()) world.log().warning(warning.text());
    level.install(world);
    if (options.prepare) options.prepare(world);
    if (options.startAt) options.startAt->beforeFirstScene(world, level.firstScene());
    world.loadSceneNow(level.firstScene());

    RunResult result;
    // Rounded, not cut off: 2 seconds at a float 1/60 divide to just under 120, which would
    // otherwise lose a frame. -1 means no time limit.
    const long frames = options.seconds > 0 ? std::lround(options.seconds / options.delta) : -1;
    // Headless runs count frames; a front end's frames may vary, so it runs on the clock.
    auto more = [&] {
        if (frames < 0) return true;
        if (!options.hooks) return result.frames < frames;
        // Half a frame of slack keeps a clock that sums to just under the limit from running one
        // frame more.
        return world.clock().unscaledTimeExact() < options.seconds - 0.5 * options.delta;
    };
    while (more()) {
        if (options.stop && options.stop->load()) break;
        // A network answer takes no simulated time: wait for it before the next frame.
        world.service<engine::Reachability>()->waitForResult();
        world.service<engine::Cloud>()->waitForAnswers();
        if (options.hooks && !options.hooks->beforeFrame(world)) break;
        if (options.hooks && options.hooks->holdFrame(world)) {
            options.hooks->afterFrame(world, 0);
            // A held turn is not counted and runs no script, but still goes back through the time
            // and stop checks.
            continue;
        }
        if (options.startAt) options.startAt->beforeFrame(world);
        if (options.script) options.script->beforeFrame(world);
        // Catches a quit asked for before the step, so that no further frame runs; the check after
        // the step catches one asked for during it.
        if (world.quitRequested()) break;
        const float delta = options.hooks ? options.hooks->delta(options.delta) : options.delta;
        world.step(delta);
        ++result.frames;
        if (options.hooks) options.hooks->afterFrame(world, delta);
        if (world.quitRequested()) break;
    }
    result.quit = world.quitRequested();
    world.shutdown();
    // Removed only after shutdown, so its last lines are still delivered. Left in place, the
    // listeners would outlive this call in the shared world, along with whatever they refer to.
    world.log().setListener(nullptr);
    world.transcript().setListener(nullptr);
    return result;
}

} // namespace play

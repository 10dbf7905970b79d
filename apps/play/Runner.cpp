#include "Runner.h"

#include "engine/Engine.h"
#include "sample/SampleLevel.h"

namespace play {

long run(const RunOptions& options) {
    engine::resetRun();
    auto& world = engine::world();
    if (options.onLog) world.log().setListener(options.onLog);
    world.services().reachability = std::make_unique<engine::HttpReachability>(options.reachabilityUrl);

    sample::addScenes(world);
    world.loadSceneNow(sample::firstScene);

    const long frames = options.seconds > 0 ? std::lround(options.seconds / options.delta) : -1;
    long n = 0;
    for (; (frames < 0 || n < frames) && !world.quitRequested(); ++n) {
        // A network answer takes no simulated time: wait for it before the next frame.
        world.services().reachability->waitForResult();
        world.step(options.delta);
    }
    world.shutdown();
    return n;
}

} // namespace play

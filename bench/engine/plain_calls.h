#pragma once
// The baseline for the frame loop: objects with an empty virtual update, each allocated on
// its own like a behaviour. Defined in another file, so the loop that calls them cannot see
// the override and inline it away.
#include <memory>
#include <vector>

namespace bench {

struct PlainUpdater {
    virtual ~PlainUpdater();
    virtual void update();
};

std::vector<std::unique_ptr<PlainUpdater>> makePlainUpdaters(int count);

} // namespace bench

#include "plain_calls.h"

namespace bench {

namespace {
struct EmptyUpdater final : PlainUpdater {
    void update() override {}
};
} // namespace

PlainUpdater::~PlainUpdater() = default;
void PlainUpdater::update() {}

std::vector<std::unique_ptr<PlainUpdater>> makePlainUpdaters(int count) {
    std::vector<std::unique_ptr<PlainUpdater>> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(std::make_unique<EmptyUpdater>());
    return out;
}

} // namespace bench

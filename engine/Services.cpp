/*
 * Collects default services registered at start-up and fills a world's slots from them.
 * `installDefaults` makes each one and hands it to `put`, which also rebuilds the list of filled
 * slots that `pollAll` walks.
 */
#include "engine/Services.h"

#include <algorithm>

namespace engine {

namespace detail {
std::size_t nextServiceSlot() {
    static std::size_t next = 0;
    return next++;
}
namespace {
std::vector<DefaultService>& defaults() {
    // Built on first use, since registrars in other files may run before this file's own statics
    // would be ready.
    static std::vector<DefaultService> list;
    return list;
}
} // namespace
void addDefaultService(DefaultService service) { defaults().push_back(std::move(service)); }
const std::vector<DefaultService>& defaultServices() { return defaults(); }
} // namespace detail

void Services::installDefaults(World& world) {
    for (const auto& d : detail::defaultServices()) put(d.slot, d.pollOrder, d.make(world));
}

void Services::put(std::size_t slot, int pollOrder, std::unique_ptr<Service> service) {
    if (slot >= m_slots.size()) m_slots.resize(slot + 1);
    m_slots[slot] = {std::move(service), pollOrder};
    m_pollOrder.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].service) m_pollOrder.push_back(i);
    // Equal orders keep slot order: slots 0, 1, 2 with orders 20, 0, 0 are polled as 1, 2, 0.
    std::stable_sort(m_pollOrder.begin(), m_pollOrder.end(), [this](std::size_t a, std::size_t b) {
        return m_slots[a].pollOrder < m_slots[b].pollOrder;
    });
}

void Services::pollAll(World& world) {
    // A poll may install or replace a service; walk a copy of the order.
    auto order = m_pollOrder;
    for (std::size_t slot : order)
        if (slot < m_slots.size() && m_slots[slot].service) m_slots[slot].service->poll(world);
}

} // namespace engine

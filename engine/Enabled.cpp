/*
 * Hands out increasing slot numbers from 0, one per call.
 */
#include "engine/Enabled.h"

namespace engine::detail {

std::size_t nextTrackedSlot() {
    static std::size_t next = 0;
    return next++;
}

} // namespace engine::detail

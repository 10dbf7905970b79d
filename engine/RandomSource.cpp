#include "engine/RandomSource.h"

namespace engine {

std::int32_t RandomSource::positiveInt32() {
    // Zero is the only value of the 31 low bits that is not positive; draw again for it (a source
    // that gives nothing else gets 1).
    for (int draw = 0; draw < 64; ++draw) {
        auto value = static_cast<std::int32_t>(next() & 0x7fffffffu);
        if (value > 0) return value;
    }
    return 1;
}

ENGINE_DEFAULT_SERVICE(RandomSource, SystemRandom)

} // namespace engine

#pragma once
// The random source: numbers that must not repeat across runs and devices (a guest's number).
// The default draws from the operating system's random device; tests install a ScriptedRandom
// that returns the numbers they list.
#include "engine/Services.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class RandomSource : public Service {
public:
    using ServiceInterface = RandomSource;
    // 32 random bits.
    virtual std::uint32_t next() = 0;
    // A random number from 1 to 2^31 - 1.
    std::int32_t positiveInt32();
};

// The operating system's random device.
class SystemRandom : public RandomSource {
public:
    std::uint32_t next() override { return m_device(); }

private:
    std::random_device m_device;
};

// The listed numbers in order, then again from the first.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> numbers) : m_numbers(std::move(numbers)) {}
    std::uint32_t next() override {
        if (m_numbers.empty()) return 1;
        return m_numbers[m_next++ % m_numbers.size()];
    }

private:
    std::vector<std::uint32_t> m_numbers;
    std::size_t m_next = 0;
};

} // namespace engine

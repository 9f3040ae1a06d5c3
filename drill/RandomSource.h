#pragma once

#include <cstdint>
#include <random>

namespace notara::drill {

// A uniform integer source. The program seeds it from the clock; tests seed
// it with a fixed value so every draw is reproducible.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer in 0 .. n - 1 (0 when n is not positive).
    virtual int random(int n) = 0;
    virtual void seed(std::uint32_t value) = 0;
    virtual void seedFromClock() = 0;
};

class MersenneRandom final : public RandomSource {
public:
    explicit MersenneRandom(std::uint32_t seed = 5489u) : m_engine(seed) { }
    int random(int n) override;
    void seed(std::uint32_t value) override { m_engine.seed(value); }
    void seedFromClock() override;

private:
    std::mt19937 m_engine;
};

// Ignores every seeding, so a test's fixed seed survives the program's
// own re-seeding from the clock.
class FixedSeedRandom final : public RandomSource {
public:
    explicit FixedSeedRandom(std::uint32_t seed) : m_inner(seed) { }
    int random(int n) override { return m_inner.random(n); }
    void seed(std::uint32_t) override { }
    void seedFromClock() override { }

private:
    MersenneRandom m_inner;
};

} // namespace notara::drill

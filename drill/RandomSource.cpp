/*
 * Draws uniform integers from a Mersenne Twister and reseeds it from two clocks.
 */
#include "drill/RandomSource.h"

#include <chrono>

namespace notara::drill {

int MersenneRandom::random(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(m_engine);
}

void MersenneRandom::seedFromClock()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count()
        ^ std::chrono::system_clock::now().time_since_epoch().count();
    // Folding in the high half lets it still affect the seed after the cast.
    m_engine.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

} // namespace notara::drill

/*
 * Draws one number from 1 to n with a Mersenne Twister seeded anew from the clock's tick count at
 * each call.
 */
#include "ui/effects/ClockSeededRandom.h"

#include <chrono>
#include <random>

namespace qs::ui {

int ClockSeededRandom(int n) {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
    std::mt19937 generator(seed);
    // An n below 1 counts as 1, so the answer is then 1.
    return std::uniform_int_distribution<int>(1, n < 1 ? 1 : n)(generator);
}

} // namespace qs::ui

#pragma once

namespace qs::ui {

// A number from 1 to n (n >= 1) from a generator seeded from the clock on
// every call; the clock is read to the nanosecond, so calls in quick
// succession still differ.
int ClockSeededRandom(int n);

} // namespace qs::ui

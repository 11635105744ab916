/*
 * Pins the program clock. The constructor installs a clock that reads value_, and the destructor
 * installs an empty one.
 */
#include "ui/testing/PinnedClock.h"

namespace qs::ui::testing {

PinnedClock::PinnedClock(DateTime value) : value_(value) {
    // Reads value_ on every call, so set() and advanceSeconds() take effect at once.
    SetClock([this] { return value_; });
}

PinnedClock::PinnedClock(int year, int month, int day, int hour, int minute, int second)
    : PinnedClock(MakeDateTime(year, month, day, hour, minute, second)) {}

PinnedClock::~PinnedClock() { SetClock({}); }

} // namespace qs::ui::testing

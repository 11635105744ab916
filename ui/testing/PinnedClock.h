#pragma once
// PinnedClock: while it lives, CurrentDateTime reads the pinned value (set()
// or advance() move it); afterwards the computer's clock again.
//
//   PinnedClock clock(2011, 7, 10, 9, 5, 3);   // a Sunday
#include "store/DateTime.h"

namespace qs::ui::testing {

class PinnedClock {
public:
    explicit PinnedClock(DateTime value);
    PinnedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~PinnedClock();
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    void set(DateTime value) { value_ = value; }
    void advanceSeconds(int seconds) { value_ += seconds / 86400.0; }
    DateTime value() const { return value_; }

private:
    DateTime value_;
};

} // namespace qs::ui::testing

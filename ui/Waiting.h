#pragma once
// Waiting without spinning: a delay runs a nested event loop until its
// deadline, so every window stays responsive while a handler waits. Tests
// make the waits instant (or shorter) here, in one place.

namespace qs::ui {

// Lets pending window events run until `ms` milliseconds have passed;
// returns at once for 0 or less.
void Delay(int ms);

// Lets all pending window events run once.
void ProcessEvents();

// Pacing of Delay: 1.0 is real time; 0.0 makes every delay only process
// pending events once (tests).
void SetDelayScale(double scale);
double DelayScale();

} // namespace qs::ui

#pragma once
// Waiting without spinning: a delay runs a nested event loop until its
// deadline, so every window stays responsive while a handler waits. Tests
// make the waits instant (or shorter) here, in one place.

namespace qs::ui {

// Lets pending window events run until the system tick count is more than
// `ms` milliseconds past its value at the call; returns at once for 0 or
// less. The tick count moves in ticks of kTickMs, so a delay of 1 ms lasts
// until the next tick and a delay of 20 ms two ticks.
void Delay(int ms);

// The system timer's tick: 64 ticks a second.
inline constexpr double kTickMs = 1000.0 / 64.0;

// The tick count in whole milliseconds at `nowMs` on a steady clock.
long TickCount(double nowMs);

// How long, in milliseconds, a delay of `ms` begun at `nowMs` lasts: until
// the first tick at which TickCount is more than `ms` past TickCount(nowMs).
double TickWait(double nowMs, int ms);

// Lets all pending window events run once.
void ProcessEvents();

// Pacing of Delay: 1.0 is real time; 0.0 makes every delay only process
// pending events once (tests).
void SetDelayScale(double scale);
double DelayScale();

} // namespace qs::ui

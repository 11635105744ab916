#pragma once
// Window effects: fade, slide and roll-out. Each one is a plain loop on the
// user-interface thread that lets window events run between its steps, so
// handlers (also those of the animated window) can run in the middle of it.
// Effects that end with the window gone request its destruction themselves.
//
// If the window is destroyed while an effect shows it, the program ends with
// code 0 (EnsureWindowAlive). When a test intercepts the end, the effect
// returns at once without touching the window again.

#include <QPointer>
#include <QWidget>

namespace qs::ui {

class EffectWindow;

// Fades in (fadeOut false) or out; a fade-out ends with the window's
// destruction. A delay of 0 or less waits 100 ms per step.
void FadeWindow(EffectWindow& window, int delay, bool fadeOut);
void FadeWindow(QWidget* window, int delay, bool fadeOut);

// Slides the window out of the screen and destroys it (slideIn false), or
// slides it into its place from outside the screen. Direction 1 right,
// 2 top, 3 left, 4 bottom; anything else picks one at random. A step of 0
// or above 99 moves 3 pixels per step.
void SlideWindow(EffectWindow& window, int step, int direction, bool slideIn);
void SlideWindow(QWidget* window, int step, int direction, bool slideIn);

// Shows the window by growing it from 0 x 0 to its full size. Style 6 grows
// from the centre of the screen; a style outside 1 to 6 picks one at random.
// A step outside 1 to 99 grows 3 pixels per step.
void RevealWindow(EffectWindow& window, int step, int style);
void RevealWindow(QWidget* window, int step, int style);

// True when the window exists. Otherwise ends the program with code 0 and,
// if the end was intercepted and returned, answers false: the caller must
// then return without touching the window.
bool EnsureWindowAlive(const EffectWindow& window);
// Watch a window through a QPointer: a plain pointer cannot tell.
bool EnsureWindowAlive(const QPointer<QWidget>& window);

} // namespace qs::ui

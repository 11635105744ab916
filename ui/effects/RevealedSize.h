#pragma once
// Keeps a revealed window at its full size while the window system catches
// up with the reveal.
//
// Under X11 the window manager answers each resize of a reveal with a
// configure notification. One that arrives after the reveal has ended
// reports an older, smaller size, which the toolkit takes as the window's
// size: the window would stay cut off at the size of a late step. How late
// such a notice comes depends on the load of the machine, so the guard ends
// on evidence, not after a fixed time: it puts any other size back and stays
// until the window has kept its full size for a number of consecutive
// checks (the checks themselves slow down with the machine).
#include <QSize>

class QWidget;

namespace qs::ui {

void KeepRevealedSize(QWidget* window);

// How the guard decides that the window system has caught up.
struct RevealedSizeChecks {
    int intervalMs = 50;     // between two checks
    int steadyChecks = 20;   // consecutive checks at the full size to end
    int maximumChecks = 600; // a window manager that insists on another size wins
};

void KeepRevealedSize(QWidget* window, QSize full, RevealedSizeChecks checks);

} // namespace qs::ui

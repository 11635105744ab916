#pragma once
// Keeps a window inside the work area of its screen (QScreen::
// availableGeometry: the screen less the desktop's panels), whatever the
// screen's size and scale. The windows that are laid out rather than
// designed to a fixed size use it: each time such a window is shown it is
// made no larger than the work area, with the frame the window manager
// adds, and moved so that all of it lies inside. A window can never be made
// smaller than the minimum its layout allows: a window whose content may
// not fit gives that content a scroll area, or fewer columns, so that its
// controls never lie off the screen.
#include <QMargins>
#include <QRect>

class QWidget;

namespace qs::ui {

// The work area of the screen `window` is shown on: its owner's for a
// window with an owner.
QRect WorkAreaOf(const QWidget* window);

// The frame the window manager puts around `window`: the real one once it
// has been shown, else a generous guess; none for a window without a frame.
QMargins FrameAllowance(const QWidget* window);

// The room the work area leaves for the window itself, frame taken off.
QSize RoomFor(const QWidget* window);

// From now on `window` fits its work area each time it is shown (see above).
void FitToWorkArea(QWidget* window);

// The same for a window designed to a fixed size, with its controls placed
// by hand: where the work area has room it keeps its designed size and
// looks as designed. Where it has not, the window is made as small as the
// room (its title bar and close box stay on the screen) and its controls,
// moved into a scroll area that fills it, give up height first from
// `stretching` (a table, a tab) down to `leastHeight`, the controls below
// it moving up; beyond that, and in width, the content scrolls. Call it once
// the window's controls are all made.
void FitDesignedToWorkArea(QWidget* window, QWidget* stretching, int leastHeight);

} // namespace qs::ui

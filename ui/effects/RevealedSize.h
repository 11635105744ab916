#pragma once
// Keeps a revealed window at its full size while the window system catches
// up with the reveal.
//
// Under X11 the window manager answers each resize of a reveal with a
// configure notification. One that arrives after the reveal has ended
// reports an older, smaller size, which the toolkit takes as the window's
// size: the window would stay cut off at the size of a late step. For a
// short while after the reveal, a size other than the full one is put back.
class QWidget;

namespace qs::ui {

void KeepRevealedSize(QWidget* window);

} // namespace qs::ui

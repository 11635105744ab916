#pragma once
// Checks of a notice (ui/Notice.h) on a real window, for any window's tests,
// and pictures of the window for a person to look at.
#include <QLabel>
#include <QString>

namespace qs::ui::testing {

// The notice the window shows now, after the events that show it ran; null
// (and a failure) when there is none.
QLabel* ShownNoticeOf(QWidget* window);

// The notice covers no visible control of the window (a box, a button, a
// list, the menu bar), and the window's hit test goes through it: a click
// anywhere on it reaches what lies under it.
void ExpectNoticeCoversNoControl(QWidget* window);

// With QS_SHOTS naming a folder, saves the window as <folder>/<name>.png
// (what it shows now, notice and all); without it, nothing.
void SaveShot(QWidget* window, const QString& name);

} // namespace qs::ui::testing

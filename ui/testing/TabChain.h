#pragma once
// The controls of a window in the order the Tab key walks them.
#include <QStringList>

class QWidget;

namespace qs::ui::testing {

// The object names of the window's controls that Tab stops at, in the order
// of its focus chain (a ring), starting at the control named `first`.
// Controls that are hidden or disabled right now are listed too: the chain
// is the window's design, not its current mode.
QStringList TabChain(QWidget* window, const QString& first);

// In the window's notes box 工作备注编辑框 (a box of several lines): Tab
// leaves the box for the control named `next` and types nothing, as in the
// other boxes; Ctrl+Tab types a tab character where the cursor is.
void ExpectTabLeavesNotesAndCtrlTabTypesATab(QWidget& window, const char* next);

} // namespace qs::ui::testing

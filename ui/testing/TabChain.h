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

} // namespace qs::ui::testing

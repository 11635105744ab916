/*
 * Installs a tray-availability check that reads present_ on each call, so set() takes effect at
 * once. The destructor removes the check.
 */
#include "ui/testing/TrayPresence.h"

#include "ui/SystemTray.h"

namespace qs::ui::testing {

TrayPresence::TrayPresence(bool present) : present_(present) {
    SetSystemTrayAvailability([this] { return present_; });
}

TrayPresence::~TrayPresence() { SetSystemTrayAvailability({}); }

} // namespace qs::ui::testing

#pragma once
// The command line's desktop notification: what a punch printed, shown on
// the desktop for a punch run where no terminal shows it (a desktop key).
#include <string>

namespace qs::cli {

// Shows `text` under `title` through the desktop's notification service, on
// the session bus of the desktop the command runs in, by the helper
// qingsong-notice beside the windows' executable (app/NoticeEntry.cpp), which it
// starts and does not wait for. Silent where there is no session bus
// (cron), no service on it, or no helper.
void ShowDesktopNotice(const std::string& title, const std::string& text);

} // namespace qs::cli

#pragma once
// The program speaks Chinese (China) whatever the system's locale: dates,
// calendars, month and day names, and the texts of the toolkit's own
// dialogs and menus (the edit boxes' context menu, the calendar's tips, the
// file dialogs): the toolkit's Chinese catalogue, and a small one of ours
// for what it lacks (ui/translations/).
// Called once at start-up, before any window exists.

namespace qs::ui {

void UseChineseLocale();

} // namespace qs::ui

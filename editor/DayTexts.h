#pragma once
// The day and clock texts of the main window: its caption, the date part of
// its status bar, the clock and the day its punch questions name, all worked
// out from one date-time value.
#include <QString>

#include "store/DateTime.h"

namespace qs {

// "星期日" for 1 … "星期六" for 7; any other value gives the empty text.
QString WeekdayName(int dayOfWeek);

// The date alone, written out, e.g. "2011年7月10日" (the punch questions).
QString DateText(DateTime day);

// The date and weekday, e.g. "2011年7月10日 星期日".
QString DayText(DateTime now);

// "青松记事簿  V1.1 [今天是：2011年7月10日 星期日]".
QString DayCaption(DateTime now);

// "系统时间：09:05:03".
QString ClockText(DateTime now);

} // namespace qs

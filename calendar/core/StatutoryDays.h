#pragma once
// The statutory holidays of the mainland's national holiday rules (全国年节及
// 纪念日放假办法), the days on which work is paid at 300% whether or not they
// fall on a weekend:
//   from 2025: 元旦 1 Jan; 春节 除夕 and 正月初一–初三; 清明; 劳动节 1–2 May;
//              端午 五月初五; 中秋 八月十五; 国庆 1–3 Oct (13 days)
//   2014–2024: 元旦; 春节 初一–初三; 清明; 劳动节 1 May; 端午; 中秋; 国庆 1–3 Oct (11 days)
//   2008–2013: as above but 春节 除夕, 初一, 初二 (11 days)
//   2000–2007: 元旦; 春节 初一–初三; 劳动节 1–3 May; 国庆 1–3 Oct (10 days)
//   1950–1999: 元旦; 春节 初一–初三; 劳动节 1 May; 国庆 1–2 Oct, and from
//              18 September 1999 国庆 1–3 Oct
// and the one-time day off of 3 September 2015 (抗战胜利70周年纪念日),
// which the State Council made a holiday paid like the others.
// 清明 is the day (in China) of the solar term; the lunar days come from
// LunarCalendar. Years outside kFirstStatutoryYear…kLastStatutoryYear have
// none.
#include <string_view>
#include <vector>

#include "calendar/core/CivilDate.h"

namespace qs::calendar {

inline constexpr int kFirstStatutoryYear = 1950;
inline constexpr int kLastStatutoryYear = 2199;

enum class Festival { NewYear, SpringFestival, Qingming, LabourDay, DragonBoat, MidAutumn, NationalDay, VictoryDay };

// "元旦", "春节", "清明", "劳动节", "端午", "中秋", "国庆节", "抗战胜利纪念日".
std::string_view FestivalName(Festival festival);

struct StatutoryDay {
    Date date;
    Festival festival;
    bool operator==(const StatutoryDay&) const = default;
};

// The year's statutory days in date order. Empty for a year out of range,
// and short of its lunar days when ICU has no Chinese calendar. Worked out
// once per process for each year; callable from any thread.
const std::vector<StatutoryDay>& StatutoryDays(int year);

// The day of 清明 in China.
Date QingmingDay(int year);

} // namespace qs::calendar

/*
 * Works out each year's statutory holidays from per-period rules, the lunar calendar and the day
 * of 清明, sorts them by date and keeps each year's list for the whole process. FestivalName gives
 * the display name of each festival. StatutoryDays is the entry point: under one mutex it computes
 * a year on first request and afterwards returns the stored vector.
 */
#include "calendar/core/StatutoryDays.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "calendar/core/Astronomy.h"
#include "calendar/core/LunarCalendar.h"

namespace qs::calendar {

// The switch covers every Festival; the final return gives empty text for a value outside the
// enum.
std::string_view FestivalName(Festival festival) {
    switch (festival) {
        case Festival::NewYear:
            return "元旦";
        case Festival::SpringFestival:
            return "春节";
        case Festival::Qingming:
            return "清明";
        case Festival::LabourDay:
            return "劳动节";
        case Festival::DragonBoat:
            return "端午";
        case Festival::MidAutumn:
            return "中秋";
        case Festival::NationalDay:
            return "国庆节";
        case Festival::VictoryDay:
            return "抗战胜利纪念日";
    }
    return "";
}

Date QingmingDay(int year) { return ChinaDateAt(SolarTermMoment(year, 15)); }

namespace {

// A lunar date ICU cannot give is skipped by `add`, so the list may come up short rather than
// fail. For 2025 the rules give 元旦, 除夕 and 初一–初三, 清明, 端午, 中秋, 劳动节 1–2 May and 国庆 1–3 October: 13
// days.
std::vector<StatutoryDay> computeStatutoryDays(int year) {
    std::vector<StatutoryDay> days;
    if (year < kFirstStatutoryYear || year > kLastStatutoryYear) return days;
    auto add = [&](std::optional<Date> date, Festival festival) {
        if (date) days.push_back({*date, festival});
    };
    auto addLunar = [&](int month, int day, Festival festival) { add(LunarDate(year, month, day), festival); };

    add(MakeDate(year, 1, 1), Festival::NewYear);

    // 除夕 counts from 2008 to 2013 and again from 2025; with the two or three lunar days after it,
    // 春节 has three days in 2008–2024 and four from 2025.
    const bool eveIsHoliday = (year >= 2008 && year <= 2013) || year >= 2025;
    if (eveIsHoliday) add(LunarNewYearsEve(year), Festival::SpringFestival);
    const int springDays = (year >= 2008 && year <= 2013) ? 2 : 3;
    for (int day = 1; day <= springDays; ++day) addLunar(1, day, Festival::SpringFestival);

    if (year >= 2008) {
        add(QingmingDay(year), Festival::Qingming);
        addLunar(5, 5, Festival::DragonBoat);
        addLunar(8, 15, Festival::MidAutumn);
    }

    // E.g. 2005 gives 3 May days, 2010 gives 1 and 2030 gives 2.
    const int labourDays = year >= 2025 ? 2 : (year >= 2000 && year <= 2007) ? 3 : 1;
    for (int day = 1; day <= labourDays; ++day) add(MakeDate(year, 5, day), Festival::LabourDay);

    const int nationalDays = year >= 1999 ? 3 : 2;
    for (int day = 1; day <= nationalDays; ++day) add(MakeDate(year, 10, day), Festival::NationalDay);

    if (year == 2015) add(MakeDate(2015, 9, 3), Festival::VictoryDay);

    // The days are added by festival, not by date, and lunar dates move from year to year, so only
    // this sort gives date order.
    std::sort(days.begin(), days.end(),
              [](const StatutoryDay& a, const StatutoryDay& b) { return DayNumber(a.date) < DayNumber(b.date); });
    return days;
}

} // namespace

// A std::map node never moves, so the returned reference stays valid for the process while later
// years are added. The lock covers both lookup and computation, so two threads asking for a new
// year at once compute it only once.
const std::vector<StatutoryDay>& StatutoryDays(int year) {
    static std::mutex mutex;
    static std::map<int, const std::vector<StatutoryDay>> known; // a node's value never moves
    const std::lock_guard lock(mutex);
    auto found = known.find(year);
    if (found == known.end()) found = known.emplace(year, computeStatutoryDays(year)).first;
    return found->second;
}

} // namespace qs::calendar

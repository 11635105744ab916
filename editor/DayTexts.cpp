/*
 * Builds the main window's caption, status-bar date and clock strings from one DateTime value. It
 * mixes literal Chinese text with GBK text from the store's formatters, which ui::FromGbk
 * converts.
 */
#include "editor/DayTexts.h"

#include <array>

#include "ui/GbkText.h"
#include "ui/ProgramTitle.h"

namespace qs {
namespace {

QString twoDigits(int n) { return ui::FromGbk(TwoDigitText(n)); }

} // namespace

QString WeekdayName(int dayOfWeek) {
    static const std::array<const char*, 7> names = {"星期日", "星期一", "星期二", "星期三",
                                                     "星期四", "星期五", "星期六"};
    // Guards the array index: 1 maps to names[0] "星期日" and 7 to names[6]. A value such as 0 or 8
    // gives the empty QString.
    if (dayOfWeek < 1 || dayOfWeek > 7) return {};
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

QString DateText(DateTime day) {
    return QStringLiteral("%1年%2月%3日").arg(YearOf(day)).arg(MonthOf(day)).arg(DayOf(day));
}

QString DayText(DateTime now) {
    // DateOnly cuts the time before formatting, so only the date is written. The weekday still
    // comes from the full value.
    return ui::FromGbk(DateTimeToText(DateOnly(now))) + QLatin1Char(' ') + WeekdayName(DayOfWeek(now));
}

QString DayCaption(DateTime now) {
    return ui::WideProgramTitle() + QStringLiteral(" [今天是：") + DayText(now) + QLatin1Char(']');
}

QString ClockText(DateTime now) {
    // Each field goes through twoDigits separately, with colons joined between them.
    return QStringLiteral("系统时间：") + twoDigits(HourOf(now)) + QLatin1Char(':') + twoDigits(MinuteOf(now)) +
           QLatin1Char(':') + twoDigits(SecondOf(now));
}

} // namespace qs

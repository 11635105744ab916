/*
 * Parses typed day text with one pattern into a DayQuery and rejects days the calendar lacks. The
 * query then matches dates or gives a date in a chosen year, and both paths are checked through
 * isDay.
 */
#include "editing/DayQuery.h"

#include <QRegularExpression>

namespace qs {
namespace {

bool isDay(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    const DateTime value = MakeDateTime(year, month, day);
    // A day counts only when the built date reads back as the same year, month and day; the 1 to
    // 31 check keeps absurd parts out first.
    return YearOf(value) == year && MonthOf(value) == month && DayOf(value) == day;
}

} // namespace

bool DayQuery::fits(DateTime date) const {
    return (!year || YearOf(date) == *year) && MonthOf(date) == month && DayOf(date) == day;
}

std::optional<DateTime> DayQuery::in(int otherYear) const {
    // A typed year wins over otherYear.
    const int y = year.value_or(otherYear);
    if (!isDay(y, month, day)) return std::nullopt;
    return MakeDateTime(y, month, day);
}

std::optional<DayQuery> ReadDayQuery(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:(\d{4})\s*[-/.年]\s*)?(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    DayQuery query;
    if (match.hasCaptured(1)) query.year = match.captured(1).toInt();
    query.month = match.captured(2).toInt();
    query.day = match.captured(3).toInt();
    // Without a year, a day that some year has (29 February in a leap year).
    if (!isDay(query.year.value_or(2000), query.month, query.day)) return std::nullopt;
    return query;
}

} // namespace qs

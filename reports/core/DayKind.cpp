#include "reports/core/DayKind.h"

#include <array>

namespace qs::reports {

DayKind KindOfDate(DateTime date) {
    const int weekday = DayOfWeek(date); // 1 Sunday … 7 Saturday
    return weekday == 1 || weekday == 7 ? DayKind::Weekend : DayKind::Workday;
}

const char* DayKindName(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return "工作日";
        case DayKind::Weekend:
            return "周末";
        case DayKind::Holiday:
            return "节假日";
    }
    return "";
}

std::string WeekdayText(DateTime date) {
    static constexpr std::array<const char*, 7> kNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return kNames[static_cast<std::size_t>(DayOfWeek(date) - 1)];
}

} // namespace qs::reports

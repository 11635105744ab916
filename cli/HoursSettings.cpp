#include "cli/HoursSettings.h"

#include "cli/Output.h"
#include "reports/core/HoursIni.h"
#include "store/Gbk.h"
#include "store/RecordStore.h"

namespace qs::cli {

// hours.ini beside the record files, read as the 工时统计 window reads it;
// the defaults without it.
reports::HoursRule HoursRuleOfFolder() { return reports::LoadHoursIni(reports::HoursIniPath()).hours; }

reports::HoursCalendar BookCalendar() {
    int bookError = 0;
    // 休息日加班 paid or earning 调休, and the 年假 days of a year, from the same file.
    reports::HoursCalendar calendar =
        reports::LoadHoursCalendar(reports::LoadHoursIni(reports::HoursIniPath()).leave, bookError);
    if (bookError != 0)
        Say("日历文件打不开，调休、请假和手工标记的日期未计入：" + GbkToUtf8(StoreError(bookError)).text);
    return calendar;
}

} // namespace qs::cli

#include "cli/HoursSettings.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include "cli/Output.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

// A whole number of hours.ini, as the 工时统计 window keeps it beside the
// record files: the fallback when the file, the key or a sound value is missing.
int settingOf(const char* key, int low, int high, int fallback) {
    const QString path = QString::fromStdString(ProgramDirectory()) + QStringLiteral("/hours.ini");
    if (!QFile::exists(path)) return fallback;
    const QSettings settings(path, QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(QString::fromLatin1(key)).toString().trimmed().toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

// 休息日加班 paid or earning 调休, and the 年假 days of a year, from the same file.
reports::LeaveRule leaveRule() {
    reports::LeaveRule rule;
    rule.restDayWorkPaid = settingOf("leave/restDayWorkPaid", 0, 1, rule.restDayWorkPaid ? 1 : 0) == 1;
    rule.annualLeaveDays = settingOf("leave/annualLeaveDays", 0, reports::kMaxAnnualLeaveDays, rule.annualLeaveDays);
    return rule;
}

} // namespace

reports::HoursRule HoursRuleOfFolder() {
    reports::HoursRule rule;
    rule.breakMinutes = settingOf("hours/breakMinutes", 0, reports::kMaxBreakMinutes, rule.breakMinutes);
    rule.standardMinutes = settingOf("hours/standardMinutes", reports::kMinStandardMinutes,
                                     reports::kMaxStandardMinutes, rule.standardMinutes);
    return rule;
}

reports::HoursCalendar BookCalendar() {
    int bookError = 0;
    reports::HoursCalendar calendar = reports::LoadHoursCalendar(leaveRule(), bookError);
    if (bookError != 0)
        Say("日历文件打不开，调休、请假和手工标记的日期未计入：" + GbkToUtf8(StoreError(bookError)).text);
    return calendar;
}

} // namespace qs::cli

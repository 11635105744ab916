#include "reports/HoursSettings.h"

#include "files/SafeFile.h"
#include "reports/core/HoursIni.h"
#include "store/RecordFiles.h"

namespace qs::reports {
namespace {

// The file read afresh on every call (reports/core/HoursIni.h): each saving
// replaces it whole.
HoursSettings load() { return LoadHoursIni(HoursIniPath()); }

// Every saving writes every value, the ones it does not change as they are
// in the file, whole through the program's one way of writing files.
bool save(const HoursSettings& settings, bool withHours) {
    files::SafeFile file(HoursIniPath());
    file.write(HoursIniText(settings, withHours));
    return file.commit();
}

// A saving of other settings keeps the break and standard day unsaid while
// the user has not given them, so that 工时统计 still asks for them.
bool saveKeepingHours(const HoursSettings& settings) { return save(settings, HoursRuleInFile(HoursIniPath())); }

} // namespace

QString HoursSettingsPath() { return QString::fromStdString(ProgramDirectory()) + QStringLiteral("/hours.ini"); }

HoursRule LoadHoursRule() { return load().hours; }

bool SaveHoursRule(const HoursRule& rule) {
    if (!IsSoundRule(rule)) return false;
    HoursSettings settings = load();
    settings.hours = rule;
    return save(settings, true);
}

LeaveRule LoadLeaveRule() { return load().leave; }

bool SaveLeaveRule(const LeaveRule& rule) {
    if (rule.annualLeaveDays < 0 || rule.annualLeaveDays > kMaxAnnualLeaveDays) return false;
    HoursSettings settings = load();
    settings.leave = rule;
    return saveKeepingHours(settings);
}

bool HoursRuleSaved() { return HoursRuleInFile(HoursIniPath()); }

std::optional<int> LoadReminderMinute() { return load().reminderMinute; }

bool SaveReminderMinute(std::optional<int> minuteOfDay) {
    if (minuteOfDay && (*minuteOfDay < 0 || *minuteOfDay >= 24 * 60)) return false;
    HoursSettings settings = load();
    settings.reminderMinute = minuteOfDay;
    return saveKeepingHours(settings);
}

} // namespace qs::reports

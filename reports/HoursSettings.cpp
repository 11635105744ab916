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
bool save(const HoursSettings& settings) {
    files::SafeFile file(HoursIniPath());
    file.write(HoursIniText(settings));
    return file.commit();
}

} // namespace

QString HoursSettingsPath() { return QString::fromStdString(ProgramDirectory()) + QStringLiteral("/hours.ini"); }

HoursRule LoadHoursRule() { return load().hours; }

bool SaveHoursRule(const HoursRule& rule) {
    if (!IsSoundRule(rule)) return false;
    HoursSettings settings = load();
    settings.hours = rule;
    return save(settings);
}

LeaveRule LoadLeaveRule() { return load().leave; }

bool SaveLeaveRule(const LeaveRule& rule) {
    if (rule.annualLeaveDays < 0 || rule.annualLeaveDays > kMaxAnnualLeaveDays) return false;
    HoursSettings settings = load();
    settings.leave = rule;
    return save(settings);
}

std::optional<int> LoadReminderMinute() { return load().reminderMinute; }

bool SaveReminderMinute(std::optional<int> minuteOfDay) {
    if (minuteOfDay && (*minuteOfDay < 0 || *minuteOfDay >= 24 * 60)) return false;
    HoursSettings settings = load();
    settings.reminderMinute = minuteOfDay;
    return save(settings);
}

} // namespace qs::reports

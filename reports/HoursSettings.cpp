#include "reports/HoursSettings.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <string>

#include "files/SafeFile.h"
#include "store/RecordFiles.h"

namespace qs::reports {
namespace {

const QString kBreakKey = QStringLiteral("hours/breakMinutes");
const QString kStandardKey = QStringLiteral("hours/standardMinutes");
const QString kReminderKey = QStringLiteral("reminder/clockOutMinute");
const QString kRestDayPaidKey = QStringLiteral("leave/restDayWorkPaid");
const QString kAnnualDaysKey = QStringLiteral("leave/annualLeaveDays");

// The values of the file as "section/key", read afresh on every call: the
// file is replaced whole by each saving, and QSettings' cache of a file
// would take a replacement of the same size within the same moment for the
// old file. Lines that are not "[section]" or "key=value" are passed over.
using Values = QHash<QString, QString>;

std::optional<Values> readValues() {
    QFile file(HoursSettingsPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Values values;
    QString section;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        values.insert(section + QLatin1Char('/') + line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// The value under `key` when it is a whole number within [low, high].
int wholeNumber(const Values& values, const QString& key, int low, int high, int fallback) {
    bool ok = false;
    const int value = values.value(key).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

// The INI text, written whole through the
// program's one way of writing files. Every saving writes every value, the
// ones it does not change as they are in the file.
bool saveAll(const HoursRule& rule, std::optional<int> reminderMinute, const LeaveRule& leave) {
    std::string text = "[hours]\nbreakMinutes=" + std::to_string(rule.breakMinutes) +
                       "\nstandardMinutes=" + std::to_string(rule.standardMinutes) + "\n";
    if (reminderMinute) text += "\n[reminder]\nclockOutMinute=" + std::to_string(*reminderMinute) + "\n";
    if (leave != LeaveRule{})
        text += "\n[leave]\nrestDayWorkPaid=" + std::string(leave.restDayWorkPaid ? "1" : "0") +
                "\nannualLeaveDays=" + std::to_string(leave.annualLeaveDays) + "\n";
    files::SafeFile file(QFile::encodeName(HoursSettingsPath()).toStdString());
    file.write(text);
    return file.commit();
}

} // namespace

QString HoursSettingsPath() { return QString::fromStdString(ProgramDirectory()) + QStringLiteral("/hours.ini"); }

HoursRule LoadHoursRule() {
    const HoursRule defaults;
    const std::optional<Values> settings = readValues();
    if (!settings) return defaults;
    return {wholeNumber(*settings, kBreakKey, 0, kMaxBreakMinutes, defaults.breakMinutes),
            wholeNumber(*settings, kStandardKey, kMinStandardMinutes, kMaxStandardMinutes, defaults.standardMinutes)};
}

bool SaveHoursRule(const HoursRule& rule) {
    if (!IsSoundRule(rule)) return false;
    return saveAll(rule, LoadReminderMinute(), LoadLeaveRule());
}

LeaveRule LoadLeaveRule() {
    const LeaveRule defaults;
    const std::optional<Values> settings = readValues();
    if (!settings) return defaults;
    return {wholeNumber(*settings, kRestDayPaidKey, 0, 1, defaults.restDayWorkPaid ? 1 : 0) == 1,
            wholeNumber(*settings, kAnnualDaysKey, 0, kMaxAnnualLeaveDays, defaults.annualLeaveDays)};
}

bool SaveLeaveRule(const LeaveRule& rule) {
    if (rule.annualLeaveDays < 0 || rule.annualLeaveDays > kMaxAnnualLeaveDays) return false;
    return saveAll(LoadHoursRule(), LoadReminderMinute(), rule);
}

std::optional<int> LoadReminderMinute() {
    const std::optional<Values> settings = readValues();
    if (!settings) return std::nullopt;
    const int minute = wholeNumber(*settings, kReminderKey, 0, 24 * 60 - 1, -1);
    if (minute < 0) return std::nullopt;
    return minute;
}

bool SaveReminderMinute(std::optional<int> minuteOfDay) {
    if (minuteOfDay && (*minuteOfDay < 0 || *minuteOfDay >= 24 * 60)) return false;
    return saveAll(LoadHoursRule(), minuteOfDay, LoadLeaveRule());
}

} // namespace qs::reports

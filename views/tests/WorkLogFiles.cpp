/*
 * Builds each sample record from its number and writes records 1 to count to the work-log file,
 * which is then opened in the shared store. Names, companies, addresses and notes carry n, and the
 * work date moves one day per record.
 */
#include "views/tests/WorkLogFiles.h"

#include <stdexcept>

#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/GbkText.h"

namespace qs::testing {
namespace {

// Text fields are stored as GBK bytes, converted from the QString.
FieldValue text(const QString& value) { return FieldValue::OfText(ui::ToGbk(value)); }

} // namespace

QString SampleName(int n) { return QStringLiteral("工作者%1").arg(n); }
QString SampleNotes(int n) { return QStringLiteral("备注%1").arg(n); }
// Record 1 falls on the base date and record 3 two days later.
DateTime SampleWorkDate(int n) { return MakeDateTime(2010, 5, 24) + (n - 1); }
DateTime SampleDateJoined(int n) { return MakeDateTime(2008, 3, 1) + n; }

FieldValues SampleWorkLogRecord(int n) {
    // The start time uses n % 60 as two-digit minutes, so record 7 gives "08:07" and record 65
    // gives "08:05".
    return {
        text(SampleName(n)),
        text(QStringLiteral("公司%1").arg(n)),
        text(QStringLiteral("地址%1").arg(n)),
        FieldValue::OfDateTime(SampleDateJoined(n)),
        FieldValue::OfDateTime(SampleWorkDate(n)),
        text(QStringLiteral("08:%1").arg(n % 60, 2, 10, QLatin1Char('0'))),
        text(QStringLiteral("17:30")),
        text(QStringLiteral("18:00")),
        text(QStringLiteral("20:00")),
        text(SampleNotes(n)),
        FieldValue::OfDateTime(MakeDateTime(2011, 1, 1)),
    };
}

void OpenSampleWorkLog(int count) {
    MakeWorkLogFile(count, SampleWorkLogRecord);
    // A failed open throws with the store's last error code in the message.
    if (!OpenWorkLogFile(RecordStore::Shared())) throw std::runtime_error("open: " + std::to_string(LastErrorCode()));
}

} // namespace qs::testing

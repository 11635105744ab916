#include "views/tests/WorkLogFiles.h"

#include <memory>
#include <stdexcept>

#include "store/RecordDatabase.h"
#include "store/RecordFiles.h"
#include "ui/GbkText.h"

namespace qs::testing {
namespace {

FieldValue text(const QString& value) { return FieldValue::OfText(ui::ToGbk(value)); }

void require(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string(what) + ": " + std::to_string(LastErrorCode()));
}

} // namespace

QString SampleName(int n) { return QStringLiteral("工作者%1").arg(n); }
QString SampleNotes(int n) { return QStringLiteral("备注%1").arg(n); }
DateTime SampleWorkDate(int n) { return MakeDateTime(2010, 5, 24) + (n - 1); }
DateTime SampleDateJoined(int n) { return MakeDateTime(2008, 3, 1) + n; }

FieldValues SampleWorkLogRecord(int n) {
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
    RecordStore& store = RecordStore::Shared();
    const std::string path = WorkLogFilePath();
    require(CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias), "create");
    {
        std::unique_ptr<RecordDatabase> file;
        require(RecordDatabase::Open(path, AccessPassword(), file) == 0, "open for filling");
        const RecordLayout& layout = file->layout();
        std::vector<std::string> records;
        records.reserve(static_cast<size_t>(count));
        for (int n = 1; n <= count; ++n) {
            std::string record = layout.zeroRecord();
            const FieldValues values = SampleWorkLogRecord(n);
            for (size_t i = 0; i < values.size(); ++i) layout.write(record, i, *values[i]);
            records.push_back(std::move(record));
        }
        if (count > 0) require(file->append(records) == 0, "append");
    }
    require(OpenWorkLogFile(store), "open");
}

} // namespace qs::testing

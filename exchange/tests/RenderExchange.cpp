// Renders the export and import dialogs to PNG files and writes a sample
// workbook, for a person to look at:
//
//   exchange_render <folder>    → export.png, evidence.png, import.png,
//                                  import-unclear.png, import-progress.png, sample.xlsx
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "exchange/EvidenceDialog.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "exchange/core/XlsxExport.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/Fonts.h"

namespace {

using namespace qs;

// Builds the eleven values of one work-log record for day n of July 2011, each text passed through
// Gbk. The two overtime fields are filled only when n is a multiple of three, so n = 6 gets 18:30
// and 21:00 while n = 4 and 5 leave them empty.
FieldValues day(int n, const char* in, const char* out, const char* notes) {
    const auto text = [](const std::string& s) { return FieldValue::OfText(Gbk(s)); };
    return {text("李明"),
            text("青松软件有限公司"),
            text("杭州市西湖区文三路 100 号"),
            FieldValue::OfDateTime(MakeDateTime(2009, 3, 2)),
            FieldValue::OfDateTime(MakeDateTime(2011, 7, n)),
            text(in),
            text(out),
            text(n % 3 ? "" : "18:30"),
            text(n % 3 ? "" : "21:00"),
            text(notes),
            FieldValue::OfDateTime(MakeDateTime(2011, 7, n, 21, 5, 9))};
}

// Showing the window and then processing pending events lets it lay out and paint before grab()
// copies it. The saved path is printed so the run lists what it wrote.
void save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromUtf8(name));
    window.grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::InstallFontSubstitutions();
    ui::UseDefaultGuiFont();
    // Without a folder argument the program ends with status 2 and writes nothing.
    if (argc < 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The folder in the file system's own bytes, which the std::string paths below are built from.
    const std::string base = QFile::encodeName(folder).toStdString();

    RecordStore store;
    const std::string path = base + "/MRK.edb";
    // Removes the record file left by an earlier run before it is created again.
    QFile::remove(QString::fromStdString(path));
    CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias);
    store.Open(path, kWorkLogAlias, AccessPassword());
    std::vector<FieldValues> records;
    // Twelve records for days 4 to 15. Day 9 has a start time that differs from the 08:30 form and
    // day 12 an end time that differs from 17:30, so the dialogs show such values too.
    for (int n = 4; n <= 15; ++n)
        records.push_back(day(n, n == 9 ? "八点多" : "08:30", n == 12 ? "次日凌晨2点" : "17:30",
                              "整理需求文档；\n和测试组讨论发布计划，修复列表窗口的两个问题。"));
    store.AddRecords(records);

    ExportDialog exporting(store, MakeDateTime(2011, 7, 8));
    save(exporting, folder, "export.png");
    EvidenceDialog evidence(MakeDateTime(2011, 7, 8));
    save(evidence, folder, "evidence.png");

    std::vector<exchange::WorkLogValues> plain;
    // Each FieldValue is dereferenced into a plain value, giving the workbook writer one row per
    // record in field order.
    for (const FieldValues& values : records) {
        plain.emplace_back();
        for (const auto& value : values) plain.back().push_back(*value);
    }
    exchange::WriteWorkbook(plain, base + "/sample.xlsx");

    const std::string csv = base + "/import.csv";
    // A header and six rows: a quoted note holding a comma and doubled quotes, a day (2011-07-08)
    // that is also among the stored records, a day 32, a name repeated four times, a note with
    // characters outside the Basic Multilingual Plane, and a row with four extra empty columns.
    std::ofstream(csv, std::ios::binary)
        << "姓名,公司名称,公司地址,入厂时间,上班日期,上班时间,下班时间,加班开始,加班结束,工作备注,时间\r\n"
           "王小明,青松机械厂,南京,2008-03-01,2011-07-20,08:00,17:30,,,\"检修,\"\"二号\"\"车床\",2011-07-20 "
           "18:02:07\r\n"
           "王小明,青松机械厂,南京,2008-03-01,2011-07-08,08:00,17:30,,,当天已有记录,2011-07-08 18:02:07\r\n"
           "王小明,青松机械厂,南京,2008-03-01,2011-07-32,08:00,17:30,,,日期不对,2011-07-21 18:02:07\r\n"
           "王小明王小明王小明王小明,青松机械厂,南京,2008-03-01,2011-07-22,08:00,17:30,,,名字太长,2011-07-22 "
           "18:02:07\r\n"
           "王小明,青松机械厂,南京,2008-03-01,2011-07-23,08:00,17:30,,,好😀再🎉见,2011-07-23 18:02:07\r\n"
           "王小明,青松机械厂,南京,2008-03-01,2011-07-24,08:00,17:30,,,多一列,2011-07-24 18:02:07,,,,\r\n";
    ImportDialog importing(store);
    importing.loadFile(QString::fromStdString(csv));
    save(importing, folder, "import.png");

    // Overwrites the same file with a single row and no header.
    std::ofstream(csv, std::ios::binary)
        << "文中,青松,南京,2008-03-01,2011-07-20,08:00,17:30,,,x,2011-07-20 18:02:07\r\n";
    ImportDialog unclear(store);
    unclear.loadFile(QString::fromStdString(csv));
    save(unclear, folder, "import-unclear.png");

    // A large file, caught while it is read.
    {
        // The inner block closes the stream, so all 40,000 rows are written out before the dialog
        // reads them.
        std::ofstream large(csv, std::ios::binary);
        for (int n = 0; n < 40000; ++n)
            large << "王小明,青松机械厂,南京,2008-03-01,2011-07-20,08:00,17:30,,,检修二号车床,2011-07-20 18:02:07\r\n";
    }
    ImportDialog reading(store);
    reading.show();
    // A zero timer fires only when events are processed, and after show() that first happens
    // inside loadFile. If a progress dialog is a child by then, it is captured mid-read; otherwise
    // nothing is saved.
    QTimer::singleShot(0, [&] {
        if (auto* progress = reading.findChild<QProgressDialog*>()) save(*progress, folder, "import-progress.png");
    });
    reading.loadFile(QString::fromStdString(csv));
    return 0;
}

// Renders the 工时统计 window (each tab) to PNG files and writes its printed
// report as a PDF, for a person to look at. A month of sample records: day
// shifts, overtime, a night shift, a day of two records, an unreadable day;
// and October 2025 with its holidays and leave in the month view.
//
//   reports_render <folder>
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "calendar/core/CalendarBook.h"
#include "reports/HoursWindow.h"
#include "reports/LeaveSettingsDialog.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

namespace {

// Fills the shared store with March 2026 records for the first tabs and the charts, and October
// 2025 records for the month view. It then writes leave and a hand mark into the calendar book.
void writeSampleMonth(qs::RecordStore& store) {
    using qs::FieldValue;
    qs::CreateRecordFile(store, qs::WorkLogFilePath(), qs::WorkLogFields(), qs::kWorkLogAlias);
    qs::OpenWorkLogFile(store);
    // Each text is converted through Gbk before it is stored, as every record text is.
    auto text = [](const char* s) { return FieldValue::OfText(qs::Gbk(s)); };
    std::vector<qs::FieldValues> records;
    auto add = [&](int day, const char* in, const char* out, const char* otStart, const char* otEnd,
                   const char* notes) {
        records.push_back({text("李明"), text("青松软件有限公司"), text("杭州市西湖区文三路 100 号"),
                           FieldValue::OfDateTime(qs::MakeDateTime(2009, 3, 2)),
                           FieldValue::OfDateTime(qs::MakeDateTime(2026, 3, day)), text(in), text(out), text(otStart),
                           text(otEnd), text(notes), FieldValue::OfDateTime(qs::MakeDateTime(2026, 3, day, 21, 0))});
    };
    // The branch order decides conflicts. A Sunday is skipped before any other rule, the specific
    // days 11, 18 and 20 come next, and a Saturday that is also a multiple of 3 gets the Saturday
    // shift, not overtime.
    for (int day = 1; day <= 31; ++day) {
        const int weekday = qs::DayOfWeek(qs::MakeDateTime(2026, 3, day));
        // Here weekday 1 is Sunday and weekday 7 is Saturday.
        if (weekday == 1) continue; // Sundays off
        // The night shift runs from 22:00 to 6:00, past midnight.
        if (day == 11)
            add(day, "22:00", "6:00", "", "", "夜班");
        else if (day == 18)
            add(day, "8点多", "17:30", "", "", "忘记打卡");
        else if (day == 20) {
            add(day, "8:00", "12:00", "", "", "上午在厂里");
            add(day, "13:30", "18:00", "", "", "下午外出安装");
        } else if (weekday == 7)
            add(day, "上午9点", "下午3点", "", "", "周六值班");
        else if (day % 3 == 0)
            add(day, "8:30", "17:30", "18:30", "21:00", "赶工");
        else
            add(day, "08:30", "17:30", "", "", "");
    }
    // October 2025, around 国庆 and 中秋: a holiday worked, a rest day of the
    // break, the makeup Saturday and a long workday.
    const auto october = [&](int day, const char* in, const char* out, const char* otStart, const char* otEnd) {
        records.push_back({text("李明"), text("青松软件有限公司"), text("杭州市西湖区文三路 100 号"),
                           FieldValue::OfDateTime(qs::MakeDateTime(2009, 3, 2)),
                           FieldValue::OfDateTime(qs::MakeDateTime(2025, 10, day)), text(in), text(out), text(otStart),
                           text(otEnd), text(""), FieldValue::OfDateTime(qs::MakeDateTime(2025, 10, day, 21, 0))});
    };
    october(1, "9:00", "13:00", "", "");
    october(4, "9:00", "12:00", "", "");
    // Days divisible by 4 (16, 20, 24 and 28) get 18:30–22:30, which is 4 h of overtime on top of
    // the day.
    for (int day : {9, 10, 13, 14, 16, 17, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31})
        october(day, "8:30", "17:30", day % 4 == 0 ? "18:30" : "", day % 4 == 0 ? "22:30" : "");
    october(11, "9:00", "17:00", "", "");
    // The 15th has a clock-in text that cannot be read.
    october(15, "8点多", "17:00", "", "");
    store.AddRecords(records);

    // The marks are written only if the book opens. The records are already stored either way.
    qs::calendar::CalendarBook book;
    if (book.Open()) {
        // 150 minutes is 2.5 hours of leave in lieu on the 17th, a day that also has a record.
        book.SetLeave({qs::calendar::MakeDate(2025, 10, 17), qs::calendar::LeaveKind::InLieu, 150, ""});
        book.SetLeave({qs::calendar::MakeDate(2025, 10, 24), qs::calendar::LeaveKind::Annual, 0, ""});
        // The 25th is a Saturday hand-marked as a makeup workday with no record on it.
        book.SetHandKind(qs::calendar::MakeDate(2025, 10, 25), qs::calendar::DayKind::MakeupWorkday);
    }
}

// Pending events are processed before the grab so that the latest tab or range is painted. The PNG
// path is printed for the person running the program.
void save(QWidget* window, const QString& folder, const char* name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromUtf8(name) + ".png");
    window->grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
}

} // namespace

// Usage: one argument, the folder that receives the PNG files and hours.pdf. Any other argument
// count exits with status 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reports_render <folder>\n");
        return 2;
    }
    // The last argument 0 keeps a platform already set in the environment. It must be set before
    // QApplication is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::UseDefaultGuiFont();
    qs::ui::SetDelayScale(0.0);
    // Every message box is answered Ok at once, so nothing waits for a person.
    qs::ui::SetMessageBoxHandler([](const qs::ui::MessageBoxRequest&) { return qs::ui::Answer::Ok; });
    // The program directory is a temporary folder that QTemporaryDir deletes when main returns, so
    // only the images and the PDF stay behind.
    QTemporaryDir directory;
    qs::SetProgramDirectory(directory.path().toStdString());
    writeSampleMonth(qs::RecordStore::Shared());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // The window opens on March 2026, the month of the first sample records.
    qs::reports::HoursWindow window(nullptr, qs::MakeDateTime(2026, 3, 15));
    window.show();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("分页框"));
    // The names match the tab order 0–3: days, weeks, chart, month.
    const char* names[] = {"hours-days", "hours-weeks", "hours-chart", "hours-month"};
    for (int tab = 0; tab < 4; ++tab) {
        tabs->setCurrentIndex(tab);
        save(&window, folder, names[tab]);
    }
    // The chart of two months across month ends, and of a year by weeks.
    const struct {
        QDate first, last;
        const char* name;
    } ranges[] = {{QDate(2026, 2, 15), QDate(2026, 4, 15), "hours-chart-60-days"},
                  {QDate(2026, 1, 1), QDate(2026, 12, 31), "hours-chart-year"}};
    // Each range is applied through the date boxes and the count button, just as a person would do
    // it.
    for (const auto& range : ranges) {
        window.findChild<QDateEdit*>(QStringLiteral("起始日期框"))->setDate(range.first);
        window.findChild<QDateEdit*>(QStringLiteral("结束日期框"))->setDate(range.last);
        window.findChild<QAbstractButton*>(QStringLiteral("统计按钮"))->click();
        save(&window, folder, range.name);
    }
    // October 2025 in the month view and the chart, with leave marked.
    window.ShowMonth(qs::MakeDateTime(2025, 10, 1));
    tabs->setCurrentIndex(3);
    save(&window, folder, "hours-month-october");
    tabs->setCurrentIndex(2);
    save(&window, folder, "hours-chart-october");
    // The range is set back to March before the PDF, so the printed report covers the March
    // records.
    window.findChild<QDateEdit*>(QStringLiteral("起始日期框"))->setDate(QDate(2026, 3, 1));
    window.findChild<QDateEdit*>(QStringLiteral("结束日期框"))->setDate(QDate(2026, 3, 31));
    window.findChild<QAbstractButton*>(QStringLiteral("统计按钮"))->click();
    qs::reports::LeaveSettingsDialog leaveSettings(&window, {});
    leaveSettings.show();
    save(&leaveSettings, folder, "hours-leave-settings");
    const QString pdf = QDir(folder).filePath(QStringLiteral("hours.pdf"));
    // ExportPdf's return value is not checked; the path is printed either way.
    window.ExportPdf(pdf);
    std::printf("%s\n", pdf.toLocal8Bit().constData());
    // The store is closed before the temporary directory is removed at the end of main.
    qs::RecordStore::Shared().Close();
    return 0;
}

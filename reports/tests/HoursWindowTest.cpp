// The 工时统计 window as a person uses it, offscreen: a real work-log file in a
// temporary program directory, the window's own controls, scripted message
// boxes, and the PDF read back by poppler's pdftotext.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QPrintDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <optional>

#include "calendar/core/CalendarBook.h"
#include "reports/HoursChart.h"
#include "reports/HoursPrint.h"
#include "reports/HoursRuleDialog.h"
#include "reports/HoursSettings.h"
#include "reports/HoursWindow.h"
#include "reports/LeaveSettingsDialog.h"
#include "reports/core/HoursFormat.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qs::reports {
namespace {

using ui::Answer;

struct Day {
    DateTime date;
    const char* clockIn;
    const char* clockOut;
    const char* overtimeStart;
    const char* overtimeEnd;
    const char* notes;
};

FieldValues valuesOf(const Day& day) {
    const auto t = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
    return {t("王五"),
            t("青松机械厂"),
            t("松林路1号"),
            FieldValue::OfDateTime(MakeDateTime(2020, 1, 6)),
            FieldValue::OfDateTime(day.date),
            t(day.clockIn),
            t(day.clockOut),
            t(day.overtimeStart),
            t(day.overtimeEnd),
            t(day.notes),
            FieldValue::OfDateTime(MakeDateTime(2026, 3, 31, 18, 0))};
}

class HoursWindowTest : public ::testing::Test {
protected:
    HoursWindowTest() {
        EXPECT_TRUE(CreateRecordFile(store(), WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
        std::vector<FieldValues> records;
        for (const Day& day : days) records.push_back(valuesOf(day));
        EXPECT_TRUE(OpenWorkLogFile(store()));
        EXPECT_TRUE(store().AddRecords(records));
        EXPECT_TRUE(store().GoTo(2));
    }
    ~HoursWindowTest() override { store().Close(); }

    static RecordStore& store() { return RecordStore::Shared(); }

    template <typename T = QWidget>
    T* control(HoursWindow& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList column(HoursWindow& window, const char* table, int column) {
        auto* t = control<QTableWidget>(window, table);
        QStringList cells;
        for (int r = 0; r < t->rowCount(); ++r) cells << t->item(r, column)->text();
        return cells;
    }
    void click(HoursWindow& window, const char* button) {
        QTest::mouseClick(control<QAbstractButton>(window, button), Qt::LeftButton);
    }

    ui::testing::TemporaryProgramDirectory directory;
    ui::testing::ScriptedMessageBoxes boxes;
    const std::vector<Day> days = {
        {MakeDateTime(2026, 2, 27), "8:00", "17:00", "", "", "二月"},
        {MakeDateTime(2026, 3, 2), "8:00", "17:00", "", "", ""},
        {MakeDateTime(2026, 3, 3), "22:00", "6:00", "", "", "夜班"},
        {MakeDateTime(2026, 3, 4), "8点多", "17:00", "", "", ""},
        {MakeDateTime(2026, 3, 5), "8:30", "17:30", "18:00", "20:00", ""},
        {MakeDateTime(2026, 4, 1), "8:00", "12:00", "", "", "四月"},
    };
};

// The chart as drawn, from its series: for a day to a year, a bar and a
// unique label for every date or week, the unreadable day as a marked bar
// and weekends shaded.
TEST_F(HoursWindowTest, TheChartHasABarAndALabelForEveryDateOrWeek) {
    WorkLog log;
    ASSERT_TRUE(ReadWorkLog(store(), log));
    const struct {
        DateTime first, last;
        int bars;
        bool shaded;
    } cases[] = {
        {MakeDateTime(2026, 3, 4), MakeDateTime(2026, 3, 4), 1, false}, // a Wednesday
        {MakeDateTime(2026, 3, 1), MakeDateTime(2026, 3, 31), 31, true},
        {MakeDateTime(2026, 2, 15), MakeDateTime(2026, 4, 15), 60, true},
        {MakeDateTime(2026, 2, 1), MakeDateTime(2026, 4, 3), 62, true},
        {MakeDateTime(2026, 1, 1), MakeDateTime(2026, 12, 31), 53, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bars);
        const HoursReport report = ComputeHours(log.records, c.first, c.last, {});
        std::unique_ptr<QChart> chart(MakeHoursChart(report, c.first, c.last, {}));
        QStackedBarSeries* bars = HoursBars(chart.get());
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->count(), 5);
        EXPECT_EQ(bars->barSets().at(0)->label(), "正常工时");
        EXPECT_EQ(bars->barSets().at(1)->label(), "加班150%");
        EXPECT_EQ(bars->barSets().at(4)->label(), "无法识别");
        auto* axis = qobject_cast<QBarCategoryAxis*>(bars->attachedAxes().at(0));
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->count(), c.bars);
        const QStringList labels = axis->categories();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), c.bars);
        for (QBarSet* set : bars->barSets()) EXPECT_EQ(set->count(), c.bars);
        double unreadable = 0, plain = 0, all = 0;
        for (int i = 0; i < c.bars; ++i) {
            unreadable += bars->barSets().at(4)->at(i);
            plain += bars->barSets().at(0)->at(i);
            for (int set = 0; set < 4; ++set) all += bars->barSets().at(set)->at(i);
        }
        EXPECT_EQ(unreadable, 8.0); // 4 March, one standard day, hatched
        // Workdays only: a standard day each is plain, the rest at 150%; 27
        // February and 1 April come in with the wider ranges.
        EXPECT_EQ(plain, c.bars == 1 ? 0.0 : c.bars == 31 ? 24.0 : 36.0);
        EXPECT_EQ(all, c.bars == 1 ? 0.0 : c.bars == 31 ? 28.0 : 41.0);
        const QList<QAreaSeries*> shades = KindShades(chart.get());
        EXPECT_EQ(!shades.isEmpty(), c.shaded);
        if (c.bars == 31) { // the weekends of March 2026: Sunday 1 March first, the top of the chart high
            ASSERT_EQ(shades.size(), 1);
            EXPECT_EQ(shades.at(0)->name(), "周末");
            const QList<QPointF> outline = shades.at(0)->upperSeries()->points();
            ASSERT_EQ(outline.size(), 4 * 9);
            EXPECT_EQ(outline.at(1), QPointF(-0.5, bars->attachedAxes().at(1)->property("max").toDouble()));
            EXPECT_EQ(outline.at(2).x(), 0.5);
            EXPECT_EQ(outline.at(4).x(), 5.5); // Saturday 7 March
        }
        if (c.bars == 60) { // 春节 2026 falls in February
            QStringList kinds;
            for (QAreaSeries* area : shades) kinds << area->name();
            EXPECT_EQ(kinds, (QStringList{"周末", "法定节假日", "节假日休息", "调休上班"}));
        }
    }
}

TEST_F(HoursWindowTest, OpensOnTheShownMonthAndSwitchesMonthsAndRanges) {
    HoursWindow window(nullptr, MakeDateTime(2026, 3, 17));
    window.show();
    EXPECT_EQ(window.windowTitle(), "工时统计");
    EXPECT_EQ(control<QDateEdit>(window, "起始日期框")->date(), QDate(2026, 3, 1));
    EXPECT_EQ(control<QDateEdit>(window, "结束日期框")->date(), QDate(2026, 3, 31));
    EXPECT_EQ(column(window, "日表", 0), (QStringList{"2026年3月2日", "2026年3月3日", "2026年3月4日", "2026年3月5日"}));
    EXPECT_EQ(column(window, "日表", kDayClockOut), (QStringList{"17:00", "次日06:00", "17:00", "17:30"}));
    EXPECT_EQ(column(window, "日表", kDayWork), (QStringList{"9.00", "8.00", "无法识别", "9.00"}));
    EXPECT_EQ(column(window, "周表", 0), (QStringList{"2026年第10周", "合计"}));
    EXPECT_EQ(
        control<QLabel>(window, "合计标签")->text(),
        "出勤3天，工作26.00小时，加班4.00小时，与标准差+4.00小时，平均上班12:50，平均下班21:30；1天无法识别，未计入\n"
        "加班按倍率：150% 4.00小时，300% 0.00小时");
    EXPECT_TRUE(
        control<QLabel>(window, "标题标签")->text().startsWith("王五　青松机械厂　2026年3月1日至2026年3月31日"));
    auto* bars = HoursBars(window.chartView()->chart());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets().at(0)->count(), 31);
    EXPECT_EQ(bars->barSets().at(0)->at(1), 8.0); // 2 March: a standard day plain,
    EXPECT_EQ(bars->barSets().at(1)->at(1), 1.0); // and an hour past it at 150%

    click(window, "上月按钮");
    EXPECT_EQ(control<QDateEdit>(window, "月份框")->date(), QDate(2026, 2, 1));
    EXPECT_EQ(control<QDateEdit>(window, "结束日期框")->date(), QDate(2026, 2, 28));
    EXPECT_EQ(column(window, "日表", kDayNotes), QStringList{"二月"});
    EXPECT_EQ(HoursBars(window.chartView()->chart())->barSets().at(0)->count(), 28);

    click(window, "下月按钮");
    click(window, "下月按钮");
    EXPECT_EQ(column(window, "日表", kDayNotes), QStringList{"四月"});

    click(window, "下月按钮"); // May: nothing recorded
    EXPECT_EQ(control<QTableWidget>(window, "日表")->rowCount(), 0);
    EXPECT_EQ(control<QLabel>(window, "合计标签")->text(), "这段时间没有记录。");

    // A free range across two months.
    control<QDateEdit>(window, "起始日期框")->setDate(QDate(2026, 2, 27));
    control<QDateEdit>(window, "结束日期框")->setDate(QDate(2026, 3, 3));
    click(window, "统计按钮");
    EXPECT_EQ(column(window, "日表", 0), (QStringList{"2026年2月27日", "2026年3月2日", "2026年3月3日"}));
    EXPECT_EQ(column(window, "周表", 0), (QStringList{"2026年第9周", "2026年第10周", "合计"}));
    EXPECT_EQ(HoursBars(window.chartView()->chart())->barSets().at(0)->count(), 5);

    // A range that ends before it starts is refused and leaves the tables.
    control<QDateEdit>(window, "起始日期框")->setDate(QDate(2026, 3, 10));
    boxes.answerNext(Answer::Ok);
    click(window, "统计按钮");
    EXPECT_EQ(boxes.last().text, "开始日期不能晚于结束日期。");
    EXPECT_EQ(control<QTableWidget>(window, "日表")->rowCount(), 3);

    // Reading every record left the shared cursor where it was.
    EXPECT_EQ(store().RecordNumber(), 2);
}

TEST_F(HoursWindowTest, TheBreakAndStandardDayAreRememberedBesideTheRecordFiles) {
    {
        HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
        control<QSpinBox>(window, "休息框")->setValue(30);
        control<QDoubleSpinBox>(window, "标准工时框")->setValue(7.5);
        EXPECT_EQ(column(window, "日表", kDayWork), (QStringList{"8.50", "7.50", "无法识别", "8.50"}));
        EXPECT_EQ(column(window, "日表", kDayDifference), (QStringList{"+1.00", "0.00", "", "+3.00"}));
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(directory.filePath("hours.ini"))));
    EXPECT_EQ(LoadHoursRule(), (HoursRule{30, 450}));
    HoursWindow again(nullptr, MakeDateTime(2026, 3, 1));
    EXPECT_EQ(control<QSpinBox>(again, "休息框")->value(), 30);
    EXPECT_EQ(control<QDoubleSpinBox>(again, "标准工时框")->value(), 7.5);
}

// The first opening asks for the standard day and the lunch break, with
// 8 hours and 60 minutes offered, and the answer is kept in hours.ini; 以后再说
// opens the window on the defaults and asks again next time; once given,
// the question is not asked again. A saving of the other settings first
// does not count as an answer.
TEST_F(HoursWindowTest, TheFirstOpeningAsksForTheStandardDayAndTheBreak) {
    ASSERT_TRUE(SaveReminderMinute(18 * 60));
    struct Opening {
        const char* button; // the dialog's answer; none when no dialog is expected
        double standardHours;
        int breakMinutes;
        HoursRule shown; // what the window then counts with
    };
    const Opening openings[] = {
        {"取消按钮", 7, 30, {0, 480}},
        {"确定按钮", 7.5, 45, {45, 450}},
        {nullptr, 0, 0, {45, 450}},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.button ? opening.button : "not asked");
        bool asked = false;
        std::optional<HoursRule> shown;
        const auto closeWindow = [&] {
            QTimer::singleShot(0, [&] {
                HoursWindow* window = HoursWindow::Current();
                ASSERT_NE(window, nullptr);
                shown = HoursRule{control<QSpinBox>(*window, "休息框")->value(),
                                  static_cast<int>(control<QDoubleSpinBox>(*window, "标准工时框")->value() * 60)};
                window->reject();
            });
        };
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<HoursRuleDialog*>(QApplication::activeModalWidget());
            if (!dialog) return closeWindow(); // the window came up at once
            asked = true;
            EXPECT_EQ(dialog->windowTitle(), "工时设置");
            auto* standard = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("标准工时框"));
            auto* lunch = dialog->findChild<QSpinBox*>(QStringLiteral("午休框"));
            EXPECT_EQ(standard->value(), 8.0);
            EXPECT_EQ(lunch->value(), 60);
            standard->setValue(opening.standardHours);
            lunch->setValue(opening.breakMinutes);
            closeWindow();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromUtf8(opening.button)), Qt::LeftButton);
        });
        HoursWindow::Run(nullptr, MakeDateTime(2026, 3, 1));
        EXPECT_EQ(asked, opening.button != nullptr);
        EXPECT_EQ(shown, opening.shown);
    }
    EXPECT_EQ(LoadHoursRule(), (HoursRule{45, 450}));
    EXPECT_EQ(LoadReminderMinute(), 18 * 60);
}

TEST_F(HoursWindowTest, ANonsenseSettingsFileGivesDefaultsAndIsRewrittenOnTheNextChange) {
    const QString path = HoursSettingsPath();
    static constexpr char kGarbage[] = "\x00\xff\xfe garbage [[[ =";
    const struct {
        QByteArray contents;
        HoursRule rule;
    } cases[] = {
        {"[hours]\nbreakMinutes=abc\nstandardMinutes=-5\n", {}},
        {"[hours]\nbreakMinutes=45\nstandardMinutes=100000\n", {45, 480}},
        {QByteArray(kGarbage, sizeof kGarbage - 1), {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        EXPECT_EQ(LoadHoursRule(), c.rule) << c.contents.toStdString();
    }
    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    EXPECT_EQ(control<QSpinBox>(window, "休息框")->value(), 0);
    control<QSpinBox>(window, "休息框")->setValue(15);
    EXPECT_EQ(LoadHoursRule(), (HoursRule{15, 480}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("garbage"));
}

// hours.ini as a person may edit it, read as the command line reads it
// (cli/tests/CommandLineTest.cpp holds the same files).
TEST_F(HoursWindowTest, AHandEditedSettingsFileIsReadAsTheCommandLineReadsIt) {
    const struct {
        QByteArray text;
        HoursRule rule;
    } cases[] = {
        {"[hours]\nbreakMinutes=30\nstandardMinutes=450\n", {30, 450}},
        {"[hours]\nstandardMinutes=\"420\"\n", {0, 420}},
        {"[hours]\nbreakMinutes = 30 # half an hour\nstandardMinutes = 420 ; seven hours\n", {30, 420}},
        {"\xEF\xBB\xBF; edited by hand\r\n[hours]\r\nbreakMinutes=45\r\nstandardMinutes=420\r\n", {45, 420}},
        {"[hours]\nbreakMinutes=4.5\nstandardMinutes=420x\n", {0, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        {
            QFile settings(HoursSettingsPath());
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(c.text);
        }
        EXPECT_EQ(LoadHoursRule(), c.rule);
        HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
        EXPECT_EQ(control<QSpinBox>(window, "休息框")->value(), c.rule.breakMinutes);
        EXPECT_EQ(control<QDoubleSpinBox>(window, "标准工时框")->value(), c.rule.standardMinutes / 60.0);
    }
}

// Each saving replaces the file whole; one of the same size with the same
// time must still be read for what it now holds, not for what it held.
TEST(HoursSettings, ASavingOfTheSameSizeAtTheSameMomentIsReadBack) {
    ui::testing::TemporaryProgramDirectory directory;
    const std::string path = QFile::encodeName(HoursSettingsPath()).toStdString();
    ASSERT_TRUE(SaveHoursRule({45, 500}));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(LoadHoursRule(), (HoursRule{45, 500}));
    ASSERT_TRUE(SaveHoursRule({30, 480}));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(LoadHoursRule(), (HoursRule{30, 480}));
    ASSERT_TRUE(SaveReminderMinute(17 * 60));
    EXPECT_EQ(LoadHoursRule(), (HoursRule{30, 480}));
}

QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(20000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(HoursWindowTest, WritesTheMonthAsAPdfWithSelectableChineseText) {
    // Record 6 is damaged: the window says so, and the totals carry on.
    store().Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(WorkLogFilePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET payload = x'00' WHERE id = 6", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(OpenWorkLogFile(store()));

    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    EXPECT_TRUE(control<QLabel>(window, "合计标签")->text().endsWith("另有 1 条记录已损坏，无法读取（第 6 条）。"));
    const QString path = QString::fromStdString(directory.filePath("三月.pdf"));
    boxes.answerNext(Answer::Ok);
    ASSERT_TRUE(window.ExportPdf(path));
    EXPECT_EQ(boxes.last().text, "已导出到 " + path);
    EXPECT_FALSE(QFile::exists(path + ".part"));

    const QString text = pdfText(path);
    for (const char* expected :
         {"工时统计", "王五", "青松机械厂", "2026年3月3日", "次日06:00", "8点多", "无法识别", "2026年第10周", "合计",
          "另有 1 条记录已损坏", "工时图表", "按类别汇总", "员工签字：", "主管签字：", "日期："})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Every date of the month with its weekday and kind, those without records too.
    for (const char* row :
         {R"(2026年3月1日\s+周日\s+周末)", R"(2026年3月3日\s+周二\s+工作日\s+1\s+22:00)",
          R"(2026年3月31日\s+周二\s+工作日)", R"(工作日\s+22\s+3\s+26\.00)", R"(周末\s+9\s+0\s+0\.00)"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << text.toStdString();
    // Page numbers on every page, the last one saying how many.
    const QRegularExpression pageNumber(QStringLiteral("第\\s*(\\d+)\\s*页\\s*共\\s*(\\d+)\\s*页"));
    QStringList numbers;
    for (const auto& match : pageNumber.globalMatch(text)) numbers << match.captured(1) + "/" + match.captured(2);
    ASSERT_FALSE(numbers.isEmpty());
    const QString pages = numbers.last().section('/', 1);
    EXPECT_EQ(numbers.size(), pages.toInt());
    EXPECT_EQ(numbers.last(), pages + "/" + pages);
    EXPECT_EQ(numbers.first(), "1/" + pages);

    // A path that cannot be written is reported and leaves nothing behind.
    const QString bad = QString::fromStdString(directory.filePath("no-such-folder/x.pdf"));
    boxes.answerNext(Answer::Ok);
    EXPECT_FALSE(window.ExportPdf(bad));
    EXPECT_EQ(boxes.last().text, "无法写入文件 " + bad);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
}

// 每周汇总 at 1024×768: the date range of every week shows whole; the kinds
// take what is left.
TEST_F(HoursWindowTest, TheWeeksDateRangesShowWholeAt1024By768) {
    for (int day : {1, 2, 3, 4, 8, 9, 10, 11, 12, 17, 24, 31})
        ASSERT_TRUE(store().AddRecord(valuesOf({MakeDateTime(2026, 10, day), "8:00", "17:00", "19:00", "21:00", ""})));
    HoursWindow window(nullptr, MakeDateTime(2026, 10, 1));
    window.show();
    window.resize(1024, 768);
    auto* pages = control<QTabWidget>(window, "分页框");
    pages->setCurrentWidget(control(window, "每周页"));
    auto* weeks = control<QTableWidget>(window, "周表");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ASSERT_GT(weeks->rowCount(), 4);
    for (int row = 0; row < weeks->rowCount(); ++row) {
        const QString dates = weeks->item(row, 1)->text();
        QFont font = weeks->item(row, 1)->font();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(dates), weeks->columnWidth(1)) << dates.toStdString();
        EXPECT_EQ(weeks->item(row, 2)->toolTip(), weeks->item(row, 2)->text()); // the kinds, whole
    }
}

// 打印… to a file: the file is the owner's alone from the start, and a file
// already there (answered yes to overwrite) is replaced whole.
TEST_F(HoursWindowTest, PrintingToAFileWritesItOwnerOnlyAndWhole) {
    const QString path = QString::fromStdString(directory.filePath("打印.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'x'));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files);

    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    bool printed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->count() - 1); // 打印到文件 (PDF)
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(fileName, nullptr);
        fileName->setText(path);
        QTimer::singleShot(0, [&] { // the file is there: overwrite it
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            question->button(QMessageBox::Yes)->click();
        });
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        printed = true;
    });
    window.printMenu()->actions().at(1)->trigger(); // 打印…
    ASSERT_TRUE(printed);
    EXPECT_TRUE(boxes.boxes().empty());

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_FALSE(bytes.contains(QByteArray(100, 'x'))) << "nothing of the old file is left";
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("工时统计")));
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), before) << "no new file left beside it";
}

// A clock-out that did not say its half of the day shows how it was read,
// in the day table and in the PDF a manager signs.
TEST_F(HoursWindowTest, AnEndReadAsTheEveningSaysSoInTheTableAndThePdf) {
    ASSERT_TRUE(store().AddRecord(valuesOf({MakeDateTime(2026, 3, 7), "晚上6点", "10点", "", "", "盘点"})));
    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    const int row = static_cast<int>(column(window, "日表", 0).indexOf("2026年3月7日"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(column(window, "日表", kDayClockOut)[row], "22:00");
    EXPECT_EQ(column(window, "日表", kDayWork)[row], "4.00");
    EXPECT_EQ(column(window, "日表", kDayFlags)[row], "下班 10点 按 22:00 计");
    EXPECT_EQ(column(window, "日表", kDayNotes)[row], "盘点");

    const QString path = QString::fromStdString(directory.filePath("三月.pdf"));
    boxes.answerNext(Answer::Ok);
    ASSERT_TRUE(window.ExportPdf(path));
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("下班\\s*10点\\s*按\\s*22:00\\s*计"))))
        << text.toStdString();
}

// 每日明细 carries the columns of every other face of the report: the
// weekday and kind (a kind marked by hand with its mark and note), the
// hours at each rate, the leave (dates of leave without records listed
// too) and the day's flags apart from its notes.
TEST_F(HoursWindowTest, TheTableOfDaysHasTheKindTheRatesTheLeaveAndTheFlags) {
    ASSERT_TRUE(store().AddRecord(valuesOf({MakeDateTime(2026, 3, 7), "9:00", "13:00", "", "", "盘点"})));
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2026, 3, 2), DayKind::Holiday));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 9), calendar::LeaveKind::InLieu, 0, ""}));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 10), calendar::LeaveKind::Annual, 0, ""}));
    }
    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    auto* table = control<QTableWidget>(window, "日表");
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c) headers << table->horizontalHeaderItem(c)->text();
    QStringList columns;
    for (const std::string& title : DayColumns()) columns << QString::fromStdString(title);
    EXPECT_EQ(headers, columns);

    const auto row = [&](const char* date) {
        const int r = static_cast<int>(column(window, "日表", kDayDate).indexOf(QString::fromUtf8(date)));
        EXPECT_GE(r, 0) << date;
        QStringList cells;
        for (int c : {kDayWeekday, kDayKind, kDayDifference, kDayRate150, kDayRate200, kDayRate300, kDayLeave,
                      kDayFlags, kDayNotes})
            cells << (r >= 0 ? table->item(r, c)->text() : QString());
        return cells;
    };
    // 周 类别 与标准差 150% 200% 300% 请假 提示 工作备注
    EXPECT_EQ(row("2026年3月2日"), (QStringList{"周一", "法定节假日*", "", "0.00", "0.00", "9.00", "", "", ""}));
    EXPECT_EQ(row("2026年3月4日"), (QStringList{"周三", "工作日", "", "无法识别", "无法识别", "无法识别", "",
                                                "上班时间无法识别：“8点多”", ""}));
    EXPECT_EQ(row("2026年3月5日"), (QStringList{"周四", "工作日", "+3.00", "3.00", "0.00", "0.00", "", "", ""}));
    EXPECT_EQ(row("2026年3月7日"), (QStringList{"周六", "周末", "", "0.00", "4.00", "0.00", "", "", "盘点"}));
    EXPECT_EQ(row("2026年3月9日"), (QStringList{"周一", "工作日", "", "", "", "", "调休 全天",
                                                "2026年3月9日调休 8.0 小时，调休后余额 -4.0 小时，超出余额", ""}));
    EXPECT_EQ(row("2026年3月10日"), (QStringList{"周二", "工作日", "", "", "", "", "年假 全天", "", ""}));
    const int marked = static_cast<int>(column(window, "日表", kDayDate).indexOf("2026年3月2日"));
    EXPECT_EQ(table->item(marked, kDayKind)->toolTip(), QString::fromStdString(HandMarkNote()));
    EXPECT_EQ(table->horizontalHeaderItem(kDayKind)->toolTip(), QString::fromStdString(HandMarkNote()));
    EXPECT_TRUE(control<QLabel>(window, "调休余额标签")->text().endsWith("调休超出（1 处，见每日明细的提示）"));
}

// The pixels of every page of a PDF drawn by poppler's pdftoppm that are
// the red of a day that cannot be read (#c81e1e, and its anti-aliased edges).
int redPixels(const QString& path) {
    const QString prefix = path + QStringLiteral(".page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, prefix});
    EXPECT_TRUE(pdftoppm.waitForFinished(20000));
    EXPECT_EQ(pdftoppm.exitCode(), 0);
    const QFileInfo info(path);
    const QStringList pages =
        QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".page*.png")}, QDir::Files);
    EXPECT_FALSE(pages.isEmpty());
    int red = 0;
    for (const QString& page : pages) {
        const QImage image = QImage(info.absolutePath() + '/' + page).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
            }
    }
    return red;
}

// The printed days in red are the days whose hours cannot be read: a
// readable day whose notes say 无法识别 is printed as any other.
TEST(HoursPrint, PrintsInRedTheDaysThatCannotBeReadAndOnlyThem) {
    ui::testing::TemporaryProgramDirectory directory;
    const DateTime monday = MakeDateTime(2026, 3, 2);
    std::vector<WorkDay> records = {
        MakeWorkDay(1, CivilDateOf(monday), {"8:00", "16:00", "", ""}, "无法识别"),
        MakeWorkDay(2, CivilDateOf(monday + 1), {"8:00", "16:00", "", ""}, ""),
    };
    const auto print = [&](const char* name) {
        PrintedHours printed;
        printed.name = QStringLiteral("王五");
        printed.company = QStringLiteral("青松机械厂");
        printed.records = &records;
        printed.report = ComputeHours(records, monday, monday + 6, {});
        const QString path = QString::fromStdString(directory.filePath(name));
        EXPECT_TRUE(WriteHoursPdf(printed, path));
        return path;
    };
    const QString readable = print("readable.pdf");
    EXPECT_TRUE(pdfText(readable).contains(QRegularExpression(QStringLiteral("2026年3月2日.*8\\.00.*无法识别"))));
    EXPECT_EQ(redPixels(readable), 0);

    records.push_back(MakeWorkDay(3, CivilDateOf(monday + 2), {"8点多", "16:00", "", ""}, ""));
    EXPECT_GT(redPixels(print("unreadable.pdf")), 0);
}

TEST_F(HoursWindowTest, EscAndTheCloseButtonCloseTheWindow) {
    for (const bool byEsc : {true, false}) {
        HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (byEsc)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            click(window, "关闭按钮");
        EXPECT_FALSE(window.isVisible()) << (byEsc ? "Esc" : "关闭");
    }
}

// 调休 and leave under the totals: a Saturday's work earns 9 hours, a 调休
// day marked in the calendar book spends a standard day, 年假 counts against
// the allowance; the settings dialog makes rest-day work paid.
TEST_F(HoursWindowTest, TheBalanceOfTimeOffInLieuAndTheYearsAnnualLeave) {
    ASSERT_TRUE(store().AddRecord(valuesOf({MakeDateTime(2026, 3, 7), "9:00", "18:00", "", "", "周六加班"})));
    ASSERT_TRUE(SaveReminderMinute(18 * 60));
    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    auto* label = control<QLabel>(window, "调休余额标签");
    EXPECT_EQ(label->text(), "调休余额 9.0 小时　2026 年年假已休 0 天，共 5 天");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CalendarBookPath()))) << "reading never makes the book";

    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 9), calendar::LeaveKind::InLieu, 0, ""}));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 10), calendar::LeaveKind::Annual, 0, ""}));
    }
    window.reloadCalendar();
    EXPECT_EQ(label->text(), "调休余额 1.0 小时　2026 年年假已休 1 天，共 5 天");
    // February's balance: the Saturday and the 调休 come later; 年假 is the whole year's.
    click(window, "上月按钮");
    EXPECT_EQ(label->text(), "调休余额 0.0 小时　2026 年年假已休 1 天，共 5 天");
    click(window, "下月按钮");

    // 调休与年假…: rest-day work paid, 10 days of 年假 a year.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LeaveSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "调休与年假");
        dialog->findChild<QCheckBox*>(QStringLiteral("发加班费框"))->setChecked(true);
        dialog->findChild<QSpinBox*>(QStringLiteral("年假天数框"))->setValue(10);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("确定按钮")), Qt::LeftButton);
        answered = true;
    });
    click(window, "调休设置按钮");
    EXPECT_TRUE(answered);
    // With nothing earned, the 调休 of 9 March takes the balance below zero: said beside it.
    EXPECT_EQ(label->text(), "调休余额 -8.0 小时　2026 年年假已休 1 天，共 10 天　调休超出（1 处，见每日明细的提示）");
    EXPECT_EQ(label->toolTip(), "2026年3月9日调休 8.0 小时，调休后余额 -8.0 小时，超出余额");
    EXPECT_EQ(LoadLeaveRule(), (LeaveRule{true, 10}));
    // The other settings stay as they were; the leave settings stay through theirs.
    EXPECT_EQ(LoadReminderMinute(), 18 * 60);
    control<QSpinBox>(window, "休息框")->setValue(30);
    EXPECT_EQ(LoadLeaveRule(), (LeaveRule{true, 10}));
    EXPECT_EQ(LoadHoursRule(), (HoursRule{30, 480}));
    HoursWindow again(nullptr, MakeDateTime(2026, 3, 1));
    EXPECT_TRUE(control<QLabel>(again, "调休余额标签")
                    ->text()
                    .startsWith("调休余额 -8.0 小时　2026 年年假已休 1 天，共 10 天　调休超出"));

    // A book that cannot be read is said, not passed over.
    QFile book(QString::fromStdString(CalendarBookPath()));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly | QIODevice::Truncate));
    book.write("not a record file");
    book.close();
    window.reloadCalendar();
    EXPECT_EQ(label->text(), "日历文件打不开（错误 -22），调休、请假和手工标记的日期未计入");
}

} // namespace
} // namespace qs::reports

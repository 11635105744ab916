// The export and import dialogs as a person uses them: real widgets on a
// real work-log file, message boxes answered from a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <signal.h>
#include <sys/resource.h>
#include <sched.h>
#include <sys/mount.h>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvImport.h"
#include "exchange/core/CsvLayout.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "store/Gbk.h"
#include "reports/HoursSettings.h"
#include "exchange/core/XlsxExport.h"
#include "ui/testing/Contrast.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qs::exchange::testing {
namespace {

using ui::Answer;

// Looks up a child widget by type and object name, and records a non-fatal failure when none
// matches. The null pointer is still returned and callers dereference it at once, so the names
// used here must be the ones the dialogs give their widgets.
template <typename T>
T* Find(QWidget& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Changes only the work date and name from Day's defaults, so the fixture's records differ by date
// and can be told apart by name.
Day OnDate(const std::string& workDate, const std::string& name) {
    Day day;
    day.workDate = workDate;
    day.name = name;
    return day;
}

// Each test gets a fresh work log in its own scratch folder holding three records: two in May 2010
// and one on 2010-06-01. An export of the month of 2010-05-24 therefore finds 2 records, and an
// export of everything finds 3.
class DialogsTest : public ::testing::Test {
protected:
    DialogsTest() {
        OpenNewWorkLog(store, folder);
        std::vector<FieldValues> records;
        for (const Day& day :
             {OnDate("2010-05-24", "五月一"), OnDate("2010-05-31", "五月二"), OnDate("2010-06-01", "六月一")}) {
            const WorkLogValues values = Values(day);
            // Copies each record's values into the FieldValues form the store takes, so that all
            // three go in through one AddRecords call.
            records.emplace_back(values.begin(), values.end());
        }
        // EXPECT rather than ASSERT, because a fatal assertion in a constructor only returns from
        // the constructor and does not stop the test.
        EXPECT_TRUE(store.AddRecords(records));
    }

    // Exports with the dialog as it stands and answers the box that follows.
    void exportWith(ExportDialog& dialog, const QString& path) {
        Find<QLineEdit>(dialog, "文件名编辑框")->setText(path);
        // The answer is queued before the click because the box appears during the click. Tests
        // that expect more boxes than this one queue their extra answers before calling this.
        boxes.answerNext(Answer::Ok);
        QTest::mouseClick(Find<QPushButton>(dialog, "导出按钮"), Qt::LeftButton);
    }

    int rowsIn(const std::string& csv) {
        // Counts the rows by running the importer's own preview over the written file, read as
        // UTF-8 with default options, so a count here also shows the export reads back through
        // import.
        return static_cast<int>(PreviewImport(FileText(csv), Encoding::Utf8, {}).rows.size());
    }

    QString summary(ImportDialog& dialog) { return Find<QLabel>(dialog, "摘要标签")->text(); }
    bool canImport(ImportDialog& dialog) { return Find<QPushButton>(dialog, "导入按钮")->isEnabled(); }

    // Declared before the store, so the store is destroyed first and its file is gone before the
    // folder holding it.
    ScratchFolder folder;
    RecordStore store;
    // Message boxes shown during the test go to this script: answerNext queues answers that are
    // taken in order, and last, count and boxes tell what was shown.
    ui::testing::ScriptedMessageBoxes boxes;
};

TEST_F(DialogsTest, ExportWritesTheMonthOfTheShownRecordOrEverything) {
    ExportDialog dialog(store, MakeDateTime(2010, 5, 24));
    dialog.show();
    // Index 1 is CSV: the suggested name then follows the month of the shown date, 2010-05.
    Find<QComboBox>(dialog, "格式框")->setCurrentIndex(1);
    EXPECT_TRUE(Find<QLineEdit>(dialog, "文件名编辑框")->text().endsWith(QStringLiteral("工作记录-2010-05.csv")));
    const QString month = QString::fromStdString(folder.path("month.csv"));
    exportWith(dialog, month);
    EXPECT_EQ(boxes.last().text, QStringLiteral("已导出 2 条记录到“%1”。").arg(month));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rowsIn(month.toStdString()), 2);
    // 3 even though only 2 were written: the bar counts records looked at, not records exported.
    EXPECT_EQ(Find<QProgressBar>(dialog, "进度条")->value(), 3) << "every record of the file was looked at";

    ExportDialog all(store, MakeDateTime(2010, 5, 24));
    QCheckBox* everything = Find<QCheckBox>(all, "全部选择框");
    // Choosing everything disables the start date and changes the suggested name from the month to
    // 全部. The format stays at index 0, the workbook.
    everything->click();
    EXPECT_FALSE(Find<QDateEdit>(all, "起始日期框")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(all, "文件名编辑框")->text().endsWith(QStringLiteral("工作记录-全部.xlsx")));
    for (int format : {0, 1, 2}) {
        Find<QComboBox>(all, "格式框")->setCurrentIndex(format);
        const QString name = Find<QLineEdit>(all, "文件名编辑框")->text();
        // Keeps only the suggested file name and puts it in the scratch folder, so the three
        // formats are written side by side.
        const QString path = QString::fromStdString(folder.folder()) + "/" + name.section('/', -1);
        exportWith(all, path);
        EXPECT_EQ(boxes.last().text, QStringLiteral("已导出 3 条记录到“%1”。").arg(path));
        EXPECT_TRUE(QFile::exists(path));
    }
    // The CSV here is the one written by format index 1 in the loop above.
    EXPECT_EQ(rowsIn(folder.path("工作记录-全部.csv")), 3);
}

TEST_F(DialogsTest, WorkbookTotalsCountWithTheBreakOfTheHoursWindow) {
    ui::testing::TemporaryProgramDirectory directory;
    // The temporary program directory keeps this saved rule from outlasting the test. The check
    // below shows its first figure as an hour's break taken from each day: 3 × (9.5 − 1) = 25.5.
    ASSERT_TRUE(reports::SaveHoursRule({60, 480}));
    ExportDialog dialog(store, MakeDateTime(2010, 5, 24));
    Find<QCheckBox>(dialog, "全部选择框")->click();
    const QString path = QString::fromStdString(folder.path("hours.xlsx"));
    exportWith(dialog, path);
    Readout book = ReadWith("xlsx", path.toStdString());
    const std::string sheet = kHoursSheet;
    bool found = false;
    // Scans the first 19 rows of the totals sheet for the 合计 row; its column 5 holds the total
    // hours.
    for (int row = 1; row < 20; ++row) {
        const std::string at = sheet + "/" + std::to_string(row) + "/";
        if (book[at + "1"] != "[\"str\", " + Json("合计") + "]") continue;
        found = true;
        EXPECT_EQ(book[at + "5"], "[\"float\", 25.5]") << "three days of 9.5 hours less an hour's break";
    }
    EXPECT_TRUE(found);
}

TEST_F(DialogsTest, ExportThatCannotBeWrittenSaysWhyAndStaysOpen) {
    ExportDialog dialog(store, MakeDateTime(2010, 5, 24));
    dialog.show();
    exportWith(dialog, QString::fromStdString(folder.path("missing/log.xlsx")));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导出失败：无法在目标文件夹中写入")));
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("文件夹不存在")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Find<QPushButton>(dialog, "导出按钮")->isEnabled());

    // January 2011 holds no record, so the export stops before any file is made.
    ExportDialog empty(store, MakeDateTime(2011, 1, 1));
    exportWith(empty, QString::fromStdString(folder.path("none.xlsx")));
    EXPECT_EQ(boxes.last().text, QStringLiteral("所选日期范围内没有记录，没有导出。"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path("none.xlsx"))));
}

// A typed name is treated as the file dialog treats a chosen one: a file
// that exists is replaced only when the user says so, and the name's
// extension always names the format written.
TEST_F(DialogsTest, ExportAsksBeforeReplacingAndGivesTheNameTheFormatsExtension) {
    const QString csv = QString::fromStdString(folder.path("all.csv"));
    const QString xlsx = QString::fromStdString(folder.path("all.xlsx"));
    WriteFile(csv.toStdString(), "旧文件");
    ExportDialog dialog(store, MakeDateTime(2010, 5, 24));
    dialog.show();
    Find<QCheckBox>(dialog, "全部选择框")->click();
    QComboBox* format = Find<QComboBox>(dialog, "格式框");
    QLineEdit* name = Find<QLineEdit>(dialog, "文件名编辑框");
    QPushButton* exportButton = Find<QPushButton>(dialog, "导出按钮");
    const QString replace = QStringLiteral("“%1”已经存在。\n要替换它吗？");
    const QString renamed =
        QStringLiteral("文件名的扩展名与所选格式“Excel 工作簿（*.xlsx）”不符，已改为“%1”。\n要导出到这个文件吗？");

    // CSV onto an existing file: asked, and kept when the user says no.
    format->setCurrentIndex(1);
    // The format matches the .csv name, so the only question is whether to replace the file.
    // Cancel leaves the old file and the dialog as they were.
    name->setText(csv);
    boxes.answerNext(Answer::Cancel);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, replace.arg(csv));
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(FileText(csv.toStdString()), "旧文件");
    EXPECT_TRUE(dialog.isVisible());

    // A workbook typed as all.csv becomes all.xlsx, and the user is told
    // before anything is written; no says no, yes writes the workbook.
    format->setCurrentIndex(0);
    // With the workbook format, the .csv name is rewritten to .xlsx in the edit box before the
    // user is asked, and Cancel writes nothing.
    name->setText(csv);
    boxes.answerNext(Answer::Cancel);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, renamed.arg(xlsx));
    EXPECT_EQ(name->text(), xlsx);
    EXPECT_FALSE(QFile::exists(xlsx));
    // The name is typed as .csv again. The first Ok accepts the rename and the second answers the
    // success box; no replace question comes, because all.xlsx does not exist yet.
    name->setText(csv);
    boxes.answerNext(Answer::Ok);
    boxes.answerNext(Answer::Ok);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, QStringLiteral("已导出 3 条记录到“%1”。").arg(xlsx));
    EXPECT_EQ(FileText(csv.toStdString()), "旧文件");
    // Four rows: the title row plus the three records.
    EXPECT_EQ(ReadWith("xlsx", xlsx.toStdString())[std::string(kRecordsSheet) + "/rows"], "4");

    // Both at once: the new name is asked about, then the file it names.
    ExportDialog again(store, MakeDateTime(2010, 5, 24));
    Find<QCheckBox>(again, "全部选择框")->click();
    Find<QLineEdit>(again, "文件名编辑框")->setText(csv);
    // all.xlsx now exists, so one click brings three boxes in order: rename, replace and success.
    const int before = boxes.count();
    boxes.answerNext(Answer::Ok);
    boxes.answerNext(Answer::Ok);
    boxes.answerNext(Answer::Ok);
    QTest::mouseClick(Find<QPushButton>(again, "导出按钮"), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), before + 3);
    EXPECT_EQ(boxes.boxes()[before].text, renamed.arg(xlsx));
    EXPECT_EQ(boxes.boxes()[before + 1].text, replace.arg(xlsx));
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

// The eleven field titles in CSV order with CRLF line ends; the import tests build their files
// from this header and Row.
const std::string kHeader =
    "姓名,公司名称,公司地址,入厂时间,上班日期,上班时间,下班时间,加班开始,加班结束,工作备注,时间\r\n";
std::string Row(const std::string& name, const std::string& workDate) {
    // Every field is fixed except the name (column 1) and the work date (column 5), the two
    // columns the import problems below point at.
    return name + ",青松,南京,2008-03-01," + workDate + ",08:00,17:30,,,备注,2010-05-24 18:02:07\r\n";
}

TEST_F(DialogsTest, ImportShowsTheRowsAndLetsTheUserSkipOrAddDaysThatHaveARecord) {
    const std::string csv = folder.path("in.csv");
    // 乙 falls on 2010-05-24, which the fixture already holds; that is the one row skipped.
    WriteFile(csv, kHeader + Row("甲", "2010-07-01") + Row("乙", "2010-05-24") + Row("丙", "2010-07-02"));
    ImportDialog dialog(store);
    dialog.loadFile(QString::fromStdString(csv));
    EXPECT_EQ(Find<QComboBox>(dialog, "编码框")->currentText(), "UTF-8");
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), 3);
    // Column 1 of the preview holds each row's status; model row 1 is the second data row, 乙.
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->index(1, 1).data().toString(),
              QStringLiteral("跳过（当天已有记录）"));
    EXPECT_EQ(summary(dialog), QStringLiteral("共 3 行，将添加 2 条记录，跳过 1 行（当天已有记录）。"));
    EXPECT_TRUE(canImport(dialog));
    EXPECT_EQ(dialog.recordsToAdd().size(), 2u);

    // Clicking the skip box turns skipping off, so the day that already has a record gets a second
    // one.
    Find<QCheckBox>(dialog, "跳过选择框")->click();
    EXPECT_EQ(summary(dialog), QStringLiteral("共 3 行，将添加 3 条记录（其中 1 行的上班日期已有记录）。"));
    EXPECT_EQ(dialog.recordsToAdd().size(), 3u);
}

// The file's name can only be chosen, not typed: the dialog opens with the
// keyboard on 选择文件…, not in the box that shows the name.
TEST_F(DialogsTest, ImportOpensWithTheKeyboardOnChoosingTheFile) {
    ImportDialog dialog(store);
    dialog.show();
    dialog.activateWindow();
    // QApplication::focusWidget reports focus only in the active window, so the check waits until
    // the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(Find<QLineEdit>(dialog, "文件名编辑框")->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>(dialog, "选择文件按钮"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

TEST_F(DialogsTest, ImportOfAFileWithProblemsListsThemAndCannotGoOn) {
    const std::string csv = folder.path("bad.csv");
    WriteFile(csv,
              kHeader + Row("甲", "2010-07-01") + Row("乙", "2010-07-32") + Row(std::string(30, 'x'), "2010-07-03"));
    ImportDialog dialog(store);
    dialog.loadFile(QString::fromStdString(csv));
    const QString problems = Find<QPlainTextEdit>(dialog, "问题列表")->toPlainText();
    EXPECT_TRUE(problems.contains(QStringLiteral("错误：第 3 行，第 5 列（上班日期）：“2010-07-32”不是日期")))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("注意：第 4 行，第 1 列（姓名）：长 30 字节")))
        << problems.toStdString();
    EXPECT_EQ(summary(dialog), QStringLiteral("1 行有错误，不能导入：请按下面列出的问题改正文件后重新选择。"));
    EXPECT_FALSE(canImport(dialog));

    // An empty file, and bytes that include a NUL, are each refused as a whole file. Each reload
    // also clears the previous file's preview to 0 rows.
    for (const auto& [bytes, says] : {std::pair<std::string, const char*>{"", "文件是空的"},
                                      {std::string("\x01\x02\0\x03", 4), "不是 CSV 文本文件"}}) {
        WriteFile(csv, bytes);
        dialog.loadFile(QString::fromStdString(csv));
        EXPECT_TRUE(summary(dialog).contains(QString::fromUtf8(says))) << summary(dialog).toStdString();
        EXPECT_FALSE(canImport(dialog));
        EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), 0);
    }
}

// The rows in error and the rows skipped stand out, and their text stays
// readable on their background under a light and a dark theme alike.
TEST_F(DialogsTest, ImportPreviewsMarkedRowsAreReadableUnderLightAndDarkThemes) {
    const std::string csv = folder.path("marked.csv");
    WriteFile(csv, kHeader + Row("甲", "2010-07-01") + Row("乙", "2010-07-32") + Row("丙", "2010-05-24"));
    const QPalette before = QApplication::palette();
    for (const auto& [theme, palette] :
         {std::pair{"light", ui::testing::LightThemePalette()}, std::pair{"dark", ui::testing::DarkThemePalette()}}) {
        // The palette is set for the whole application, so it is put back after the loop.
        QApplication::setPalette(palette);
        ImportDialog dialog(store);
        dialog.show();
        dialog.loadFile(QString::fromStdString(csv));
        auto* preview = Find<QTableView>(dialog, "预览表");
        // Clears the selection and current cell so that contrast is measured against the row's own
        // background, not a highlight.
        preview->clearSelection();
        preview->setCurrentIndex({});
        ASSERT_EQ(preview->model()->index(1, 1).data().toString(), QStringLiteral("有错误"));
        ASSERT_EQ(preview->model()->index(2, 1).data().toString(), QStringLiteral("跳过（当天已有记录）"));
        for (int row = 0; row < 3; ++row)
            EXPECT_GE(ui::testing::CellContrast(preview, row, 1), 4.5) << theme << " row " << row;
        // The marked rows are marked: their background is not the plain rows'.
        EXPECT_NE(preview->model()->index(1, 1).data(Qt::BackgroundRole), QVariant()) << theme;
        EXPECT_NE(preview->model()->index(2, 1).data(Qt::BackgroundRole),
                  preview->model()->index(1, 1).data(Qt::BackgroundRole))
            << theme;
    }
    // Restores the palette so later tests do not run under the dark theme.
    QApplication::setPalette(before);
}

TEST_F(DialogsTest, ImportOfAFileOfUnclearEncodingWaitsForTheUsersChoice) {
    const std::string csv = folder.path("unclear.csv");
    WriteFile(csv, Row("文中", "2010-07-01")); // its UTF-8 reads as GBK too
    ASSERT_EQ(GuessEncoding(FileText(csv)), EncodingGuess::Unclear);
    ImportDialog dialog(store);
    dialog.loadFile(QString::fromStdString(csv));
    QComboBox* encoding = Find<QComboBox>(dialog, "编码框");
    // -1 means no encoding is chosen; import stays disabled until the user picks one.
    EXPECT_EQ(encoding->currentIndex(), -1);
    EXPECT_TRUE(Find<QLabel>(dialog, "编码提示标签")->text().startsWith(QStringLiteral("无法确定这个文件的编码")));
    EXPECT_EQ(summary(dialog), QStringLiteral("请先选择文件的编码。"));
    EXPECT_FALSE(canImport(dialog));
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), 1) << "shown as UTF-8 meanwhile";

    encoding->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself.
    emit encoding->activated(0);
    EXPECT_TRUE(canImport(dialog));
    // Index 0 shows the UTF-8 bytes as 文中; the record to add holds the name as the bytes Gbk gives
    // for 文中.
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->index(0, 2).data().toString(), QStringLiteral("文中"));
    ASSERT_EQ(dialog.recordsToAdd().size(), 1u);
    EXPECT_EQ((*dialog.recordsToAdd()[0][0]).text, Gbk("文中"));
}

// A large file is read with a progress bar whose 取消 gives it up; the
// dialog then holds nothing of it, and choosing it again reads it whole.
TEST_F(DialogsTest, ImportOfALargeFileShowsProgressAndCanBeGivenUp) {
    const std::string csv = folder.path("large.csv");
    std::string text = kHeader;
    int rows = 0;
    // Adds rows until the text passes 3 MiB, counting them for the check after the second load.
    for (; text.size() < (3u << 20); ++rows) text += Row("甲", "2010-07-01");
    WriteFile(csv, text);
    ImportDialog dialog(store);
    dialog.show();
    bool seen = false;
    // A zero-delay timer fires only once an event loop runs. Here that happens inside loadFile
    // while it reads, so the callback finds the progress box open and clicks its 取消.
    QTimer::singleShot(0, [&] {
        auto* progress = dialog.findChild<QProgressDialog*>(QStringLiteral("读取进度框"));
        ASSERT_NE(progress, nullptr);
        seen = progress->isVisible();
        EXPECT_EQ(progress->labelText(), QStringLiteral("正在读取文件……"));
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    dialog.loadFile(QString::fromStdString(csv));
    EXPECT_TRUE(seen);
    EXPECT_EQ(summary(dialog), QStringLiteral("已取消读取文件"));
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), 0);
    EXPECT_FALSE(canImport(dialog));
    EXPECT_FALSE(Find<QComboBox>(dialog, "编码框")->isEnabled());
    // The progress box is destroyed after cancelling, not just hidden.
    EXPECT_EQ(dialog.findChild<QProgressDialog*>(), nullptr);

    // No timer is pending this time, so the same file is read to the end.
    dialog.loadFile(QString::fromStdString(csv));
    EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), rows);
    EXPECT_TRUE(canImport(dialog));
}

// Puts a small, empty disk over `folder` for this test program alone (in a
// mount namespace of its own); false where the system does not allow it.
bool MountSmallDisk(const std::string& folder, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    // Each step runs only if the one before succeeded. Making the mounts recursively private keeps
    // the tmpfs from propagating to the parent namespace, and unshare fails without the privilege
    // to make a mount namespace, so the function returns false.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A commit that fails because the disk is full, or because the user's files
// may not grow any more (ulimit -f), is told as an error with that cause, not
// as a hardware fault, and the dialog stays open with its preview.
TEST_F(DialogsTest, ImportThatCannotBeWrittenSaysWhyAndKeepsThePreview) {
    const std::string disk = folder.path("disk");
    std::filesystem::create_directory(disk);
    const bool mounted = MountSmallDisk(disk, 256 * 1024);
    // The destructor detaches the small disk when the test's scope ends, including when an ASSERT
    // returns early.
    struct Unmount {
        std::string folder;
        bool mounted;
        ~Unmount() {
            if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
        }
    } unmount{disk, mounted};
    const std::string csv = folder.path("many.csv");
    std::string text = kHeader;
    // One row for each of 1000 consecutive days from 2012-01-01, so none is skipped and the
    // preview shows 1000 rows.
    for (int day = 0; day < 1000; ++day) text += Row("甲", IsoText(MakeDateTime(2012, 1, 1) + day));
    WriteFile(csv, text);

    const struct {
        const char* what;
        const char* file;
        bool limitFileSize;
    } cases[] = {{"a full disk", "disk/MRK.edb", false}, {"a file-size limit", "limited.edb", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The full-disk case needs the tmpfs; without it only the file-size case runs.
        if (!c.limitFileSize && !mounted) {
            std::cout << "no mount namespace of its own to mount a small disk in: the full disk is left out\n";
            continue;
        }
        RecordStore full;
        // disk/MRK.edb lies on the 256 KiB tmpfs, while limited.edb lies in the ordinary scratch
        // folder.
        OpenNewWorkLog(full, folder, c.file);
        ImportDialog dialog(full);
        dialog.show();
        int before = 0;
        // Counts the calls to the hook set here; the check after the click expects exactly one, so
        // a commit was attempted once.
        dialog.setBeforeCommit([&] { ++before; });
        dialog.loadFile(QString::fromStdString(csv));
        ASSERT_TRUE(canImport(dialog));
        boxes.answerNext(Answer::Ok);
        // The limit holds for the commit alone: the file may not grow at all.
        const auto previous = ::signal(SIGXFSZ, SIG_IGN);
        rlimit unlimited{};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        if (c.limitFileSize) {
            // The limit is the file's present size, so the file may not grow by a byte. The hard
            // limit is kept, so the call needs no privilege.
            const rlimit limited{static_cast<rlim_t>(std::filesystem::file_size(folder.path(c.file))),
                                 unlimited.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        // The limit and the signal are restored right after the click, before any check can return
        // early with them still in force.
        QTest::mouseClick(Find<QPushButton>(dialog, "导入按钮"), Qt::LeftButton);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        ::signal(SIGXFSZ, previous);
        EXPECT_EQ(before, 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("导入失败，没有添加任何记录：-14磁盘空间不够"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.imported(), 0u);
        EXPECT_EQ(Find<QTableView>(dialog, "预览表")->model()->rowCount(), 1000);
        EXPECT_TRUE(canImport(dialog));
        // Nothing reached the store: the failed commit added none of the 1000 rows.
        EXPECT_EQ(full.RecordCount(), 0);
        // Closed within the loop, before the next case opens its own file and before the disk
        // under it is detached at the end of the test.
        full.Close();
    }
}

} // namespace
} // namespace qs::exchange::testing

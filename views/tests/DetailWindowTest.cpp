// The detail window driven as a person uses it, opened from the list.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "store/Vocabulary.h"
#include "ui/GbkText.h"
#include "ui/testing/NoticeCheck.h"
#include "ui/testing/TabChain.h"
#include "views/tests/ViewsFixture.h"
#include "views/tests/WorkLogFiles.h"

namespace qs::testing {
namespace {

using ui::Answer;

// The names of the four navigation buttons, in the order navigation() reports them: first,
// previous, next, last.
const char* const kNavigation[] = {"到最前", "上一条按钮", "下一条按钮", "到最后"};

// Callers pass the sample date, 23 + n May 2010, and the four-digit number, so record 3 gives
// 2010年5月26日 with 0003.
QString titleOf(const QString& date, const QString& number) {
    return QStringLiteral("[在 ") + date + QStringLiteral(" 的工作内容]  序号：") + number +
           QStringLiteral("  青松记事簿 V1.1");
}

// Which of 到最前, 上一条, 下一条, 到最后 can be used, as "1111".
QString navigation(DetailWindow& window) {
    QString enabled;
    // One character per button, in kNavigation order, '1' when enabled; on the first of five
    // records the first two are off, giving "0011".
    for (const char* name : kNavigation) enabled += control(&window, name)->isEnabled() ? '1' : '0';
    return enabled;
}

// The title is read from the label 透明标签1 inside the window, not from the window frame.
QString title(DetailWindow& window) { return shownText(&window, "透明标签1"); }

// The action is looked up by its full caption, including the "&N" mnemonic mark.
QAction* newRecordItem(DetailWindow& window) { return window.menuItem(QStringLiteral("加入新记录(&N)")); }

class DetailWindowTest : public ViewsTest {
protected:
    // Moves the store's current record to the given one before reading, so the cursor has changed
    // afterwards; the name is stored as GBK and decoded here.
    QString storedName(int record) {
        store().GoTo(record);
        return ui::FromGbk(store().ReadField(worklog::kName).text);
    }
};

TEST_F(DetailWindowTest, OpensOnTheChosenRowWithTheGroupsAtTheEndsOff) {
    // Rows are zero-based and records one-based: row 0 is record 1 with first and previous off,
    // row 2 the middle with all on, row 4 the last with next and last off.
    struct Case {
        int row;
        QString navigation;
    } cases[] = {{0, "0011"}, {2, "1111"}, {4, "1100"}};
    openListOn(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int record = c.row + 1;
        EXPECT_TRUE(withDetailWindowOnRow(c.row, [&](DetailWindow& window) {
            // While it is open, the detail window is the application's active modal widget, so the
            // list cannot be used meanwhile.
            EXPECT_EQ(QApplication::activeModalWidget(), &window);
            EXPECT_EQ(window.size(), QSize(612, 488));
            EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(record));
            EXPECT_EQ(shownText(&window, "公司名称编辑框"), QStringLiteral("公司%1").arg(record));
            EXPECT_EQ(shownText(&window, "工作备注编辑框"), SampleNotes(record));
            EXPECT_EQ(navigation(window), c.navigation);
            // Sample record n is dated 23 + n May 2010, so record 1 shows 24 May and number 0001.
            EXPECT_EQ(title(window),
                      titleOf(QStringLiteral("2010年5月%1日").arg(23 + record), QStringLiteral("000%1").arg(record)));
            EXPECT_TRUE(control(&window, "修改按钮")->isEnabled());
            EXPECT_EQ(shownText(&window, "删除按钮"), QStringLiteral("删除"));
            // While browsing, the add button and the number label stay hidden, and the date-joined
            // box is disabled while the year box is editable.
            EXPECT_FALSE(control(&window, "添加按钮")->isVisible());
            EXPECT_FALSE(control(&window, "序号标签")->isVisible());
            EXPECT_FALSE(control(&window, "入厂时间编辑框")->isEnabled());
            EXPECT_TRUE(control(&window, "年编辑框")->isEnabled());
        }));
    }
}

// Tab walks the boxes and buttons the way they are laid out, left to right
// and top to bottom, whatever order they are stacked in.
TEST_F(DetailWindowTest, TabFollowsTheLayout) {
    openListOn(3);
    // The list window's own tab chain goes from its two company boxes straight on to the report
    // list.
    EXPECT_EQ(ui::testing::TabChain(&listWindow(), "公司名称编辑框"),
              (QStringList{"公司名称编辑框", "公司地址编辑框", "超级列表框1"}));
    EXPECT_TRUE(withDetailWindowOnRow(1, [&](DetailWindow& window) {
        EXPECT_EQ(ui::testing::TabChain(&window, "姓名编辑框"),
                  (QStringList{"姓名编辑框", "公司名称编辑框", "入厂时间编辑框", "公司地址编辑框", "年编辑框",
                               "上班时间编辑框", "下班时间编辑框", "加班开始编辑框", "加班结束编辑框", "工作备注编辑框",
                               "到最前", "上一条按钮", "下一条按钮", "到最后", "添加按钮", "修改按钮", "删除按钮"}));
        // A single Tab from the overtime-start box must reach overtime end, checked with a real
        // key press besides the walked chain.
        QWidget* overtimeStart = control(&window, "加班开始编辑框");
        overtimeStart->setFocus(Qt::TabFocusReason);
        QTest::keyClick(overtimeStart, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control(&window, "加班结束编辑框"));
        ui::testing::ExpectTabLeavesNotesAndCtrlTabTypesATab(window, "到最前");
    }));
}

// The personal details sit in boxes with a thin sunken edge: dark along the
// top and left, light along the bottom and right; the other boxes keep the
// plain single-line border.
TEST_F(DetailWindowTest, ThePersonalDetailBoxesHaveAThinSunkenEdge) {
    openListOn(1);
    EXPECT_TRUE(withDetailWindowOnRow(0, [&](DetailWindow& window) {
        auto edge = [&](const char* name) {
            // Samples the middle pixel of the first and the last pixel row of the box as drawn.
            const QImage image = control(&window, name)->grab().toImage();
            const int w = image.width(), h = image.height();
            return std::pair{image.pixelColor(w / 2, 0), image.pixelColor(w / 2, h - 1)};
        };
        for (const char* name : {"姓名编辑框", "公司名称编辑框", "公司地址编辑框"}) {
            const auto [top, bottom] = edge(name);
            EXPECT_EQ(top, QColor(128, 128, 128)) << name;
            EXPECT_EQ(bottom, QColor(Qt::white)) << name;
        }
        const auto [top, bottom] = edge("上班时间编辑框");
        // For a plain box only the bottom is checked: it must not be the white of the sunken edge.
        EXPECT_NE(bottom, QColor(Qt::white));
    }));
}

// Long texts show from their beginning; a paste cut short says so where the
// notice covers no box or button (not 加班开始 beside 下班时间), and a
// click on it goes through.
TEST_F(DetailWindowTest, LongTextsShowTheirBeginningAndAPasteNoticeCoversNoControl) {
    OpenSampleWorkLog(2);
    const QString company = QStringLiteral("青松记事簿华南第三分公司暨珠江新城办事处");
    // Record 1 gets a long Latin name and a long company name, stored GBK-encoded, before the list
    // opens, so both are wider than their boxes.
    ASSERT_TRUE(store().GoTo(1));
    ASSERT_TRUE(store().WriteField(worklog::kName, FieldValue::OfText("Alexander Kowalski")));
    ASSERT_TRUE(store().WriteField(worklog::kCompanyName, FieldValue::OfText(ui::ToGbk(company))));
    openList();
    EXPECT_TRUE(withDetailWindowOnRow(0, [&](DetailWindow& window) {
        for (const char* name : {"姓名编辑框", "公司名称编辑框"}) {
            auto* box = control<QLineEdit>(&window, name);
            // Guards the check below: a text that fits would show from position 0 anyway and prove
            // nothing.
            ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << name;
            EXPECT_EQ(box->cursorPosition(), 0) << name;
        }
        // Each box has all its text replaced by one long insert, as a paste does; in the clock-out
        // box the text starts with a time.
        for (const char* name : {"下班时间编辑框", "姓名编辑框"}) {
            SCOPED_TRACE(name);
            auto* box = control<QLineEdit>(&window, name);
            box->setFocus();
            box->selectAll();
            box->insert(QStringLiteral("17:30 之后还在车间里加班到很晚才走"));
            ui::testing::ExpectNoticeCoversNoControl(&window);
            ui::testing::SaveShot(&window, QStringLiteral("detail-paste-") + name);
        }
    }));
}

TEST_F(DetailWindowTest, NavigationMovesTheSharedRecordAndTheTitleFollows) {
    openListOn(5);
    withDetailWindowOnRow(2, [&](DetailWindow& window) {
        struct Step {
            const char* button;
            int record;
            QString navigation;
        } steps[] = {
            {"下一条按钮", 4, "1111"}, {"到最后", 5, "1100"},     {"上一条按钮", 4, "1111"},
            {"到最前", 1, "0011"},     {"下一条按钮", 2, "1111"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.button);
            click(&window, step.button);
            EXPECT_EQ(store().RecordNumber(), step.record);
            EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(step.record));
            EXPECT_EQ(navigation(window), step.navigation);
            EXPECT_EQ(title(window), titleOf(QStringLiteral("2010年5月%1日").arg(23 + step.record),
                                             QStringLiteral("000%1").arg(step.record)));
        }
    });
}

TEST_F(DetailWindowTest, ANewRecordKeepsThePersonalDetailsAndIsAddedAtTheEnd) {
    openListOn(5);
    withDetailWindowOnRow(2, [&](DetailWindow& window) {
        // Started from record 3, name and address carry over, the year box shows 10 July 2011 (the
        // day later stored as the modification time), and the day's times and notes are empty.
        newRecordItem(window)->trigger();

        EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(3));
        EXPECT_EQ(shownText(&window, "公司地址编辑框"), QStringLiteral("地址3"));
        EXPECT_EQ(control<QDateEdit>(&window, "年编辑框")->date(), QDate(2011, 7, 10));
        for (const char* box :
             {"上班时间编辑框", "下班时间编辑框", "加班开始编辑框", "加班结束编辑框", "工作备注编辑框"})
            EXPECT_EQ(shownText(&window, box), QString()) << box;
        // During new-record entry all navigation is off, modify gives way to add, delete reads 取消
        // and the new-record item is disabled.
        EXPECT_EQ(navigation(window), "0000");
        EXPECT_FALSE(control(&window, "修改按钮")->isVisible());
        EXPECT_TRUE(control(&window, "添加按钮")->isVisible());
        EXPECT_EQ(shownText(&window, "删除按钮"), QStringLiteral("取消"));
        EXPECT_FALSE(newRecordItem(window)->isEnabled());

        control<QLineEdit>(&window, "上班时间编辑框")->setText("07:45");
        control<QPlainTextEdit>(&window, "工作备注编辑框")->setPlainText(QStringLiteral("新的一天"));
        // Answers are queued in the order the boxes come: OK to the confirmation, then OK to the
        // success notice.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "添加按钮");

        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("确定添加数据吗？"));
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("确认添加"));
        EXPECT_EQ(boxes.boxes()[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("添加成功！"));
        EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("信息"));
        EXPECT_EQ(boxes.boxes()[1].icon, ui::Icon::Information);

        // The record is appended, taking the count from 5 to 6, and becomes the store's current
        // record 6, so next and last are off.
        EXPECT_EQ(store().RecordCount(), 6);
        EXPECT_EQ(store().RecordNumber(), 6);
        EXPECT_EQ(navigation(window), "1100");
        EXPECT_EQ(shownText(&window, "删除按钮"), QStringLiteral("删除"));
        EXPECT_TRUE(control(&window, "修改按钮")->isVisible());
        EXPECT_FALSE(control(&window, "添加按钮")->isVisible());
        EXPECT_TRUE(newRecordItem(window)->isEnabled());
        EXPECT_EQ(title(window), titleOf(QStringLiteral("2011年7月10日"), "0006"));
        EXPECT_EQ(ui::FromGbk(store().ReadField(worklog::kNotes).text), QStringLiteral("新的一天"));
        // The date joined is copied from record 3, the record the entry started from.
        EXPECT_EQ(store().ReadField(worklog::kDateJoined).dateTime, SampleDateJoined(3));
        EXPECT_EQ(store().ReadField(worklog::kModified).dateTime, MakeDateTime(2011, 7, 10, 9, 5, 3));
    });

    // Closed, the detail window has the list rebuilt: the new row at the end,
    // the row that opened it chosen again.
    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003", "0004", "0005", "0006"}));
    // Column 6 of the list holds the notes.
    EXPECT_EQ(list().cellText(5, 6), QStringLiteral("新的一天"));
    // Row 2 is chosen again and the shared cursor is back on its record 3, not left on the new
    // record 6.
    EXPECT_EQ(list().selectedRow(), 2);
    EXPECT_EQ(store().RecordNumber(), 3);
}

TEST_F(DetailWindowTest, CancellingANewRecordAsksAndGoesToTheLastRecordOnOk) {
    openListOn(5);
    withDetailWindowOnRow(1, [&](DetailWindow& window) {
        newRecordItem(window)->trigger();
        control<QLineEdit>(&window, "上班时间编辑框")->setText("07:45");

        // Cancel on the question keeps the entry: the typed time and the 取消 caption stay.
        boxes.answerNext(Answer::Cancel);
        click(&window, "删除按钮");
        const ui::MessageBoxRequest& box = boxes.last();
        // The question is owned by the detail window, not by the list.
        EXPECT_TRUE(box.owned);
        EXPECT_EQ(box.owner, &window);
        EXPECT_EQ(box.text, QStringLiteral("还完成操作，要取消吗？"));
        EXPECT_EQ(box.title, QStringLiteral("取消"));
        EXPECT_EQ(box.icon, ui::Icon::Question);
        EXPECT_EQ(shownText(&window, "上班时间编辑框"), "07:45");
        EXPECT_EQ(shownText(&window, "删除按钮"), QStringLiteral("取消"));

        // OK drops the entry without storing it and shows the last record, 5, not record 2, which
        // the window opened on.
        boxes.answerNext(Answer::Ok);
        click(&window, "删除按钮");
        EXPECT_EQ(store().RecordNumber(), 5);
        EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(5));
        EXPECT_EQ(shownText(&window, "删除按钮"), QStringLiteral("删除"));
        EXPECT_EQ(navigation(window), "1100");
        EXPECT_EQ(store().RecordCount(), 5);
    });
}

TEST_F(DetailWindowTest, ModifyingStoresTheShownValuesOnOkOnly) {
    openListOn(3);
    withDetailWindowOnRow(1, [&](DetailWindow& window) {
        control<QLineEdit>(&window, "下班时间编辑框")->setText("19:00");
        // Cancel on the confirmation leaves the stored clock-out at the sample's 17:30.
        boxes.answerNext(Answer::Cancel);
        click(&window, "修改按钮");
        EXPECT_EQ(ui::FromGbk(store().ReadField(worklog::kClockOut).text), "17:30");

        // Two OKs: one for the confirmation and one for the success notice.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "修改按钮");
        EXPECT_EQ(boxes.last().text, QStringLiteral("修改成功！"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("信息"));
        EXPECT_EQ(store().RecordNumber(), 2);
        EXPECT_EQ(ui::FromGbk(store().ReadField(worklog::kClockOut).text), "19:00");
        EXPECT_EQ(shownText(&window, "下班时间编辑框"), "19:00");
    });
    // After the window closes the list is rebuilt, and column 3 shows the new clock-out.
    EXPECT_EQ(list().cellText(1, 3), "19:00");
}

// Typed a character at a time (as an input method commits), a time is never
// rewritten halfway ("十七点三十" as 17:30, then "分" after it): the record
// stores the short form of the whole text. A time that reads as none is
// saved only once the user agrees; Cancel goes back to the entry.
TEST_F(DetailWindowTest, TimesTypedACharacterAtATimeAreSavedAsTheWholeTextReads) {
    openListOn(3);
    // A snapshot of record 2 taken before any typing, compared after Cancel to show that nothing
    // was written.
    const DayRecord before = ReadBack(2);
    withDetailWindowOnRow(1, [&](DetailWindow& window) {
        // Inserts the text one character at a time into an emptied box and checks after each that
        // the box holds exactly the prefix typed so far, so no partial rewrite slips in.
        const auto typeEach = [&window](const char* name, const QString& text) {
            auto* box = control<QLineEdit>(&window, name);
            box->setFocus();
            box->selectAll();
            for (qsizetype i = 0; i < text.size(); ++i) {
                box->insert(text.at(i));
                EXPECT_EQ(box->text(), text.left(i + 1)) << name;
            }
        };
        const QString unreadable = QStringLiteral("上班时间“8点多”无法识别为时间，仍要保存吗？");
        // Two times written in words that read as times, and one, 8点多, that does not.
        typeEach("下班时间编辑框", QStringLiteral("十七点三十分"));
        typeEach("加班结束编辑框", QStringLiteral("晚上十一点半"));
        typeEach("上班时间编辑框", QStringLiteral("8点多"));
        // Cancel on the unreadable-time question stops before the modify confirmation: only one
        // box, the record unchanged and the entry as typed.
        boxes.answerNext(Answer::Cancel);
        click(&window, "修改按钮");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, unreadable);
        EXPECT_EQ(ReadBack(2), before);
        EXPECT_EQ(shownText(&window, "上班时间编辑框"), QStringLiteral("8点多"));

        // Three OKs, for the unreadable-time question, the confirmation and the success notice;
        // the count of 4 includes the earlier question.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "修改按钮");
        ASSERT_EQ(boxes.count(), 4);
        EXPECT_EQ(boxes.boxes()[1].text, unreadable);
        EXPECT_EQ(boxes.boxes()[2].text, QStringLiteral("确定修改数据吗？"));
        EXPECT_EQ(boxes.boxes()[3].text, QStringLiteral("修改成功！"));
        DayRecord stored = ReadBack(2);
        // The unreadable text is stored as typed and the readable ones in short form, e.g. 晚上十一点半
        // as 23:30, which the box then shows too.
        EXPECT_EQ(stored.clockIn, "8点多");
        EXPECT_EQ(stored.clockOut, "17:30");
        EXPECT_EQ(stored.overtimeEnd, "23:30");
        EXPECT_EQ(shownText(&window, "加班结束编辑框"), QStringLiteral("23:30"));

        // A new record the same way.
        newRecordItem(window)->trigger();
        typeEach("上班时间编辑框", QStringLiteral("8点多"));
        // 下午五点三十分 reads as 17:30, the same short form as 十七点三十分.
        typeEach("下班时间编辑框", QStringLiteral("下午五点三十分"));
        boxes.answerNext(Answer::Cancel);
        click(&window, "添加按钮");
        EXPECT_EQ(boxes.last().text, unreadable);
        // Cancel leaves the count at 3 and the window still in entry mode.
        EXPECT_EQ(store().RecordCount(), 3);
        EXPECT_TRUE(control(&window, "添加按钮")->isVisible());

        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "添加按钮");
        EXPECT_EQ(boxes.last().text, QStringLiteral("添加成功！"));
        int count = 0;
        // The new record is the fourth of four.
        stored = ReadBack(4, &count);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(stored.clockIn, "8点多");
        EXPECT_EQ(stored.clockOut, "17:30");
    });
}

TEST_F(DetailWindowTest, DeletingRecord2Of3ShowsTheOldRecord3AsTheLast) {
    openListOn(3);
    withDetailWindowOnRow(1, [&](DetailWindow& window) {
        // Two OKs: the delete question and the notice that the delete was done.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "删除按钮");

        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("你确定删除这条记录吗？"));
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("删除信息"));
        EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("数据已成功删除！"));
        EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("信息：")); // the default title
        // The done notice carries no icon.
        EXPECT_EQ(boxes.boxes()[1].icon, ui::Icon::None);

        EXPECT_EQ(store().RecordCount(), 2);
        // The cursor stays at position 2, which now holds the old record 3, dated 26 May.
        EXPECT_EQ(store().RecordNumber(), 2);
        EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(3));
        EXPECT_EQ(navigation(window), "1100");
        EXPECT_EQ(title(window), titleOf(QStringLiteral("2010年5月26日"), "0002"));
    });
    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002"}));
    EXPECT_EQ(list().cellText(1, 6), SampleNotes(3));
}

// A record whose payload fails to read is marked in the list and told in
// the detail window, and is not written over without a question.
TEST_F(DetailWindowTest, ADamagedRecordIsMarkedToldAndNotOverwrittenWithoutAQuestion) {
    OpenSampleWorkLog(3);
    // The second record by id gets a payload of 64 zero bytes, so it can no longer be read.
    AlterWorkLog("UPDATE records SET payload = zeroblob(64) WHERE id = (SELECT min(id) + 1 FROM records)");
    openList();
    // The damaged row keeps its number, 0002, with 记录已损坏 in column 1; choosing it shows 已损坏 as the
    // name above the list and no date joined.
    EXPECT_EQ(list().cellText(1, 0), "0002");
    EXPECT_EQ(list().cellText(1, 1), QStringLiteral("记录已损坏"));
    clickRow(1);
    EXPECT_EQ(shownText(&listWindow(), "姓名"), QStringLiteral("已损坏"));
    EXPECT_EQ(shownText(&listWindow(), "入厂时间"), "");

    EXPECT_TRUE(withDetailWindowOnRow(1, [&](DetailWindow& window) {
        EXPECT_EQ(shownText(&window, "提示信息"), QStringLiteral("记录已损坏"));
        EXPECT_EQ(title(window), QStringLiteral("[第0002条记录已损坏，无法读取]  序号：0002  青松记事簿 V1.1"));
        // Cancel answers the only box shown, the question titled 记录已损坏 that comes before modifying
        // a damaged record.
        boxes.answerNext(Answer::Cancel);
        click(&window, "修改按钮");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QStringLiteral("记录已损坏"));
        // Moving on to the readable record 3 clears the notice and brings back the usual title.
        click(&window, "下一条按钮");
        EXPECT_EQ(shownText(&window, "提示信息"), "");
        EXPECT_EQ(title(window), titleOf(QStringLiteral("2010年5月26日"), "0003"));
    }));
}

// A record whose removal fails is still in the file: the window says the
// delete failed and stays on it.
TEST_F(DetailWindowTest, ADeleteWhoseRecordCannotBeRemovedIsReportedAsFailed) {
    openListOn(3);
    // A trigger aborts every delete on the records table, so the removal fails in the file.
    AlterWorkLog("CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'kept'); END");
    withDetailWindowOnRow(1, [&](DetailWindow& window) {
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "删除按钮");

        ASSERT_EQ(boxes.count(), 2);
        // The failure notice is 删除失败！ followed by the decoded store text for kRecordWriteFailed,
        // with the exclamation icon.
        EXPECT_EQ(boxes.boxes()[1].text,
                  QStringLiteral("删除失败！") + ui::FromGbk(StoreError(err::kRecordWriteFailed)));
        EXPECT_EQ(boxes.boxes()[1].icon, ui::Icon::Exclamation);
        // The count stays at 3, and the window stays on record 2 and its title.
        EXPECT_EQ(store().RecordCount(), 3);
        EXPECT_EQ(shownText(&window, "姓名编辑框"), SampleName(2));
        EXPECT_EQ(title(window), titleOf(QStringLiteral("2010年5月25日"), "0002"));
    });

    // The record the user was told was not deleted stays, also through the
    // next delete of another record, which succeeds.
    AlterWorkLog("DROP TRIGGER keep");
    // With the trigger gone, row 2 (record 3) is deleted; record 2's notes in the second row show
    // that the earlier failed delete left it in place.
    withDetailWindowOnRow(2, [&](DetailWindow& window) {
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "删除按钮");
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据已成功删除！"));
    });
    EXPECT_EQ(store().RecordCount(), 2);
    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002"}));
    EXPECT_EQ(list().cellText(1, 6), SampleNotes(2));
}

TEST_F(DetailWindowTest, AfterDeletingTheOnlyRecordAModificationFailsWithMinus60) {
    openListOn(1);
    withDetailWindowOnRow(0, [&](DetailWindow& window) {
        // The only record has no previous and no next record, so all four buttons are off.
        EXPECT_EQ(navigation(window), "0000");
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "删除按钮");

        // With no record left the boxes are emptied and both date boxes show 30 December 1899,
        // which the title shows with number 0001.
        EXPECT_EQ(store().RecordCount(), 0);
        for (const char* box : {"姓名编辑框", "公司名称编辑框", "上班时间编辑框", "工作备注编辑框"})
            EXPECT_EQ(shownText(&window, box), QString()) << box;
        EXPECT_EQ(control<QDateEdit>(&window, "年编辑框")->date(), QDate(1899, 12, 30));
        EXPECT_EQ(control<QDateEdit>(&window, "入厂时间编辑框")->date(), QDate(1899, 12, 30));
        EXPECT_EQ(title(window), titleOf(QStringLiteral("1899年12月30日"), "0001"));
        EXPECT_EQ(navigation(window), "0011");

        // The two OKs are for the modify confirmation and the error box that follows it.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "修改按钮");
        // The error text joins code -60 and its message after 原因为.
        EXPECT_EQ(boxes.last().text, QStringLiteral("修改数据失败，原因为-60现行记录不存在"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
        EXPECT_EQ(store().RecordCount(), 0);
    });
    // The list rebuilt on close has no rows.
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(DetailWindowTest, ClosingDuringNewRecordEntryAsksFirstWhicheverWayItIsClosed) {
    // Seven ways to close: Esc on the window, Esc in the notes, year and clock-in boxes, the close
    // button, 图形按钮2 and the menu's close item.
    const std::function<void(DetailWindow&)> closers[] = {
        [](DetailWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](DetailWindow& window) { QTest::keyClick(control(&window, "工作备注编辑框"), Qt::Key_Escape); },
        [](DetailWindow& window) { QTest::keyClick(control(&window, "年编辑框"), Qt::Key_Escape); },
        [](DetailWindow& window) { QTest::keyClick(control(&window, "上班时间编辑框"), Qt::Key_Escape); },
        [](DetailWindow& window) { click(&window, "关闭按钮"); },
        [](DetailWindow& window) { click(&window, "图形按钮2"); },
        [](DetailWindow& window) { window.menuItem(QStringLiteral("关闭(&X)"))->trigger(); },
    };
    openListOn(3);
    int closer = 0;
    for (const auto& closeIt : closers) {
        SCOPED_TRACE(closer++);
        withDetailWindowOnRow(0, [&](DetailWindow& window) {
            newRecordItem(window)->trigger();
            control<QLineEdit>(&window, "上班时间编辑框")->setText("07:45");

            // Cancel on the question keeps the window open with the typed time.
            boxes.answerNext(Answer::Cancel);
            closeIt(window);
            EXPECT_EQ(boxes.last().text, QStringLiteral("还完成操作，要取消吗？"));
            EXPECT_EQ(boxes.last().owner, &window);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(shownText(&window, "上班时间编辑框"), "07:45");

            // A guard pointer that goes null once the window is deleted; settle() lets the
            // deferred close and deletion run.
            QPointer<DetailWindow> alive(&window);
            boxes.answerNext(Answer::Ok);
            closeIt(window);
            settle();
            EXPECT_TRUE(alive.isNull());
        });
        EXPECT_EQ(store().RecordCount(), 3); // nothing stored
        EXPECT_EQ(list().rowCount(), 3);
        // Rebuilt, with the row that opened the window chosen again.
        EXPECT_EQ(list().selectedRow(), 0);
        // The shared cursor follows the chosen row back to record 1.
        EXPECT_EQ(store().RecordNumber(), 1);
    }
    // None of the seven closes ended the program, unlike a close while the window grows.
    EXPECT_FALSE(ends.ended());
}

// Closed, the window gives the keyboard back to the list: Esc there closes
// the list without a click first.
TEST_F(DetailWindowTest, ClosingWhileBrowsingAsksNothingAndGivesTheKeyboardBackToTheList) {
    openListOn(2);
    // The list is made active first, so that its regaining the keyboard after the detail window
    // closes can be seen.
    listWindow().activateWindow();
    withDetailWindowOnRow(0, [&](DetailWindow& window) {
        QPointer<DetailWindow> alive(&window);
        QTest::keyClick(&window, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(alive.isNull());
    });
    EXPECT_EQ(boxes.count(), 0);
    settle();
    // Activation comes through window-system events, so the check waits up to 1000 ms for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &listWindow(); }, 1000));
}

TEST_F(DetailWindowTest, ClosingWhileTheWindowGrowsEndsTheProgram) {
    openListOn(3);
    clickRow(0);
    // The zero-delay timer fires once the event loop runs inside the menu action, pressing Esc on
    // the detail window while it is still growing.
    QTimer::singleShot(0, [] { QTest::keyClick(DetailWindow::Current(), Qt::Key_Escape); });
    listWindow().menuItem(QStringLiteral("查看详细"))->trigger();
    settle();
    // The program is ended once, with code 0; no detail window remains and no question is asked.
    EXPECT_EQ(ends.codes(), std::vector<int>{0});
    EXPECT_EQ(DetailWindow::Current(), nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DetailWindowTest, TheRightButtonOnTheWindowPopsUpItsMenuWhoseHotkeysAreOnlyShown) {
    openListOn(2);
    withDetailWindowOnRow(0, [&](DetailWindow& window) {
        QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(550, 250)); // bare surface
        QMenu* menu = window.popupMenu();
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        QStringList items;
        for (QAction* item : menu->actions()) items << (item->isSeparator() ? "-" : item->text());
        // Each caption shows its shortcut after a tab; the presses of Ctrl+N and Ctrl+F4 below do
        // nothing.
        EXPECT_EQ(items, (QStringList{"加入新记录(&N)\tCtrl+N", "-", "关于(&A)\tF1", "-", "关闭(&X)\tCtrl+F4"}));
        menu->close();

        // Ctrl+N starts no entry, and Ctrl+F4 then leaves the window open.
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(newRecordItem(window)->isEnabled()); // still browsing
        QTest::keyClick(&window, Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(window.isVisible());
    });
    // Neither key press raised any box.
    EXPECT_EQ(boxes.count(), 0);
}

// Only the window's own surface pops the menu up: a control under the
// pointer keeps the press, also one that ignores the right button or is
// disabled.
TEST_F(DetailWindowTest, TheRightButtonOnAControlPopsUpNothing) {
    openListOn(2);
    withDetailWindowOnRow(0, [&](DetailWindow& window) {
        // Buttons, a graphic button, a picture box and a label, each pressed at (2, 2) inside it.
        for (const char* name : {"修改按钮", "到最前", "图形按钮2", "上面图片框", "姓名标签"}) {
            SCOPED_TRACE(name);
            QWidget* target = control(&window, name);
            QTest::mouseClick(target, Qt::RightButton, {}, QPoint(2, 2));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            // Closes any menu that did appear, so that one miss does not spill into the check on
            // the next control.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
    });
}

TEST_F(DetailWindowTest, AFailedAddReportsTheStoreErrorAndKeepsTheEntry) {
    openListOn(2);
    withDetailWindowOnRow(0, [&](DetailWindow& window) {
        newRecordItem(window)->trigger();
        control<QLineEdit>(&window, "上班时间编辑框")->setText("07:45");
        store().Close(); // the work-log file is no longer current

        // OK confirms the add, and the next OK dismisses the error -67 that follows.
        boxes.answerNext(Answer::Ok);
        boxes.answerNext(Answer::Ok);
        click(&window, "添加按钮");
        EXPECT_EQ(boxes.last().text, QStringLiteral("添加数据失败，原因为-67未设置当前数据库"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("错误"));
        EXPECT_EQ(shownText(&window, "上班时间编辑框"), "07:45");
        // After the failure the typed time stays, the new-record item stays disabled and the add
        // button is hidden.
        EXPECT_FALSE(newRecordItem(window)->isEnabled());
        EXPECT_FALSE(control(&window, "添加按钮")->isVisible());

        // OK answers the question that Esc asks while the entry is still open.
        boxes.answerNext(Answer::Ok);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(list().rowCount(), 0); // no current file to list
    // Closing the detail window did not end the program.
    EXPECT_FALSE(ends.ended());
}

} // namespace
} // namespace qs::testing

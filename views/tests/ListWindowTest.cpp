// The list window driven as a person uses it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/GbkText.h"
#include "ui/testing/NoticeCheck.h"
#include "views/tests/ViewsFixture.h"
#include "views/tests/WorkLogFiles.h"

namespace qs::testing {
namespace {

using ui::Answer;

// The width from the leftmost to the rightmost dark pixel of an image.
int inkWidth(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

class ListWindowTest : public ViewsTest {
protected:
    QString header(const char* name) { return shownText(&listWindow(), name); }
    // The name in the header, whole: a long one is cut short in the label
    // and whole in its tooltip.
    QString headerName() {
        auto* label = control<QLabel>(&listWindow(), "姓名");
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
    QString currentName() { return ui::FromGbk(store().ReadField(worklog::kName).text); }
    void write(int record, const std::string& field, const QString& text) {
        ASSERT_TRUE(store().GoTo(record));
        ASSERT_TRUE(store().WriteField(field, FieldValue::OfText(ui::ToGbk(text))));
    }
};

// Long texts in the header. A name wider than its label takes the room the
// header has for it, from its caption to the next one, in a smaller font
// down to the size of the window's other texts, and is cut short with "…"
// (whole in the tooltip) only where even that does not hold it: names of
// five, six and ten characters stay apart. The company's name and address
// show from their beginning.
TEST_F(ListWindowTest, LongHeaderTextsShowTheirBeginningOnOneLine) {
    OpenSampleWorkLog(6);
    const QString company = QStringLiteral("青松记事簿华南第三分公司暨珠江新城办事处");
    const QString address =
        QStringLiteral("广东省广州市天河区珠江新城华夏路青松大厦二十八层二八零八室东侧第三个门进去左手边");
    const QString names[] = {QStringLiteral("欧阳青松明"), QStringLiteral("欧阳青松明月"),
                             QStringLiteral("欧阳青松明月清风徐来"), QStringLiteral("Alexander K"),
                             QStringLiteral("欧阳明月")};
    for (int k = 0; k < 5; ++k) write(k + 1, worklog::kName, names[k]);
    write(1, worklog::kCompanyName, company);
    write(1, worklog::kCompanyAddress, address);
    openList();
    const struct {
        int row;
        QString name;
        bool cut;
    } cases[] = {
        {0, names[0], false}, {1, names[1], false}, {2, names[2], true},
        {3, names[3], false}, {4, names[4], false}, {5, SampleName(6), false},
    };
    auto* label = control<QLabel>(&listWindow(), "姓名");
    auto* caption = control<QLabel>(&listWindow(), "姓名标签");
    const int captionEnd = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    const int nextCaption = control<QWidget>(&listWindow(), "公司名称标签")->x();
    QStringList shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        clickRow(c.row);
        shown << label->text();
        EXPECT_FALSE(label->wordWrap());
        EXPECT_EQ(label->y(), 37);
        if (label->geometry() != QRect(52, 37, 80, 24)) {
            EXPECT_GE(label->x() + (label->width() - label->fontMetrics().horizontalAdvance(label->text())) / 2,
                      captionEnd);
        }
        EXPECT_LE(label->geometry().right(), nextCaption);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_GE(label->font().pixelSize(), 12);
        if (c.cut) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(c.name.startsWith(label->text().chopped(1)));
            EXPECT_GE(label->text().size(), 6);
            EXPECT_EQ(label->toolTip(), c.name);
        } else {
            EXPECT_EQ(label->text(), c.name);
            EXPECT_TRUE(label->toolTip().isEmpty());
        }
    }
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << shown.join(' ').toStdString();
    // A name that fits keeps the label's design: its place, size and font.
    EXPECT_EQ(label->geometry(), QRect(52, 37, 80, 24));
    EXPECT_EQ(label->font().pixelSize(), 19);
    clickRow(2);
    ui::testing::SaveShot(&listWindow(), "list-long-name");
    clickRow(0);
    ui::testing::SaveShot(&listWindow(), "list-long-texts");
    for (const auto& [name, text] : {std::pair{"公司名称编辑框", company}, std::pair{"公司地址编辑框", address}}) {
        auto* box = control<QLineEdit>(&listWindow(), name);
        ASSERT_GT(box->fontMetrics().horizontalAdvance(text), box->width()) << name;
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->cursorPosition(), 0) << name;
    }
}

TEST_F(ListWindowTest, ListsEveryRecordInOrderAndHidesTheMainWindow) {
    openListOn(3);

    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(ListWindow::IsOpen());
    EXPECT_EQ(header("列表窗口标题"), QStringLiteral("列表查看 -- 青松记事簿 V1.1"));
    EXPECT_EQ(listWindow().windowTitle(), QStringLiteral("列表查看"));
    EXPECT_EQ(listWindow().size(), QSize(599, 380));

    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003"}));
    const QStringList row2{"0002",  QStringLiteral("2010年5月25日"), "08:02", "17:30", "18:00",
                           "20:00", QStringLiteral("备注2")};
    for (int column = 0; column < 7; ++column) EXPECT_EQ(list().cellText(1, column), row2[column]);

    const QAbstractItemModel& model = *list().model();
    const QStringList titles{"序号", "上班日期", "上班时间", "下班时间", "加班开始", "加班结束", "工作备注"};
    const int widths[] = {50, 100, 70, 70, 70, 70, 70};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), titles[column]);
        EXPECT_EQ(list().columnWidth(column), widths[column]);
        const auto alignment = Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(bool(alignment & Qt::AlignHCenter), column == 1) << column;
    }

    // Filled, the position is after the last record; no row is chosen yet and
    // the header shows its design texts.
    EXPECT_EQ(store().RecordNumber(), 4);
    EXPECT_EQ(list().selectedRow(), -1);
    EXPECT_EQ(header("姓名"), QStringLiteral("工作者"));
    EXPECT_EQ(header("公司名称编辑框"), QStringLiteral("公司的名称"));
}

TEST_F(ListWindowTest, ClickingARowMakesItsRecordCurrentAndShowsItsDetails) {
    openListOn(3);
    clickRow(1);

    EXPECT_EQ(store().RecordNumber(), 2);
    EXPECT_EQ(header("姓名"), QStringLiteral("工作者2"));
    EXPECT_EQ(header("公司名称编辑框"), QStringLiteral("公司2"));
    EXPECT_EQ(header("公司地址编辑框"), QStringLiteral("地址2"));
    EXPECT_EQ(header("入厂时间"), QStringLiteral("2008年3月3日"));

    // The keys move the focused row too.
    QTest::keyClick(list().viewport(), Qt::Key_Down);
    EXPECT_EQ(store().RecordNumber(), 3);
    EXPECT_EQ(header("姓名"), QStringLiteral("工作者3"));
}

// Every cell shows its whole text at the longest value it takes, never
// "2010年12月2…": a work date such as 2010年12月20日 (record 211), record
// numbers, times with seconds.
TEST_F(ListWindowTest, TheLongestValuesShowWhole) {
    openListOn(211);
    const int row = 210;
    ASSERT_EQ(list().cellText(row, 1), QStringLiteral("2010年12月20日"));
    list().setCellText(row, 2, "23:59:59");
    list().scrollToBottom();
    settle();
    const QImage shown = list().viewport()->grab().toImage();
    for (int column = 0; column < 3; ++column) {
        const QString text = list().cellText(row, column);
        const QRect cell = list().visualRect(list().model()->index(row, column));
        // The text as a whole, drawn alone in the list's font.
        QImage whole(400, cell.height(), QImage::Format_RGB32);
        whole.fill(Qt::white);
        QPainter painter(&whole);
        painter.setFont(list().font());
        painter.setPen(Qt::black);
        painter.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.end();
        // Within a pixel of antialiasing; an ellipsis takes several off.
        EXPECT_NEAR(inkWidth(shown.copy(cell)), inkWidth(whole), 1) << column << " " << text.toStdString();
    }
}

// The header's labels hold their longest realistic values whole: a
// four-character name in the large bold font, a two-digit day in December.
TEST_F(ListWindowTest, TheHeaderLabelsHoldTheirLongestValues) {
    openListOn(1);
    const struct {
        const char* label;
        QString text;
    } cases[] = {
        {"姓名", QStringLiteral("欧阳明月")},
        {"姓名", QStringLiteral("已损坏")},
        {"入厂时间", QStringLiteral("2026年12月28日")},
        {"列表窗口标题", QStringLiteral("列表查看 -- 青松记事簿 V1.1")},
    };
    for (const auto& c : cases) {
        auto* label = control<QLabel>(&listWindow(), c.label);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(c.text), label->contentsRect().width())
            << c.label << " " << c.text.toStdString();
    }
}

TEST_F(ListWindowTest, HeaderBoxesCannotBeTypedIntoSinceNothingReadsThemBack) {
    openListOn(1);
    for (const char* name : {"公司名称编辑框", "公司地址编辑框"})
        EXPECT_TRUE(control<QLineEdit>(&listWindow(), name)->isReadOnly()) << name;
}

TEST_F(ListWindowTest, DeleteSelectedAsksAndDeletesOnlyOnOk) {
    struct Case {
        Answer answer;
        QStringList notesAfter;
    } cases[] = {
        {Answer::Ok, {"备注1", "备注3", "备注4", "备注5"}},
        {Answer::Cancel, {"备注1", "备注2", "备注3", "备注4", "备注5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == Answer::Ok ? "OK" : "Cancel");
        openListOn(5);
        clickRow(1);
        boxes.answerNext(c.answer);
        listWindow().menuItem(QStringLiteral("删除所选"))->trigger();

        const ui::MessageBoxRequest& box = boxes.last();
        EXPECT_TRUE(box.owned);
        EXPECT_EQ(box.owner, &listWindow());
        EXPECT_EQ(box.text, QStringLiteral("确认删除此条数据内容吗？"));
        EXPECT_EQ(box.title, QStringLiteral("删除信息"));
        EXPECT_EQ(box.buttons, ui::Buttons::OkCancel);
        EXPECT_EQ(box.icon, ui::Icon::None);

        QStringList notes;
        for (int row = 0; row < list().rowCount(); ++row) notes << list().cellText(row, 6);
        EXPECT_EQ(notes, c.notesAfter);
        EXPECT_EQ(store().RecordCount(), c.notesAfter.size());
        if (c.answer == Answer::Ok) {
            EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003", "0004"}));
            EXPECT_EQ(list().selectedRow(), -1);
            EXPECT_EQ(header("姓名"), QStringLiteral("工作者2")); // the header keeps the last focus
        }
        delete ListWindow::Current();
        store().Close(kWorkLogAlias);
    }
}

// A delete the store refuses is told as the main window tells it; the
// record keeps its row.
TEST_F(ListWindowTest, ADeleteTheStoreRefusesIsToldAndTheRowStays) {
    openListOn(3);
    AlterWorkLog("CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'kept'); END");
    clickRow(1);
    boxes.answerNext(Answer::Ok); // the question
    boxes.answerNext(Answer::Ok); // the failure
    listWindow().menuItem(QStringLiteral("删除所选"))->trigger();

    ASSERT_EQ(boxes.count(), 2);
    const ui::MessageBoxRequest& told = boxes.boxes()[1];
    EXPECT_EQ(told.text, QStringLiteral("删除失败！") + ui::FromGbk(StoreError(-63)));
    EXPECT_EQ(told.icon, ui::Icon::Exclamation);
    EXPECT_EQ(told.buttons, ui::Buttons::Ok);
    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(store().RecordCount(), 3);
}

TEST_F(ListWindowTest, RightClickOnARowPopsUpTheMenuWithDelShownButNotWorking) {
    openListOn(3);
    rightClickAt(rowPoint(2));

    EXPECT_EQ(store().RecordNumber(), 3); // the row became the focused row first
    QMenu* menu = listWindow().popupMenu();
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    QStringList items;
    for (QAction* item : menu->actions()) items << item->text();
    EXPECT_EQ(items, (QStringList{"查看详细", "刷新", "删除所选\tDel"}));
    menu->close();

    QTest::keyClick(list().viewport(), Qt::Key_Delete);
    QTest::keyClick(&listWindow(), Qt::Key_Delete);
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ListWindowTest, ClicksOnEmptySpaceDoNothing) {
    for (int records : {3, 0}) {
        SCOPED_TRACE(records);
        openListOn(records);
        rightClickAt(emptySpacePoint());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(withDetailWindow([&] { doubleClickAt(emptySpacePoint()); }, [](DetailWindow&) {}));
        EXPECT_EQ(header("姓名"), QStringLiteral("工作者"));
        delete ListWindow::Current();
        store().Close(kWorkLogAlias);
    }
}

TEST_F(ListWindowTest, DoubleClickOnARowOpensTheDetailWindowOnIt) {
    openListOn(3);
    const QPoint row2 = rowPoint(1);
    const bool opened = withDetailWindow([&] { doubleClickAt(row2); },
                                         [](DetailWindow& detail) {
                                             EXPECT_EQ(shownText(&detail, "姓名编辑框"), QStringLiteral("工作者2"));
                                             EXPECT_EQ(QApplication::activeModalWidget(), &detail);
                                         });
    EXPECT_TRUE(opened);
}

TEST_F(ListWindowTest, RefreshShowsRecordsAddedMeanwhileAtTheEnd) {
    openListOn(2);
    clickRow(0);
    ASSERT_TRUE(store().AddRecord(SampleWorkLogRecord(3)));
    EXPECT_EQ(list().rowCount(), 2);

    listWindow().menuItem(QStringLiteral("刷新"))->trigger();
    EXPECT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(list().cellText(2, 6), QStringLiteral("备注3"));
    EXPECT_EQ(list().selectedRow(), -1);
    EXPECT_EQ(store().RecordNumber(), 4);
}

TEST_F(ListWindowTest, ClosingSlidesTheListAwayAndBringsTheMainWindowBack) {
    const std::function<void(ListWindow&)> closers[] = {
        [](ListWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](ListWindow& window) { QTest::keyClick(control(&window, "超级列表框1"), Qt::Key_Escape); },
        [](ListWindow& window) { QTest::keyClick(control(&window, "公司名称编辑框"), Qt::Key_Escape); },
        [](ListWindow& window) { click(&window, "图形按钮1"); },
    };
    for (const auto& closeIt : closers) {
        openListOn(2);
        QPointer<ListWindow> window = &listWindow();
        closeIt(*window);
        ASSERT_FALSE(window.isNull()); // destroyed when the event loop next runs
        EXPECT_LT(window->y(), -300);  // slid up and off the screen
        settle();

        EXPECT_TRUE(window.isNull());
        EXPECT_FALSE(ListWindow::IsOpen());
        EXPECT_TRUE(mainWindow.isVisible());
        EXPECT_EQ(mainWindow.windowOpacity(), 1.0);
        EXPECT_FALSE(ends.ended());
        store().Close(kWorkLogAlias);
    }
}

// Esc handled while the list still grows: the window goes, and with it the
// program.
TEST_F(ListWindowTest, ClosingWhileTheListGrowsEndsTheProgram) {
    OpenSampleWorkLog(3);
    QTimer::singleShot(0, [] { QTest::keyClick(ListWindow::Current(), Qt::Key_Escape); });
    ListWindow::Open(&mainWindow);
    settle();
    EXPECT_EQ(ends.codes(), std::vector<int>{0});
    EXPECT_FALSE(ListWindow::IsOpen());
}

// While the main window fades back in, the list that is being destroyed is
// off the screen and a key that still reaches its rows is harmless.
TEST_F(ListWindowTest, AListBeingDestroyedIsGoneWhileTheMainWindowFadesIn) {
    openListOn(3);
    clickRow(0);
    QPointer<ListWindow> window = &listWindow();
    QPointer<ui::ReportList> rows = &list();
    QTest::keyClick(window, Qt::Key_Escape);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        ASSERT_FALSE(window.isNull()); // the main window's fade runs first
        checked = true;
        EXPECT_FALSE(window->isVisible());
        QTest::keyClick(rows, Qt::Key_Down);
    });
    settle();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(ends.ended());
}

// A record that cannot be read keeps its row, with its number, the damage
// mark in place of the date and no texts; the rows around it list as usual.
TEST_F(ListWindowTest, ADamagedRecordKeepsItsRowWithoutTexts) {
    OpenSampleWorkLog(3);
    AlterWorkLog("UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 2");
    openList();

    ASSERT_EQ(rowNumbers(), (QStringList{"0001", "0002", "0003"}));
    const QStringList damaged{"0002", QStringLiteral("记录已损坏"), "", "", "", "", ""};
    for (int column = 0; column < 7; ++column) EXPECT_EQ(list().cellText(1, column), damaged[column]);
    EXPECT_EQ(list().cellText(2, 1), QStringLiteral("2010年5月26日"));
    EXPECT_EQ(list().cellText(2, 6), SampleNotes(3));
    EXPECT_FALSE(ends.ended());
}

// Every reader stops the program on a field of another kind than it shows:
// a current file that is not a work log is never listed.
TEST_F(ListWindowTest, AFileOfOtherFieldsStopsTheProgramInsteadOfListing) {
    ASSERT_TRUE(CreateRecordFile(store(), UserFilePath(), UserFields(), kUserAlias));
    ASSERT_TRUE(OpenUserFile(store()));
    ASSERT_TRUE(store().AddBlankRecord());
    boxes.answerNext(Answer::Ok);
    openList();
    EXPECT_TRUE(ends.ended());
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(ListWindowTest, WithoutACurrentFileTheListStaysEmpty) {
    OpenSampleWorkLog(3);
    store().Close();
    openList();
    EXPECT_EQ(list().rowCount(), 0);
    rightClickAt(emptySpacePoint());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(ends.ended());
}

// Beyond record 9999 a row still leads to its own record, and deleting it
// deletes exactly that record.
TEST_F(ListWindowTest, RowsBeyondRecord9999LeadToTheirOwnRecords) {
    openListOn(10001);
    ASSERT_EQ(list().rowCount(), 10001);
    EXPECT_EQ(list().cellText(9998, 0), "9999");
    EXPECT_EQ(list().cellText(9999, 0), "10000");
    EXPECT_EQ(list().cellText(10000, 0), "10001");

    clickRow(10000);
    EXPECT_EQ(store().RecordNumber(), 10001);
    EXPECT_EQ(headerName(), QStringLiteral("工作者10001"));

    clickRow(9999);
    EXPECT_EQ(currentName(), QStringLiteral("工作者10000"));
    boxes.answerNext(Answer::Ok);
    listWindow().menuItem(QStringLiteral("删除所选"))->trigger();
    ASSERT_EQ(list().rowCount(), 10000);
    EXPECT_EQ(list().cellText(9998, 6), QStringLiteral("备注9999"));
    EXPECT_EQ(list().cellText(9999, 6), QStringLiteral("备注10001"));
    EXPECT_EQ(list().cellText(9999, 0), "10000");
}

} // namespace
} // namespace qs::testing

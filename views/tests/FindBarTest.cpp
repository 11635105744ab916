// Finding a day in the list window with Ctrl+F, F3 and Shift+F3.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "store/RecordFiles.h"
#include "ui/GbkText.h"
#include "views/FindBar.h"
#include "views/tests/ViewsFixture.h"
#include "views/tests/WorkLogFiles.h"

namespace qs::testing {
namespace {

class FindBarTest : public ViewsTest {
protected:
    // Records 1 to 6 of the sample file, three of them with texts of
    // their own: notes in two languages, a name with "&", a company in
    // capitals. Only notes are columns of the list; names and companies
    // are found through the record.
    void SetUp() override {
        OpenSampleWorkLog(6);
        setText(2, worklog::kNotes, QStringLiteral("Weekly Report 周报"));
        setText(4, worklog::kName, QStringLiteral("张三&李四"));
        setText(5, worklog::kCompanyName, QStringLiteral("ACME 公司"));
        openList();
        QApplication::setActiveWindow(&listWindow());
        listWindow().activateWindow();
    }

    void setText(int record, const std::string& field, const QString& text) {
        ASSERT_TRUE(store().GoTo(record));
        ASSERT_TRUE(store().WriteField(field, FieldValue::OfText(ui::ToGbk(text))));
    }

    QLineEdit* field() { return control<QLineEdit>(&listWindow(), "查找编辑框"); }
    FindBar* bar() { return listWindow().findChild<FindBar*>(); }

    void pressCtrlF() {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &listWindow(), Qt::Key_F,
                        Qt::ControlModifier);
    }
    void find(const QString& words) {
        pressCtrlF();
        field()->setText(words);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(FindBarTest, CtrlFOpensTheFieldAndTheFoundRowIsChosenAsIfClicked) {
    EXPECT_FALSE(bar()->isVisible());
    pressCtrlF();
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field());

    field()->setText(QStringLiteral("张三&李四"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(list().selectedRow(), 3);
    EXPECT_EQ(list().focusedRow(), 3);
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_EQ(store().RecordNumber(), 4);
    EXPECT_EQ(shownText(&listWindow(), "姓名"), QStringLiteral("张三&李四"));
    EXPECT_EQ(shownText(&listWindow(), "公司名称编辑框"), QStringLiteral("公司4"));

    // Esc in the field closes the bar, not the window.
    pressCtrlF();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(ListWindow::IsOpen());
}

TEST_F(FindBarTest, FindsWorkDatesWordsInAnyCaseAndAnyTextFieldOfTheRecord) {
    const struct {
        const char* words;
        int row;
    } cases[] = {
        {"2010年5月26日", 2},              // the work date as the list shows it
        {"周报", 1},                       // a Chinese word in the notes
        {"weekly REPORT", 1},              // every word, letters in any case
        {"report 周报", 1},   {"acme", 4}, // the company, not a column of the list
        {"地址6", 5},                      // the address
        {"张三&李四", 3},                  // "&" is an ordinary character
        {"17:30 备注3", 2},
    };
    for (const auto& c : cases) {
        list().setSelectedRow(-1);
        find(QString::fromUtf8(c.words));
        EXPECT_EQ(list().selectedRow(), c.row) << c.words;
        EXPECT_EQ(store().RecordNumber(), c.row + 1) << c.words;
    }
}

TEST_F(FindBarTest, F3AndShiftF3StepThroughMatchesAndWrapAround) {
    find(QStringLiteral("备注")); // in records 1, 3, 4, 5 and 6 (2 holds the weekly report)
    EXPECT_EQ(list().selectedRow(), 0);
    const int forwards[] = {2, 3, 4, 5, 0};
    for (int row : forwards) {
        press(Qt::Key_F3);
        EXPECT_EQ(list().selectedRow(), row);
    }
    EXPECT_EQ(bar()->hint(), QStringLiteral("已从头找起"));
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedRow(), 5);
    EXPECT_EQ(bar()->hint(), QStringLiteral("已从末尾找起"));
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedRow(), 4);
    EXPECT_EQ(bar()->hint(), QString());
    EXPECT_EQ(store().RecordNumber(), 5);
}

TEST_F(FindBarTest, NothingFoundLeavesTheSelectionAndOnlyHints) {
    clickRow(1);
    find(QStringLiteral("不存在的词"));
    EXPECT_EQ(list().selectedRow(), 1);
    EXPECT_EQ(store().RecordNumber(), 2);
    EXPECT_EQ(bar()->hint(), QStringLiteral("找不到“不存在的词”"));
    EXPECT_EQ(boxes.count(), 0);
    // The hint goes by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar()->hint().isEmpty(); }, 5000));
}

TEST_F(FindBarTest, RecordsChangedAfterAFindAreFoundByTheirNewTexts) {
    find(QStringLiteral("acme"));
    EXPECT_EQ(list().selectedRow(), 4);
    setText(1, worklog::kCompanyName, QStringLiteral("Acme Two"));
    listWindow().FillRecordList();
    list().setSelectedRow(-1);
    find(QStringLiteral("ACME"));
    EXPECT_EQ(list().selectedRow(), 0);
}

} // namespace
} // namespace qs::testing

// The four modes of the main window as tables of control states, and the
// transitions between them that connecting, disconnecting and the menu take.
#include <QDateEdit>
#include <QTest>

#include "editor/tests/MainWindowDriver.h"
#include "store/RecordFiles.h"
#include "ui/testing/TabChain.h"

namespace qs::testing {
namespace {

// One mode: the expected state of each control or menu item the mode sets.
// Widgets go by their names, menu items by "menu:" and their caption (the
// connection item by "menu:connection", whatever its caption). A hidden menu
// item also reads as disabled: it cannot be chosen either way.
struct ModeRow {
    // Read by expectMode: the literal "menu:connection" is matched first, any other "menu:" prefix
    // has its remainder looked up with item(), and everything else is passed whole to state().
    const char* name;
    // Compared as one string against what itemState or state returns, so visibility, enablement
    // and caption must all match; label rows carry no caption, as in "shown on".
    const char* expected;
};
using Mode = std::vector<ModeRow>;

// Before any connection only the connection item, 关闭, 关于 and 隐藏 are enabled; 添加 is hidden yet
// enabled, and 序号标签 is hidden while 最后修改 is shown.
const Mode kStart = {
    {"到最前", "shown off 到最前"},
    {"上一条按钮", "shown off 上一条"},
    {"下一条按钮", "shown off 下一条"},
    {"到最后", "shown off 到最后"},
    {"menu:上一条", "shown off 上一条"},
    {"menu:下一条", "shown off 下一条"},
    {"添加按钮", "hidden on 添加"},
    {"修改按钮", "shown off 修改"},
    {"删除按钮", "shown off 删除"},
    {"列表", "shown off 打开列表"},
    {"透明标签1", "shown on"},
    {"透明标签2", "shown on"},
    {"序号标签", "hidden on"},
    {"最后修改", "shown on"},
    {"menu:connection", "shown on 打开数据库"},
    {"menu:重新打开数据库", "hidden off 重新打开数据库"},
    {"menu:加入新记录", "hidden off 加入新记录"},
    {"menu:用户密码设置", "hidden off 用户密码设置"},
    {"menu:关闭", "shown on 关闭"},
    {"menu:关于", "shown on 关于"},
    {"menu:显示", "hidden off 显示"},
    {"menu:隐藏", "shown on 隐藏"},
};

// Checked on record 3 of 5, so navigation both ways is enabled; 序号标签 is shown and 最后修改 hidden. The
// table omits 关闭, 关于, 显示 and 隐藏, so those items go unchecked in this mode.
const Mode kBrowsingMiddle = {
    {"到最前", "shown on 到最前"},
    {"上一条按钮", "shown on 上一条"},
    {"下一条按钮", "shown on 下一条"},
    {"到最后", "shown on 到最后"},
    {"menu:上一条", "shown on 上一条"},
    {"menu:下一条", "shown on 下一条"},
    {"添加按钮", "hidden on 添加"},
    {"修改按钮", "shown on 修改"},
    {"删除按钮", "shown on 删除"},
    {"列表", "shown on 打开列表"},
    {"透明标签1", "shown on"},
    {"透明标签2", "shown on"},
    {"序号标签", "shown on"},
    {"最后修改", "hidden on"},
    {"menu:connection", "shown on 断开数据库连接"},
    {"menu:重新打开数据库", "shown on 重新打开数据库"},
    {"menu:加入新记录", "shown on 加入新记录"},
    {"menu:用户密码设置", "shown on 用户密码设置"},
};

// Begun from browsing record 3 of 5.
const Mode kNewRecordEntry = {
    {"到最前", "shown off 到最前"},
    {"上一条按钮", "shown off 上一条"},
    {"下一条按钮", "shown off 下一条"},
    {"到最后", "shown off 到最后"},
    {"menu:上一条", "shown off 上一条"},
    {"menu:下一条", "shown off 下一条"},
    {"添加按钮", "shown on 添加"},
    {"修改按钮", "hidden off 修改"},
    {"删除按钮", "shown on 取消"},
    {"列表", "shown off 打开列表"},
    {"透明标签1", "hidden on"},
    {"透明标签2", "hidden on"},
    {"序号标签", "shown on"},
    {"最后修改", "hidden on"},
    {"menu:connection", "shown off 断开数据库连接"},
    {"menu:重新打开数据库", "shown off 重新打开数据库"},
    {"menu:加入新记录", "shown off 加入新记录"},
    {"menu:用户密码设置", "shown on 用户密码设置"},
};

// Right after connecting to an empty file.
const Mode kNewRecordOnEmptyFile = {
    {"添加按钮", "shown on 添加"},
    {"修改按钮", "hidden off 修改"},
    {"删除按钮", "shown off 取消"},
    {"列表", "shown off 打开列表"},
    {"透明标签1", "hidden on"},
    {"透明标签2", "hidden on"},
    {"序号标签", "hidden on"},
    {"最后修改", "shown on"},
    {"menu:上一条", "shown off 上一条"},
    {"menu:下一条", "shown off 下一条"},
    {"menu:connection", "shown off 断开数据库连接"},
    {"menu:重新打开数据库", "hidden off 重新打开数据库"},
    {"menu:加入新记录", "hidden off 加入新记录"},
    {"menu:用户密码设置", "shown on 用户密码设置"},
};

// After a disconnect from browsing record 3 of 5.
const Mode kDisconnected = {
    {"到最前", "shown off 到最前"},
    {"上一条按钮", "shown off 上一条"},
    {"下一条按钮", "shown off 下一条"},
    {"到最后", "shown off 到最后"},
    {"menu:上一条", "shown off 上一条"},
    {"menu:下一条", "shown off 下一条"},
    {"添加按钮", "hidden off 添加"},
    {"修改按钮", "shown off 修改"},
    {"删除按钮", "shown off 删除"},
    {"列表", "shown off 打开列表"},
    {"透明标签1", "shown on"},
    {"透明标签2", "shown on"},
    {"序号标签", "hidden on"},
    {"最后修改", "hidden on"},
    {"menu:connection", "shown on 打开数据库"},
    {"menu:重新打开数据库", "shown off 重新打开数据库"},
    {"menu:加入新记录", "shown off 加入新记录"},
    {"menu:用户密码设置", "shown on 用户密码设置"},
};

// Adds mode-table checks on top of the shared window driver; each helper reports its mismatches
// through EXPECT_EQ and never stops the test.
class MainWindowModes : public MainWindowTest {
protected:
    // Walks every row and reports each mismatch on its own, tagged with modeName and the row's
    // name, so one call can fail on several controls at once; controls not listed in the mode are
    // not looked at.
    void expectMode(const Mode& mode, const char* modeName) {
        for (const ModeRow& row : mode) {
            const QString name = QString::fromUtf8(row.name);
            QString actual;
            if (name == "menu:connection")
                actual = itemState(connectionItem());
            else if (name.startsWith("menu:"))
                actual = itemState(item(name.mid(5).toUtf8().constData()));
            else
                actual = state(row.name);
            EXPECT_EQ(actual, QString::fromUtf8(row.expected)) << modeName << ": " << row.name;
        }
    }

    // Only the first two status-bar parts are compared: part 0 holds the connection state, part 1
    // the ready text or the record count.
    void expectStatus(const char* part0, const char* part1) {
        EXPECT_EQ(statusPart(0), QString::fromUtf8(part0));
        EXPECT_EQ(statusPart(1), QString::fromUtf8(part1));
    }

    // The five per-day edit boxes; the two date boxes are left out because disconnecting does not
    // empty them.
    void expectDayFieldsEmpty() {
        for (const char* box :
             {"上班时间编辑框", "下班时间编辑框", "加班开始编辑框", "加班结束编辑框", "工作备注编辑框"})
            EXPECT_EQ(text(box), "") << box;
    }

    // Fails inside control() rather than here if the named widget is not a QDateEdit.
    QDate date(const char* box) { return control<QDateEdit>(box)->date(); }
};

// Before connecting, every text box and label, 提示信息 and 最后修改 included, reads empty.
TEST_F(MainWindowModes, StartsWithOnlyConnectCloseAboutAndHideOffered) {
    openWindow();
    expectMode(kStart, "start");
    expectStatus("数据库状态： 未连接", "就绪");
    for (const char* box : {"姓名编辑框", "公司名称编辑框", "公司地址编辑框", "提示信息", "最后修改"})
        EXPECT_EQ(text(box), "") << box;
    expectDayFieldsEmpty();
}

// The chain is read before any file exists; the records are made and connected only afterwards, so
// the second check runs with records shown.
TEST_F(MainWindowModes, TabFollowsTheLayout) {
    openWindow();
    EXPECT_EQ(
        ui::testing::TabChain(window.get(), "姓名编辑框"),
        (QStringList{"姓名编辑框", "公司名称编辑框", "入厂时间编辑框", "公司地址编辑框", "年编辑框", "上班时间编辑框",
                     "下班时间编辑框", "加班开始编辑框", "加班结束编辑框", "工作备注编辑框", "列表", "到最前",
                     "上一条按钮", "下一条按钮", "到最后", "添加按钮", "修改按钮", "删除按钮"}));
    CreateWorkLog(3);
    connect();
    ui::testing::ExpectTabLeavesNotesAndCtrlTabTypesATab(*window, "列表");
}

// On record one 到最前 and the 上一条 item are off while 下一条 is on; two steps reach record 3, whose
// number label is padded to four digits, "序号：0003".
TEST_F(MainWindowModes, ConnectingToRecordsBrowsesRecordOne) {
    CreateWorkLog(5);
    openWindow();
    connect();
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(text("姓名编辑框"), "张三1");
    EXPECT_EQ(text("工作备注编辑框"), "第1天的工作");
    EXPECT_EQ(state("到最前"), "shown off 到最前");
    EXPECT_EQ(itemState(item("上一条")), "shown off 上一条");
    EXPECT_EQ(state("下一条按钮"), "shown on 下一条");
    expectStatus("状态:数据库已连接", "共有: 5 条数据");

    click("下一条按钮");
    click("下一条按钮");
    EXPECT_EQ(shownNumber(), 3);
    EXPECT_EQ(text("序号标签"), "序号：0003");
    expectMode(kBrowsingMiddle, "browsing");
}

// 到最后 and two steps back land on record 3 of 5, the record kNewRecordEntry is written for; the
// join date is taken before the entry so it can be compared after it.
TEST_F(MainWindowModes, NewRecordEntryKeepsPersonalDetailsAndOffersOnlyAddAndCancel) {
    CreateWorkLog(5);
    openWindow();
    connect();
    click("到最后");
    click("上一条按钮");
    click("上一条按钮");
    const QDate joined = date("入厂时间编辑框");
    trigger("加入新记录");

    expectMode(kNewRecordEntry, "new-record entry");
    expectStatus("状态:数据库已连接", "共有: 5 条数据");
    EXPECT_EQ(text("姓名编辑框"), "张三3");
    EXPECT_EQ(text("公司名称编辑框"), "青松公司3");
    EXPECT_EQ(text("公司地址编辑框"), "北京路3号");
    EXPECT_EQ(date("入厂时间编辑框"), joined);
    // The work date starts at the day the window was created, not at the shown record's date.
    EXPECT_EQ(date("年编辑框"), QDate(2011, 7, 10));
    expectDayFieldsEmpty();
}

// A click lands on whatever lies on top at that point: the covers over the
// two date boxes while browsing, the date boxes themselves during an entry.
TEST_F(MainWindowModes, TheDateBoxesTakeClicksOnlyDuringNewRecordEntry) {
    // clickTakenBy probes the centre and a point 4 px inside the right edge, maps each into window
    // coordinates and asks childAt for the topmost widget; a hit on the box or any of its children
    // counts as "box", otherwise the hit's object name is recorded.
    browse(3, 2);
    auto clickTakenBy = [&](const char* dateBox) {
        auto* box = control<QDateEdit>(dateBox);
        QString takers;
        for (const QPoint& at : {box->rect().center(), QPoint(box->width() - 4, box->height() / 2)}) {
            QWidget* hit = window->childAt(box->mapTo(window.get(), at));
            takers += (hit == box || box->isAncestorOf(hit)) ? "box " : hit->objectName() + ' ';
        }
        return takers.trimmed();
    };
    EXPECT_EQ(clickTakenBy("年编辑框"), "透明标签1 透明标签1");
    EXPECT_EQ(clickTakenBy("入厂时间编辑框"), "透明标签2 透明标签2");
    trigger("加入新记录");
    EXPECT_EQ(clickTakenBy("年编辑框"), "box box");
    EXPECT_EQ(clickTakenBy("入厂时间编辑框"), "box box");
}

// The information box comes up while connecting; the status bar keeps its unconnected text even
// though the mode is already new-record entry.
TEST_F(MainWindowModes, ConnectingToAnEmptyFileBeginsANewRecordWithoutTouchingTheStatusBar) {
    CreateWorkLog(0);
    openWindow();
    connect();
    EXPECT_EQ(boxes.last().title, "信息：");
    EXPECT_EQ(boxes.last().icon, ui::Icon::Information);
    expectMode(kNewRecordOnEmptyFile, "new record on an empty file");
    expectStatus("数据库状态： 未连接", "就绪");
    EXPECT_EQ(date("年编辑框"), QDate(2011, 7, 10));
}

// Record 3 is shown when disconnecting, so the dates kept in the date boxes are that record's and
// not defaults.
TEST_F(MainWindowModes, DisconnectEmptiesTheEditBoxesButNotTheDateBoxes) {
    CreateWorkLog(5);
    openWindow();
    connect();
    click("下一条按钮");
    click("下一条按钮");
    const QDate joined = date("入厂时间编辑框");
    const QDate worked = date("年编辑框");
    connectionItem()->trigger();

    expectMode(kDisconnected, "disconnected");
    expectStatus("状态:数据库断开", "就绪");
    for (const char* box : {"姓名编辑框", "公司名称编辑框", "公司地址编辑框"}) EXPECT_EQ(text(box), "") << box;
    expectDayFieldsEmpty();
    EXPECT_EQ(date("入厂时间编辑框"), joined);
    EXPECT_EQ(date("年编辑框"), worked);
    EXPECT_FALSE(RecordStore::Shared().HasCurrentFile());
}

// The two triggers disconnect and connect again; the record number does not survive the round trip
// and restarts at 1.
TEST_F(MainWindowModes, ReconnectingShowsRecordOneWhateverWasShownBefore) {
    CreateWorkLog(5);
    openWindow();
    connect();
    click("到最后");
    connectionItem()->trigger();
    connectionItem()->trigger();
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(text("姓名编辑框"), "张三1");
    expectStatus("状态:数据库已连接", "共有: 5 条数据");
}

// A second store deletes and purges the only record, then closes before the window connects again.
TEST_F(MainWindowModes, ReconnectingToAFileEmptiedMeanwhileOffersAddAgain) {
    CreateWorkLog(1);
    openWindow();
    connect();
    // Disconnecting first leaves the file to the other store; the next connect() then finds it
    // empty.
    connectionItem()->trigger();
    {
        RecordStore other;
        ASSERT_TRUE(OpenWorkLogFile(other));
        other.Delete();
        other.PurgeDeleted();
        other.Close();
    }
    connect();
    EXPECT_EQ(state("添加按钮"), "shown on 添加");
    // As on an empty file at first connect, the cancel button is shown but disabled.
    EXPECT_EQ(state("删除按钮"), "shown off 取消");
}

} // namespace
} // namespace qs::testing

/*
 * Works a real MainWindow through its named controls, menu items and scripted message boxes. Each
 * fixture owns a temporary program directory, a pinned clock and the box script. The window is
 * made by openWindow or browse and destroyed before the shared store is closed. Clicks and
 * triggers go through only when the target is visible and enabled, so a click on a hidden button
 * does nothing, as it would for a person. Dialogs and detail windows are answered by timers
 * started before the action that opens them.
 */
#include "editor/tests/MainWindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/GbkText.h"
#include "ui/ReportList.h"
#include "ui/StatusBar.h"
#include "views/DetailWindow.h"

namespace qs::testing {

// Every record gets the same modified time, noon on 9 July 2011, a day before the pinned clock, so
// any write by the window shows as a change to that field.
void CreateWorkLog(int records) {
    MakeWorkLogFile(records, [](int k) { return ValuesOf(SampleDay(k), MakeDateTime(2011, 7, 9, 12)); });
}

bool LookIntoDetailWindow(ui::ReportList* rows, int row, const std::function<void(DetailWindow&)>& look) {
    // The centre of the row's first cell, in viewport coordinates, which is where the mouse clicks
    // are sent.
    const QPoint at = rows->visualRect(rows->model()->index(row, 0)).center();
    bool seen = false;
    QTimer poll;
    // A zero interval polls on every pass of the event loop, including any loop the double-click
    // starts, so the detail window can be examined while it is up.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DetailWindow* detail = DetailWindow::Current();
        // The title is set once the window shows its record.
        if (detail == nullptr || !detail->findChild<QLabel*>(QStringLiteral("透明标签1"))->text().startsWith(u'['))
            return;
        poll.stop();
        seen = true;
        // look runs before Esc, so it sees the window while it still shows its record.
        if (look) look(*detail);
        QTest::keyClick(detail, Qt::Key_Escape);
    });
    poll.start();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    // gone is true only if the detail window was seen and then went away within qWaitFor's default
    // wait; a window that was never seen gives false at once.
    const bool gone = seen && QTest::qWaitFor([] { return DetailWindow::Current() == nullptr; });
    // Runs pending deleteLater deletions now, so a closed detail window is really gone before the
    // caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone;
}

MainWindowTest::MainWindowTest() = default;

MainWindowTest::~MainWindowTest() {
    // The window is destroyed before the store is closed. Current files are then closed one at a
    // time until none is current, followed by the two aliased files.
    window.reset();
    RecordStore& store = RecordStore::Shared();
    while (store.HasCurrentFile()) store.Close();
    store.Close(kWorkLogAlias);
    store.Close(kUserAlias);
}

void MainWindowTest::openWindow() {
    window = std::make_unique<MainWindow>();
    window->show();
}

void MainWindowTest::closeWindowNow() { window.reset(); }

void MainWindowTest::connect() {
    int count = 0;
    {
        // A separate store counts the records and leaves the shared store to the window. An empty
        // file makes the window show a notice, which is scripted before the trigger.
        RecordStore probe;
        if (OpenWorkLogFile(probe)) count = probe.RecordCount();
        probe.Close();
    }
    if (count == 0) expectBox("当前数据库没有记录，请添加！");
    connectionItem()->trigger();
}

void MainWindowTest::browse(int records, int number) {
    CreateWorkLog(records);
    openWindow();
    connect();
    // Connecting shows record 1, so number - 1 clicks on 下一条 reach the target; for example,
    // browse(5, 3) clicks twice. The assertion catches a click that was skipped because the button
    // was off.
    for (int k = 1; k < number; ++k) click("下一条按钮");
    ASSERT_EQ(shownNumber(), number);
}

QAction* MainWindowTest::item(const char* caption) const {
    QAction* found = window->menuItem(QString::fromUtf8(caption));
    EXPECT_NE(found, nullptr) << caption;
    return found;
}

// Looked up by object name rather than by menu caption.
QAction* MainWindowTest::connectionItem() const { return window->findChild<QAction*>(QStringLiteral("connectAction")); }

void MainWindowTest::click(const char* button) {
    auto* target = control<QAbstractButton>(button);
    // A person cannot click a hidden or disabled button.
    if (target->isVisibleTo(window.get()) && target->isEnabled()) target->click();
}

void MainWindowTest::trigger(const char* caption) {
    QAction* target = item(caption);
    // Applies the same rule as click to menu items: a hidden or disabled item is not triggered.
    if (target->isVisible() && target->isEnabled()) target->trigger();
}

void MainWindowTest::type(const char* box, const char* text) {
    QWidget* target = control(box);
    // Controls that are neither line edits nor plain-text edits are left untouched.
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->setText(QString::fromUtf8(text));
    if (auto* notes = qobject_cast<QPlainTextEdit*>(target)) notes->setPlainText(QString::fromUtf8(text));
}

QString MainWindowTest::text(const char* name) const {
    QWidget* target = control(name);
    if (auto* line = qobject_cast<QLineEdit*>(target)) return line->text();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(target)) return notes->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(target)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(target)) return button->text();
    ADD_FAILURE() << name << " has no text";
    return {};
}

QString MainWindowTest::statusPart(int index) const { return control<ui::StatusBar>("状态条1")->partText(index); }

int MainWindowTest::shownNumber() const {
    auto* label = control<QLabel>("序号标签");
    if (label->isHidden()) return 0;
    // Takes the number after 序号：; for example, 序号：12 gives 12, and text without a number gives 0
    // from toInt.
    return label->text().section(QStringLiteral("序号："), 1).toInt();
}

QString MainWindowTest::state(const char* name) const {
    QWidget* target = control(name);
    // A hidden, disabled widget gives "hidden off"; buttons add their caption, as in "shown on
    // 删除".
    QString s = QString(target->isHidden() ? "hidden" : "shown") + (target->isEnabled() ? " on" : " off");
    if (auto* button = qobject_cast<QAbstractButton*>(target)) s += ' ' + button->text();
    return s;
}

QString MainWindowTest::itemState(const QAction* target) const {
    // The spaces sit around the enabled word, so items read like buttons do in state, for example
    // "shown on 加入新记录".
    return QString(target->isVisible() ? "shown" : "hidden") + (target->isEnabled() ? " on " : " off ") +
           target->text();
}

void MainWindowTest::expectBox(const char* expected, Answer answer) {
    const QString text = QString::fromUtf8(expected);
    // The text check runs inside the scripted handler, only when the box is actually shown.
    boxes.answerNext(answer, [text](const ui::MessageBoxRequest& request) {
        EXPECT_EQ(request.text, text) << ui::testing::Describe(request).toStdString();
    });
}

void MainWindowTest::answerDialog(const char* name, std::function<void(QDialog*)> fill, bool ok) {
    // seen is reset on each call, so it reports on this dialog only.
    seen = false;
    // The timer is a child of the window and deletes itself once the dialog is found; if the
    // dialog never comes, the timer goes on polling until the window is destroyed.
    auto* poll = new QTimer(window.get());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [this, poll, name = QString::fromUtf8(name), fill, ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Other modal widgets, or none, are passed over, which lets the call be made before the
        // action that opens the dialog.
        if (dialog == nullptr || dialog->objectName() != name) return;
        poll->deleteLater();
        seen = true;
        if (fill) fill(dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("按钮"));
        // Clicking OK or Cancel on the box named 按钮 ends the dialog's exec, returning control to
        // the code that opened it.
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    poll->start();
}

} // namespace qs::testing

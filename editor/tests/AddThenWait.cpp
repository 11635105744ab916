// A child program for the durability test: opens the main window on the
// program directory given, connects, adds one record whose notes are given,
// reports "ADDED" once the window says it was stored, and then waits to be
// killed.
//
//   editor_add_then_wait <program directory> <notes>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "editor/MainWindow.h"
#include "store/RecordFiles.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::SetProgramDirectory(argv[1]);
    qs::ui::SetDelayScale(0.0);
    qs::ui::SetMessageBoxHandler([](const qs::ui::MessageBoxRequest&) { return qs::ui::Answer::Ok; });

    auto* window = new qs::MainWindow;
    window->show();
    window->findChild<QAction*>("connectAction")->trigger();
    window->menuItem(QStringLiteral("加入新记录"))->trigger();
    window->findChild<QPlainTextEdit*>(QStringLiteral("工作备注编辑框"))->setPlainText(QString::fromUtf8(argv[2]));
    window->findChild<QAbstractButton*>(QStringLiteral("添加按钮"))->click();
    if (window->findChild<QLabel*>(QStringLiteral("提示信息"))->text() != QStringLiteral("添加成功！")) return 1;

    std::puts("ADDED");
    std::fflush(stdout);
    for (;;) pause();
}

// Renders the main window in each of its modes to PNG files, for a person to
// look at: start, browsing, new-record entry, disconnected.
//
//   editor_render <folder>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editor/MainWindow.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

namespace {

// Creates the work log file in the program directory and adds three records for the same person
// and company. Only the work date differs: 2011-07-07, -08 and -09. Each text is turned into GBK
// before it is stored.
void writeSampleFile() {
    using qs::FieldValue;
    qs::RecordStore store;
    qs::CreateRecordFile(store, qs::WorkLogFilePath(), qs::WorkLogFields(), qs::kWorkLogAlias);
    qs::OpenWorkLogFile(store);
    auto text = [](const char* s) { return FieldValue::OfText(qs::Gbk(s)); };
    for (int day = 1; day <= 3; ++day)
        store.AddRecord({text("李明"), text("青松软件有限公司"), text("杭州市西湖区文三路 100 号"),
                         FieldValue::OfDateTime(qs::MakeDateTime(2009, 3, 2)),
                         FieldValue::OfDateTime(qs::MakeDateTime(2011, 7, 6 + day)), text("08:30"), text("17:30"),
                         text("18:30"), text("21:00"),
                         text("整理需求文档；\n和测试组讨论发布计划；\n修复列表窗口的两个问题。"),
                         FieldValue::OfDateTime(qs::CurrentDateTime())});
    // The store is closed once the records are written, so the main window opens the file through
    // its own store.
    store.Close();
}

// processEvents lets pending layout and paint events run before the grab. The path of each PNG is
// printed so the caller can find the files.
void save(QWidget* window, const QString& folder, const char* name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromUtf8(name) + ".png");
    window->grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
}

// Clicks the button found by its object name, as the window's own code names it.
void click(QWidget* window, const char* name) { window->findChild<QAbstractButton*>(QString::fromUtf8(name))->click(); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor_render <folder>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::SetDelayScale(0.0);
    // Every message box is answered Ok without being shown, so the run never stops to wait for a
    // person.
    qs::ui::SetMessageBoxHandler([](const qs::ui::MessageBoxRequest&) { return qs::ui::Answer::Ok; });
    // The temporary folder becomes the program directory, so the sample file and anything the
    // window writes are removed when `directory` goes out of scope.
    QTemporaryDir directory;
    qs::SetProgramDirectory(directory.path().toStdString());
    writeSampleFile();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    qs::MainWindow window;
    window.show();
    // Firing the clock timer once fills in the time before the first grab, instead of waiting for
    // its first tick.
    QMetaObject::invokeMethod(window.findChild<QTimer*>(QStringLiteral("时钟1")), "timeout");
    save(&window, folder, "main-start");

    window.findChild<QAction*>(QStringLiteral("connectAction"))->trigger();
    click(&window, "下一条按钮");
    click(&window, "修改按钮");
    save(&window, folder, "main-browsing");

    // Each menu pops up just below the window's top-left corner and is grabbed as a widget of its
    // own, then closed.
    for (const char* menuName : {"fileMenu", "toolsMenu"}) {
        auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName));
        menu->popup(window.mapToGlobal(QPoint(0, 20)));
        save(menu, folder, menuName == std::string_view("fileMenu") ? "main-file-menu" : "main-tools-menu");
        menu->close();
    }

    window.menuItem(QStringLiteral("加入新记录"))->trigger();
    save(&window, folder, "main-new-record");

    // Any message box the delete raises is answered Ok by the handler set above.
    click(&window, "删除按钮");
    window.findChild<QAction*>(QStringLiteral("connectAction"))->trigger();
    save(&window, folder, "main-disconnected");
    return 0;
}

// The program speaks Chinese whatever the system's locale (the tests run
// with the locale the program sets at start-up, as the program does).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "ui/FileDialogs.h"
#include "ui/testing/NoticeCheck.h"

namespace qs::ui {
namespace {

TEST(ChineseLocaleTest, DateBoxesTheirCalendarsAndTheToolkitsTextsAreChinese) {
    QDateEdit box(QDate(2026, 12, 11));
    box.setCalendarPopup(true);
    const QLocale locale = box.calendarWidget()->locale();
    EXPECT_EQ(locale.language(), QLocale::Chinese);
    EXPECT_EQ(locale.territory(), QLocale::China);
    EXPECT_EQ(locale.standaloneMonthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(locale.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    // The edit boxes' own context menu.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* item : menu->actions()) items << item->text();
    EXPECT_TRUE(items.join(' ').contains(QStringLiteral("粘贴"))) << items.join(' ').toStdString();
}

// Runs `look` on the file dialog that `ask` opens, once it lists its folder,
// then cancels it.
void withFileDialog(const std::function<void()>& ask, const std::function<void(QFileDialog&)>& look) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model == nullptr || model->rowCount(model->index(dialog->directory().absolutePath())) == 0) return;
        poll.stop();
        seen = true;
        look(*dialog);
        dialog->reject();
    });
    poll.start();
    ask();
    EXPECT_TRUE(seen);
}

// The file dialogs of the program are the toolkit's own, not the desktop's
// (whose language follows the system's), and every text they show is
// Chinese: the column headings, the kinds of the files and folders listed.
// A start folder that does not exist (no 文档 folder) puts nothing in the
// file-name box.
TEST(ChineseLocaleTest, TheFileDialogsSpeakChineseAndStartInAFolderThatExists) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("子文件夹")));
    QFile csv(home.filePath(QStringLiteral("记录.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("date,clock-in\n");
    csv.close();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    withFileDialog(
        [] { AskFileToOpen(nullptr, QStringLiteral("选择要导入的文件"), QStringLiteral("CSV 文本 (*.csv)")); },
        [&](QFileDialog& dialog) {
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(home.path()).canonicalPath());
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QString());
            auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            QStringList headings;
            for (int column = 0; column < 4; ++column)
                headings << view->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_EQ(headings, (QStringList{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                                             QStringLiteral("修改日期")}));
            auto* model = dialog.findChild<QFileSystemModel*>();
            const QModelIndex folder = model->index(home.path() + QStringLiteral("/子文件夹"));
            EXPECT_EQ(model->type(folder), QStringLiteral("文件夹"));
            // Sizes and dates in Chinese too, whatever the system's locale.
            const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            QAbstractItemModel* shown = view->model();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < shown->rowCount(root); ++row)
                for (const int column : {1, 3}) {
                    const QString cell = shown->index(row, column, root).data().toString();
                    EXPECT_FALSE(cell.contains(latin)) << cell.toStdString();
                    EXPECT_FALSE(cell.isEmpty() && column == 3);
                }
            testing::SaveShot(&dialog, QStringLiteral("file-dialog"));
        });
    // The folder dialog (the sync folder) lists folders alone, in the same words.
    withFileDialog([] { AskFolder(nullptr, QStringLiteral("选择同步文件夹")); },
                   [&](QFileDialog& dialog) {
                       EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
                       EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
                       EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
                       EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(home.path()).canonicalPath());
                       EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("查找范围："));
                       EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("选择"));
                       auto* model = dialog.findChild<QFileSystemModel*>();
                       EXPECT_EQ(model->type(model->index(home.path() + QStringLiteral("/子文件夹"))),
                                 QStringLiteral("文件夹"));
                   });
    qputenv("HOME", oldHome);
}

} // namespace
} // namespace qs::ui

#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace qs::ui {
namespace {

// A folder that does not exist would be taken for a file name (the last
// part of its path in the file-name box): the nearest folder above it that
// exists, or the home folder.
QString existingFolder(const QString& folder) {
    QFileInfo at(folder.isEmpty() ? QDir::homePath() : folder);
    while (!at.isDir()) {
        const QString above = at.absolutePath();
        if (above == at.absoluteFilePath()) return QDir::homePath();
        at = QFileInfo(above);
    }
    return at.absoluteFilePath();
}

QString ask(QWidget* owner, const QString& title, const QString& start, const QString& filter,
            QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, title, start, filter);
    // The toolkit's own dialog, not the desktop's, whose language follows the
    // system's locale and which ignores the labels below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The export asks before it replaces a file, once its extension is settled.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::Accept,
                        mode == QFileDialog::AcceptSave ? QStringLiteral("保存") : QStringLiteral("打开"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString AskFileToSave(QWidget* owner, const QString& title, const QString& suggested, const QString& filter) {
    const QFileInfo file(suggested);
    return ask(owner, title, QDir(existingFolder(file.absolutePath())).filePath(file.fileName()), filter,
               QFileDialog::AcceptSave);
}

QString AskFileToOpen(QWidget* owner, const QString& title, const QString& filter, const QString& folder) {
    return ask(
        owner, title,
        existingFolder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder),
        filter, QFileDialog::AcceptOpen);
}

} // namespace qs::ui

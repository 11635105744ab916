#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>

#include "ui/FitToWorkArea.h"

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

// The toolkit writes the files' sizes and dates in the system's locale
// (13 Dec 2026, 14 bytes under the C locale): here they are written in the
// program's, Chinese.
class ChineseSizesAndDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        if (index.column() == 3) return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        return files->isDir(file) ? QString() : QLocale().formattedDataSize(files->size(file));
    }
};

void speakChinese(QFileDialog& dialog) {
    FitToWorkArea(&dialog);
    // The toolkit's own dialog, not the desktop's, whose language follows the
    // system's locale and which ignores the labels below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChineseSizesAndDates(&dialog));
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
}

QString ask(QWidget* owner, const QString& title, const QString& start, const QString& filter,
            QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, title, start, filter);
    speakChinese(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The export asks before it replaces a file, once its extension is settled.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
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

QString AskFolder(QWidget* owner, const QString& title, const QString& folder) {
    QFileDialog dialog(owner, title, existingFolder(folder.isEmpty() ? QDir::homePath() : folder));
    speakChinese(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件夹："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace qs::ui

#include "ui/FileDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include "ui/FitToWorkArea.h"

namespace qs::ui {
namespace {

// Qt's own texts of the dialog (its context menu, its messages) in Chinese
// for as long as the dialog is open; the program's other windows keep
// their own texts.
class ChineseQtTexts {
public:
    ChineseQtTexts() {
        if (translator_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installed_ = QCoreApplication::installTranslator(&translator_);
    }
    ~ChineseQtTexts() {
        if (installed_) QCoreApplication::removeTranslator(&translator_);
    }

private:
    QTranslator translator_;
    bool installed_ = false;
};

QString ask(QWidget* owner, const QString& title, const QString& start, const QString& filter,
            QFileDialog::AcceptMode mode) {
    ChineseQtTexts texts;
    QFileDialog dialog(owner, title, start, filter);
    FitToWorkArea(&dialog);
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
    return ask(owner, title, suggested, filter, QFileDialog::AcceptSave);
}

QString AskFileToOpen(QWidget* owner, const QString& title, const QString& filter, const QString& folder) {
    return ask(owner, title,
               folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder, filter,
               QFileDialog::AcceptOpen);
}

} // namespace qs::ui

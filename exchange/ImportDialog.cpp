/*
 * Drives the CSV import dialog. loadFile reads the bytes and guesses an encoding. showPreview
 * parses them into preview_ through readPreview and hands preview_ to the table model, then
 * showSummary turns it into the summary line and the state of 导入. The model holds only a pointer
 * to preview_, so each step that replaces preview_ first detaches the model with
 * setPreview(nullptr, …) and attaches it again afterwards. importRecords runs the before-commit
 * hook and appends the rows through AddRowsToStore, and accepts the dialog only when that
 * succeeds.
 */
#include "exchange/ImportDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>

#include "editing/StoreFailure.h"
#include "ui/FileDialogs.h"
#include "exchange/ImportPreviewModel.h"
#include "ui/FitToWorkArea.h"
#include "ui/MessageBox.h"
#include "ui_ImportDialog.h"

namespace qs {
namespace {

using namespace exchange;

// Indexes of the encoding box's items; -1 means no encoding is chosen yet.
enum EncodingItem { Utf8Item, GbkItem };

QString utf8(const std::string& text) { return QString::fromStdString(text); }

// Files up to this size are read in a blink and show no progress bar.
constexpr std::size_t kQuietSize = 1u << 20;

} // namespace

ImportDialog::ImportDialog(RecordStore& store, QWidget* parent)
    : QDialog(parent), ui_(new Ui::ImportDialog), store_(store), model_(new ImportPreviewModel(this)),
      existing_(ExistingWorkDays(store)) {
    ui_->setupUi(this);
    ui::FitToWorkArea(this);
    ui_->预览表->setModel(model_);
    ui_->预览表->verticalHeader()->hide();
    // With no item chosen, showSummary asks for an encoding and 导入 stays disabled.
    ui_->编码框->setCurrentIndex(-1);
    ui_->编码提示标签->hide();
    ui_->摘要标签->setText(QStringLiteral("请选择要导入的 CSV 文件。"));
    // The name box only shows the file chosen: the keyboard starts on the
    // button that chooses it.
    ui_->选择文件按钮->setFocus();
    connect(ui_->选择文件按钮, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    connect(ui_->编码框, &QComboBox::activated, this, &ImportDialog::onEncodingChosen);
    // Toggling the skip box re-attaches the same preview with the new choice, so state texts and
    // the count to add change without reading the file again.
    connect(ui_->跳过选择框, &QCheckBox::toggled, this, [this] {
        model_->setPreview(&preview_, ui_->跳过选择框->isChecked());
        showSummary();
    });
    connect(ui_->导入按钮, &QPushButton::clicked, this, &ImportDialog::importRecords);
    connect(ui_->取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

ImportDialog::~ImportDialog() { delete ui_; }

void ImportDialog::chooseFile() {
    const QString path =
        ui::AskFileToOpen(this, QStringLiteral("选择要导入的文件"), QStringLiteral("CSV 文本 (*.csv);;所有文件 (*)"));
    if (!path.isEmpty()) loadFile(path);
}

void ImportDialog::loadFile(const QString& path) {
    ui_->文件名编辑框->setText(path);
    // The file shown before goes first: two files are never held at once.
    model_->setPreview(nullptr, true);
    preview_ = {};
    bytes_ = {};
    // The path is kept in the file-system encoding, for LoadImportFile and for the history entries
    // of the import.
    path_ = QFile::encodeName(path).toStdString();
    LoadedFile file = LoadImportFile(path_);
    bytes_ = std::move(file.bytes);
    loadError_ = std::move(file.error);
    // A file that could not be read leaves the encoding box disabled with nothing chosen, and
    // showPreview then shows loadError_ as the preview's error.
    ui_->编码框->setEnabled(loadError_.empty());
    ui_->编码框->setCurrentIndex(-1);
    ui_->编码提示标签->hide();
    if (loadError_.empty()) {
        switch (GuessEncoding(bytes_)) {
            case EncodingGuess::Utf8:
                ui_->编码框->setCurrentIndex(Utf8Item);
                break;
            case EncodingGuess::Gbk:
                ui_->编码框->setCurrentIndex(GbkItem);
                break;
            // An unclear guess leaves the box at -1, so showPreview reads the file as UTF-8 while
            // showSummary asks for a choice and 导入 stays disabled.
            case EncodingGuess::Unclear:
                ui_->编码提示标签->setText(
                    QStringLiteral("无法确定这个文件的编码，下面暂按 UTF-8 显示：请在“编码”中选择 UTF-8 或 "
                                   "GBK，确认预览正确后再导入。"));
                ui_->编码提示标签->setStyleSheet(QStringLiteral("color: #b00000;"));
                ui_->编码提示标签->show();
                break;
        }
    }
    showPreview();
}

void ImportDialog::onEncodingChosen(int) {
    ui_->编码提示标签->hide();
    showPreview();
}

void ImportDialog::showPreview() {
    // Until the user chooses for a file of unclear encoding, it shows as UTF-8.
    const bool gbk = ui_->编码框->currentIndex() == GbkItem;
    if (loadError_.empty()) {
        // The model is detached before preview_ is replaced, because readPreview processes events
        // and a repaint must not reach a preview being rebuilt.
        model_->setPreview(nullptr, true);
        preview_ = {};
        preview_ = readPreview(gbk ? Encoding::Gbk : Encoding::Utf8);
        // A cancelled read leaves loadError_ set and the encoding box disabled, so changing the
        // skip box cannot read the file again.
        if (preview_.cancelled) {
            // A file given up is not kept: choosing it again reads it anew.
            bytes_ = {};
            loadError_ = preview_.error;
            ui_->编码框->setEnabled(false);
            ui_->编码提示标签->hide();
        }
    } else {
        preview_ = {};
        preview_.error = loadError_;
    }
    model_->setPreview(&preview_, ui_->跳过选择框->isChecked());
    ui_->预览表->resizeColumnsToContents();
    // Columns fit their contents but none stays wider than 240 pixels, so long notes do not push
    // the other columns out of view.
    for (int column = 0; column < model_->columnCount(); ++column)
        ui_->预览表->setColumnWidth(column, std::min(ui_->预览表->columnWidth(column), 240));

    QStringList problems;
    for (const ImportProblem& problem : preview_.problems)
        problems << (problem.rejectsRow ? QStringLiteral("错误：") : QStringLiteral("注意：")) + utf8(problem.text);
    // problemCount can exceed the listed problems; for example, 120 problems with 100 listed end
    // with one line counting the other 20.
    if (preview_.problemCount > preview_.problems.size())
        problems << QStringLiteral("……另有 %1 个问题没有列出。").arg(preview_.problemCount - preview_.problems.size());
    ui_->问题列表->setPlainText(problems.join(QLatin1Char('\n')));
    showSummary();
}

ImportPreview ImportDialog::readPreview(Encoding encoding) {
    // Files up to kQuietSize (1 MiB) are read without a progress dialog.
    if (bytes_.size() <= kQuietSize) return PreviewImport(bytes_, encoding, existing_);
    QProgressDialog progress(QStringLiteral("正在读取文件……"), QStringLiteral("取消"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("读取进度框"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    return PreviewImport(bytes_, encoding, existing_, [&](std::size_t done, std::size_t total) {
        // Progress is scaled to 0–1000, so 3 MB read of 12 MB shows 250. processEvents keeps 取消
        // responsive, and returning false asks PreviewImport to stop.
        progress.setValue(static_cast<int>(done * 1000 / total));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void ImportDialog::importRecords() {
    const bool skipSameWorkDate = ui_->跳过选择框->isChecked();
    const std::size_t adding = CountToAdd(preview_, skipSameWorkDate);
    // Nothing to add leaves the dialog open as it is; showSummary disables 导入 in that case.
    if (adding == 0) return;
    if (beforeCommit_) beforeCommit_();
    // On failure the dialog stays open with its preview and imported_ stays 0.
    if (!AddRowsToStore(store_, preview_, skipSameWorkDate, ImportSource(path_, bytes_))) {
        ui::OwnedMessageBox(this, FailureWithCode(QStringLiteral("导入失败，没有添加任何记录：")),
                            QStringLiteral("错误"), ui::Buttons::Ok, ui::Icon::Error);
        return;
    }
    // Set before accept, so the caller can read imported() once exec returns.
    imported_ = adding;
    accept();
}

void ImportDialog::showSummary() {
    const bool chosen = ui_->编码框->currentIndex() >= 0;
    QString summary;
    if (!preview_.error.empty()) {
        summary = utf8(preview_.error);
    } else if (!chosen) {
        summary = QStringLiteral("请先选择文件的编码。");
    } else {
        const int rows = static_cast<int>(preview_.rows.size());
        const int adding = static_cast<int>(CountToAdd(preview_, ui_->跳过选择框->isChecked()));
        summary = QStringLiteral("共 %1 行，将添加 %2 条记录").arg(rows).arg(adding);
        if (preview_.sameWorkDate > 0)
            summary += ui_->跳过选择框->isChecked()
                           ? QStringLiteral("，跳过 %1 行（当天已有记录）").arg(preview_.sameWorkDate)
                           : QStringLiteral("（其中 %1 行的上班日期已有记录）").arg(preview_.sameWorkDate);
        summary += QStringLiteral("。");
        // Any rejected row replaces the whole summary, since the file cannot be imported until it
        // is corrected.
        if (preview_.rejected > 0)
            summary =
                QStringLiteral("%1 行有错误，不能导入：请按下面列出的问题改正文件后重新选择。").arg(preview_.rejected);
    }
    ui_->摘要标签->setText(summary);
    // 导入 needs an encoding chosen, no rejected rows and at least one row to add under the current
    // skip choice.
    ui_->导入按钮->setEnabled(chosen && !preview_.hasErrors() &&
                              CountToAdd(preview_, ui_->跳过选择框->isChecked()) > 0);
}

std::vector<FieldValues> ImportDialog::recordsToAdd() const {
    // Follows the skip box as it stands now, not as it was when the preview was read.
    return RecordsToAdd(preview_, ui_->跳过选择框->isChecked());
}

} // namespace qs

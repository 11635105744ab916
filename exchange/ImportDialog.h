#pragma once
// The import dialog: a CSV file in the layout the export writes, read as
// UTF-8 or GBK (the user chooses when the file does not tell), shown row by
// row with every problem before anything is written. Rows whose work date
// already has a record are skipped or added as the user chooses. A file
// with rows in error cannot be imported until it is put right. A large
// file is read with a progress bar and can be given up with 取消. 导入
// appends the rows in one commit; when the commit fails the dialog says
// why and stays open with its preview.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "exchange/core/CsvImport.h"

namespace qs {

namespace Ui {
class ImportDialog;
} // namespace Ui
class ImportPreviewModel;

class ImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportDialog(RecordStore& store, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Reads the file and shows what an import would do (选择文件… ends here).
    void loadFile(const QString& path);

    // The records to append, in file order.
    std::vector<FieldValues> recordsToAdd() const;

    // Runs once the user has chosen to import, before the commit (the main
    // window takes a backup there).
    void setBeforeCommit(std::function<void()> beforeCommit) { beforeCommit_ = std::move(beforeCommit); }

    // The records the accepted dialog appended.
    std::size_t imported() const { return imported_; }

private:
    void chooseFile();
    void importRecords();
    exchange::ImportPreview readPreview(exchange::Encoding encoding);
    void onEncodingChosen(int index);
    void showPreview();
    void showSummary();

    Ui::ImportDialog* ui_;
    RecordStore& store_;
    ImportPreviewModel* model_;
    std::function<void()> beforeCommit_;
    std::size_t imported_ = 0;
    exchange::WorkDays existing_;
    std::string path_; // the file read, for its history entries
    std::string bytes_;
    std::string loadError_; // the file could not be read as text
    exchange::ImportPreview preview_;
};

} // namespace qs

#pragma once
// The standard file dialog, in Chinese (its labels and Qt's own texts), for
// choosing the file an export writes or an import reads, and a folder.
#include <QString>

class QWidget;

namespace qs::ui {

// The chosen file, or an empty text when the user cancelled. Saving does
// not ask about a file that exists: the caller asks once the name is final.
QString AskFileToSave(QWidget* owner, const QString& title, const QString& suggested, const QString& filter);
// Opening starts in `folder`, the documents folder when it is empty.
QString AskFileToOpen(QWidget* owner, const QString& title, const QString& filter, const QString& folder = {});
// A folder that exists, starting in `folder` (the home folder when empty).
QString AskFolder(QWidget* owner, const QString& title, const QString& folder = {});

} // namespace qs::ui

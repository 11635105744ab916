#pragma once
// The one place every message box of the program goes through. In the
// program a real modal box is shown; tests install an answerer that records
// each box and answers it from a prepared queue.
#include <QString>
#include <QPointer>
#include <functional>

class QWidget;

namespace qs::ui {

enum class Buttons { Ok, OkCancel };
enum class Icon { None, Exclamation, Information, Question, Error };
enum class Answer { Ok, Cancel };

// One box as it was asked for.
struct MessageBoxRequest {
    QPointer<QWidget> owner; // null for the default box
    bool owned = false;      // true for OwnedMessageBox
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

// The default message box: no owner, modal to the whole program. An empty
// title shows as "信息：". OK is the go-ahead; anything else is Cancel.
Answer ShowMessageBox(const QString& text, const QString& title = {}, Buttons buttons = Buttons::Ok,
                      Icon icon = Icon::None);

// A box owned by (and modal to) `owner`; closing it otherwise than with OK
// counts as Cancel.
Answer OwnedMessageBox(QWidget* owner, const QString& text, const QString& title, Buttons buttons = Buttons::Ok,
                       Icon icon = Icon::None);

// Replaces the real boxes (tests). An empty function restores them.
using MessageBoxHandler = std::function<Answer(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace qs::ui

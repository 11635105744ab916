#include "ui/MessageBox.h"

#include "ui/WindowTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>
#include <utility>

namespace qs::ui {
namespace {

MessageBoxHandler& installedHandler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon toolkitIcon(Icon icon) {
    switch (icon) {
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A box's title bar holds its title and only a close button (its flags are
// set with its modality). Where the toolkit draws that bar itself (Wayland,
// Qt 6.4) it draws its three buttons whatever the flags, and the title, in
// a 14-pixel font, centred on the whole width, is cut where the buttons
// begin (确认添加 as 确认添力 on a narrow box): the box is wide enough for
// the title to clear them, with the same room on its left.
constexpr int kTitleBarPixels = 14;
constexpr int kTitleBarButtonsRoom = 90; // three buttons, their spacing and the frame

void giveTitleBarRoom(QMessageBox& box) {
    QFont font = QApplication::font();
    font.setPixelSize(kTitleBarPixels);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 2 * kTitleBarButtonsRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The texts use "\r\n" line breaks; the toolkit wants plain "\n".
QString displayText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

Answer showRealBox(const MessageBoxRequest& request) {
    QMessageBox box(toolkitIcon(request.icon), request.title, displayText(request.text), QMessageBox::NoButton,
                    request.owner);
    box.setTextFormat(Qt::PlainText);
    // Window-modal boxes lose their title bar on Wayland compositors; there
    // every box is modal to the program, and one without an owner is still
    // given the active window as its transient parent, to be centred on it.
    const bool placesItself = WindowsPlaceThemselves();
    box.setWindowModality(request.owned && placesItself ? Qt::WindowModal : Qt::ApplicationModal);
    // After the modality, which gives the box the flags of a plain dialog.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (!placesItself && request.owner.isNull() && QGuiApplication::focusWindow() != nullptr) {
        box.winId();
        box.windowHandle()->setTransientParent(QGuiApplication::focusWindow());
    }
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Ctrl+C copies the title and the text, so that a message can be pasted
    // into a report (the toolkit's own box does this on one platform only).
    QObject::connect(new QShortcut(QKeySequence::Copy, &box), &QShortcut::activated, &box, [&box] {
        QGuiApplication::clipboard()->setText(box.windowTitle() + QLatin1Char('\n') + box.text());
    });
    if (request.buttons == Buttons::OkCancel)
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
    giveTitleBarRoom(box);
    box.exec();
    // On an OK / Cancel box, Esc and the close box give Cancel. (An OK-only
    // box takes Esc as its one button, whose answer nobody reads.)
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

Answer show(const MessageBoxRequest& request) {
    if (installedHandler()) return installedHandler()(request);
    return showRealBox(request);
}

} // namespace

Answer ShowMessageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    MessageBoxRequest request;
    request.text = text;
    request.title = title.isEmpty() ? QStringLiteral("信息：") : title;
    request.buttons = buttons;
    request.icon = icon;
    return show(request);
}

Answer OwnedMessageBox(QWidget* owner, const QString& text, const QString& title, Buttons buttons, Icon icon) {
    MessageBoxRequest request;
    request.owner = owner;
    request.owned = true;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.icon = icon;
    return show(request);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { installedHandler() = std::move(handler); }

} // namespace qs::ui

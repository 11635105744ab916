#include "ui/WindowTemplate.h"

#include "ui/PictureBox.h"

#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qs::ui {

namespace windows {

WindowTemplate Splash() {
    WindowTemplate t;
    t.size = {328, 176};
    t.roundedOutline = true;
    t.esc = EscKey::Nothing;
    t.taskbarButton = false;
    return t;
}

WindowTemplate Login() {
    WindowTemplate t;
    t.size = {300, 152};
    t.roundedOutline = true;
    return t;
}

WindowTemplate Account() {
    WindowTemplate t;
    t.size = {301, 155};
    t.frame = Frame::FixedCloseBox;
    return t;
}

WindowTemplate Main() {
    WindowTemplate t;
    t.size = {612, 488};
    t.frame = Frame::FixedMinimizeBox;
    t.enterMovesFocus = true;
    return t;
}

WindowTemplate List() {
    WindowTemplate t;
    t.size = {599, 380};
    t.draggable = true;
    return t;
}

WindowTemplate Detail() {
    WindowTemplate t;
    t.size = {612, 488};
    return t;
}

} // namespace windows

namespace {

// Carries out the settings that need events: background, outline, keys and
// dragging. It lives as a child of its window and filters the window's
// events (and its picture boxes' mouse events when dragging is on).
class WindowDecorator : public QObject {
public:
    WindowDecorator(QWidget* window, const WindowTemplate& settings)
        : QObject(window), window_(window), settings_(settings) {
        setObjectName(QStringLiteral("qsWindowDecorator"));
        window->installEventFilter(this);
        if (settings.draggable)
            for (PictureBox* box : window->findChildren<PictureBox*>()) box->installEventFilter(this);
    }

    void setBackground(const QPixmap& picture) {
        settings_.background = picture;
        window_->update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                if (watched == window_) paintBackground();
                return false;
            case QEvent::Resize:
                if (watched == window_ && settings_.roundedOutline) window_->setMask(RoundedOutline(window_->size()));
                return false;
            case QEvent::KeyPress:
                return watched == window_ && handleKey(static_cast<QKeyEvent*>(event));
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                return settings_.draggable && handleDrag(static_cast<QMouseEvent*>(event));
            default:
                return false;
        }
    }

private:
    void paintBackground() {
        if (settings_.background.isNull()) return;
        QPainter painter(window_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(window_->rect(), settings_.background);
    }

    // Key presses reach the window when the control with the focus left them.
    bool handleKey(QKeyEvent* key) {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        if (key->key() == Qt::Key_Escape) {
            if (settings_.esc == EscKey::CloseRequest) window_->close();
            return true; // also keeps a dialog from rejecting on its own
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && settings_.enterMovesFocus) {
            // The window moves the focus along its tab chain for a Tab key.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(window_, &tab);
            return true;
        }
        return false;
    }

    bool handleDrag(QMouseEvent* mouse) {
        const QPoint global = mouse->globalPosition().toPoint();
        switch (mouse->type()) {
            case QEvent::MouseButtonPress:
                if (mouse->button() != Qt::LeftButton) return false;
                dragOffset_ = global - window_->frameGeometry().topLeft();
                dragging_ = true;
                return true;
            case QEvent::MouseMove:
                if (!dragging_ || !(mouse->buttons() & Qt::LeftButton)) return false;
                window_->move(global - dragOffset_);
                return true;
            default:
                if (!dragging_ || mouse->button() != Qt::LeftButton) return false;
                dragging_ = false;
                return true;
        }
    }

    QWidget* window_;
    WindowTemplate settings_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

Qt::WindowFlags frameFlags(const WindowTemplate& settings, bool isDialog) {
    Qt::WindowFlags flags = isDialog ? Qt::Dialog : Qt::Window;
    switch (settings.frame) {
        case Frame::None:
            flags |= Qt::FramelessWindowHint;
            break;
        case Frame::FixedCloseBox:
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            break;
        case Frame::FixedMinimizeBox:
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
            break;
    }
    // Tool windows get no taskbar button from the window manager.
    if (!settings.taskbarButton) flags = (flags & ~Qt::Window & ~Qt::Dialog) | Qt::Tool;
    return flags;
}

} // namespace

QSize ClientSize(const WindowTemplate& settings) {
    if (settings.frame == Frame::None) return settings.size;
    return settings.size - QSize(6, 29);
}

void ApplyWindowTemplate(QWidget* window, const WindowTemplate& settings) {
    window->setWindowFlags(frameFlags(settings, qobject_cast<QDialog*>(window) != nullptr));
    if (settings.frame == Frame::None)
        window->resize(settings.size); // the effects resize these windows
    else
        window->setFixedSize(ClientSize(settings));
    if (!settings.icon.isNull()) window->setWindowIcon(settings.icon);
    delete window->findChild<WindowDecorator*>(QStringLiteral("qsWindowDecorator"), Qt::FindDirectChildrenOnly);
    new WindowDecorator(window, settings);
    if (settings.roundedOutline) window->setMask(RoundedOutline(window->size()));
    CentreOnScreen(window);
}

void SetWindowBackground(QWidget* window, const QPixmap& picture) {
    auto* decorator =
        window->findChild<WindowDecorator*>(QStringLiteral("qsWindowDecorator"), Qt::FindDirectChildrenOnly);
    if (decorator == nullptr) {
        WindowTemplate plain;
        plain.esc = EscKey::Nothing; // keys stay as they were without a template
        decorator = new WindowDecorator(window, plain);
    }
    decorator->setBackground(picture);
}

int RoundedCornerSize(QSize size) { return std::min(size.width() / 5, size.height() / 5); }

QRegion RoundedOutline(QSize size) {
    const int w = size.width();
    const int h = size.height();
    const int e = RoundedCornerSize(size);
    if (e < 2) return QRegion(0, 0, w, h);
    const int r = e / 2;
    // A cross of two rectangles, with a full e x e ellipse in each corner of
    // which only the outer quarter adds anything.
    QRegion outline(0, r, w, h - 2 * r);
    outline += QRegion(r, 0, w - 2 * r, h);
    outline += QRegion(0, 0, e, e, QRegion::Ellipse);
    outline += QRegion(w - e, 0, e, e, QRegion::Ellipse);
    outline += QRegion(0, h - e, e, e, QRegion::Ellipse);
    outline += QRegion(w - e, h - e, e, e, QRegion::Ellipse);
    return outline;
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace qs::ui

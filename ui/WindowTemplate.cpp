#include "ui/WindowTemplate.h"

#include "ui/PictureBox.h"
#include "ui/skin/SkinPictures.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

// What the window manager's border and title bar add to the client area of a
// framed window: the design's frame until a framed window has been shown,
// then the frame that window was given.
QSize& knownFrameExtra() {
    static QSize extra(6, 29);
    return extra;
}

bool hasFrame(const QWidget* window) {
    return window->isWindow() && !(window->windowFlags() & Qt::FramelessWindowHint);
}

// The frame becomes known only once the window manager has framed the shown
// window: it is asked for every few milliseconds, for two seconds at most.
constexpr int kFrameCheckInterval = 20;
constexpr int kFrameChecks = 100;

// Draws the frame of a box with a scrolling area (工作备注) once more, over
// the box's viewport. At a fractional scale (1.25, 1.5, 1.75) the viewport's
// rounded device rectangle covers the frame's left and bottom lines.
class FrameOverlay : public QWidget {
public:
    explicit FrameOverlay(QFrame* box) : QWidget(box), box_(box) {
        setObjectName(QStringLiteral("qsFrameOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(box->rect());
        box->installEventFilter(this);
        raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::Resize) setGeometry(box_->rect());
        if (watched == box_ && event->type() == QEvent::ChildAdded) raise();
        return false;
    }

protected:
    // The box's own frame, redrawn on whole device pixels: at whole scales
    // it is the same picture.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        if (!toDevice.isInvertible()) return;
        const QRectF device = toDevice.mapRect(QRectF(rect()));
        const QRect pixels(
            QPoint(int(std::ceil(device.left() - 0.01)), int(std::ceil(device.top() - 0.01))),
            QPoint(int(std::floor(device.right() + 0.01)) - 1, int(std::floor(device.bottom() + 0.01)) - 1));
        const int line = std::max(1, int(std::lround(toDevice.m11())));
        const QTransform toLogical = toDevice.inverted();
        const auto fill = [&](const QRect& area, const QColor& colour) {
            painter.fillRect(toLogical.mapRect(QRectF(area)), colour);
        };
        const QImage edges = styleFrame();
        fill(QRect(pixels.left(), pixels.top(), pixels.width(), line), edges.pixelColor(4, 0));
        fill(QRect(pixels.left(), pixels.bottom() - line + 1, pixels.width(), line), edges.pixelColor(4, 7));
        fill(QRect(pixels.left(), pixels.top(), line, pixels.height()), edges.pixelColor(0, 4));
        fill(QRect(pixels.right() - line + 1, pixels.top(), line, pixels.height()), edges.pixelColor(7, 4));
    }

    // The style's frame of the box, drawn on 8 x 8 pixels: the colour of each
    // edge is read from it.
    QImage styleFrame() const {
        QImage probe(8, 8, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::white);
        QPainter painter(&probe);
        QStyleOptionFrame option;
        option.initFrom(box_);
        option.rect = probe.rect();
        option.lineWidth = box_->lineWidth();
        option.midLineWidth = box_->midLineWidth();
        option.frameShape = box_->frameShape();
        option.state |= QStyle::State_Sunken;
        box_->style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, box_);
        return probe;
    }

private:
    QFrame* box_;
};

void keepFramesWhole(QWidget* window) {
    for (QAbstractScrollArea* box : window->findChildren<QAbstractScrollArea*>()) {
        if (box->window() != window || box->frameShape() != QFrame::StyledPanel) continue;
        if (box->findChild<FrameOverlay*>(QStringLiteral("qsFrameOverlay"), Qt::FindDirectChildrenOnly)) continue;
        new FrameOverlay(box);
    }
}

// Carries out the settings that need events: background, outline, keys and
// dragging, and centres a framed window again once its real frame is known.
// It lives as a child of its window and filters the window's events (and its
// picture boxes' mouse events when dragging is on).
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
            case QEvent::Show:
                if (watched != window_) return false;
                if (settings_.frame != Frame::None && framePolls_ == 0) awaitFrame();
                if (!WindowsPlaceThemselves()) stayOverOwner();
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
    // Centres the window again by its outer size once the window manager has
    // framed it, unless it was moved meanwhile. Later windows are centred by
    // that frame from the start.
    void awaitFrame() {
        if (!WindowsPlaceThemselves()) return;
        placedAt_ = window_->pos();
        auto* poll = new QTimer(this);
        poll->setInterval(kFrameCheckInterval);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            const QSize extra = window_->frameGeometry().size() - window_->size();
            const bool known = extra.width() > 0 || extra.height() > 0;
            if (!known && ++framePolls_ < kFrameChecks) return;
            poll->deleteLater();
            framePolls_ = kFrameChecks;
            if (!known) return;
            knownFrameExtra() = extra;
            if (window_->isVisible() && window_->pos() == placedAt_) CentreOnScreen(window_);
        });
        framePolls_ = 1;
        poll->start();
    }

    // A modal window without a parent (the detail window) belongs to the
    // window it was opened from, so that a compositor centres it there.
    void stayOverOwner() {
        QWindow* handle = window_->windowHandle();
        QWindow* owner = QGuiApplication::focusWindow();
        if (handle == nullptr || owner == nullptr || owner == handle || handle->transientParent() != nullptr) return;
        if (window_->isModal()) handle->setTransientParent(owner);
    }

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
                if (!WindowsPlaceThemselves()) {
                    // The compositor moves the window; it only has to be asked.
                    if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
                    return true;
                }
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
    QPoint placedAt_;    // where the window was when it was first shown
    int framePolls_ = 0; // kFrameChecks once the frame is known or given up on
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
    // A window given no icon shows the program's, as the executable's own
    // icon would be shown: without an owner (the account window on the first
    // start) it would otherwise show a blank one.
    window->setWindowIcon(settings.icon.isNull() ? ProgramIcon() : settings.icon);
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
    window->setPalette(SkinPalette());
    keepFramesWhole(window);
    // A control with a style sheet of its own does not inherit its window's
    // palette: it is given the skin's directly, keeping the colours it set.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window || !control->testAttribute(Qt::WA_StyleSheet)) continue;
        control->setPalette(control->testAttribute(Qt::WA_SetPalette) ? control->palette().resolve(SkinPalette())
                                                                      : SkinPalette());
    }
}

QPalette SkinPalette() {
    const QColor face(239, 239, 239);
    const QColor light = face.lighter(150);
    const QColor dark = face.darker(150);
    const QColor mid = face.darker(130);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette palette(Qt::black, face, light, dark, mid, Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    palette.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    palette.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    // Every role counts as set, so no change of the desktop's palette
    // reaches the window or its controls.
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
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

bool WindowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = window->frameGeometry();
    // Before the window manager has framed the window, its frame is the one
    // the last framed window got.
    if (hasFrame(window) && frame.size() == window->size()) frame.setSize(frame.size() + knownFrameExtra());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void GiveKeyboardBack(QWidget* window) {
    if (window == nullptr || !window->isVisible() || window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
}

} // namespace qs::ui

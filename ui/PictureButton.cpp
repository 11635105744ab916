/*
 * Draws a skinned push button from up to four face pictures chosen by state. currentFace() ranks
 * the states and currentPicture() maps the face to a picture, falling back to the hot or normal
 * one when a face has none. The hot_ flag is set by enter and leave events and cleared when the
 * button is disabled. Every setter and state change calls update(), so paintEvent redraws with the
 * new face. The caption goes over the face in the palette's button-text colour, or in a fixed
 * colour while disabled.
 */
#include "ui/PictureButton.h"

#include <QEvent>
#include <QPainter>

namespace qs::ui {

namespace {
const QColor kDisabledCaption(96, 120, 144);
} // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // The pressed picture is not set here, so a pressed button shows the hot face until
    // setPressedPicture is called.
    setPictures(QPixmap(QStringLiteral(":/skin/button-normal.gif")), QPixmap(QStringLiteral(":/skin/button-hot.gif")),
                QPixmap(QStringLiteral(":/skin/button-disabled.gif")));
}

void PictureButton::setNormalPicture(const QPixmap& picture) {
    normal_ = picture;
    update();
}
void PictureButton::setHotPicture(const QPixmap& picture) {
    hotPicture_ = picture;
    update();
}
void PictureButton::setPressedPicture(const QPixmap& picture) {
    pressed_ = picture;
    update();
}
void PictureButton::setDisabledPicture(const QPixmap& picture) {
    disabled_ = picture;
    update();
}

// The pressed picture keeps whatever it held before.
void PictureButton::setPictures(const QPixmap& normal, const QPixmap& hot, const QPixmap& disabled) {
    normal_ = normal;
    hotPicture_ = hot;
    disabled_ = disabled;
    update();
}

// Only the Active and Inactive groups change; a disabled caption ignores the palette and uses
// kDisabledCaption in paintEvent.
void PictureButton::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::ButtonText, color);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    setPalette(p);
}

// Disabled wins over pressed and pressed over hot, so a disabled button under the mouse still
// shows its disabled face.
PictureButton::Face PictureButton::currentFace() const {
    if (!isEnabled()) return Face::Disabled;
    if (isDown()) return Face::Pressed;
    if (hot_) return Face::Hot;
    return Face::Normal;
}

QPixmap PictureButton::currentPicture() const {
    switch (currentFace()) {
        case Face::Disabled:
            return disabled_.isNull() ? normal_ : disabled_;
        case Face::Pressed:
            if (!pressed_.isNull()) return pressed_;
            [[fallthrough]];
        case Face::Hot:
            return hotPicture_.isNull() ? normal_ : hotPicture_;
        case Face::Normal:
            break;
    }
    return normal_;
}

// Without a normal picture the hint is a fixed size; with one, the button asks for the picture's
// own size.
QSize PictureButton::sizeHint() const { return normal_.isNull() ? QSize(69, 24) : normal_.size(); }

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap face = currentPicture();
    if (face.isNull()) {
        // No skin at all: a plain face, so the button stays recognisable.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? QColor(96, 160, 224) : QColor(160, 216, 249));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), face);
    }
    // The pale disabled face needs a caption darker than the usual grey.
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText) : kDisabledCaption);
    painter.setFont(font());
    // Pressed captions move down one pixel, as the face seems to sink.
    const QRect textRect = currentFace() == Face::Pressed ? rect().translated(1, 1) : rect();
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::changeEvent(QEvent* event) {
    // A button disabled under the mouse gets no leave event later.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) hot_ = false;
    QAbstractButton::changeEvent(event);
}

} // namespace qs::ui

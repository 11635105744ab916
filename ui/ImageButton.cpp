/*
 * Draws a button entirely from pictures. The setters store up to three faces and a transparent
 * colour, and each setter repaints. Enter and leave events track the pointer. Each paint picks a
 * face from the pressed and hover state, falls back to the normal face when that one is missing,
 * masks out the transparent colour and stretches the result over the whole widget.
 */
#include "ui/ImageButton.h"

#include <QBitmap>
#include <QPainter>

namespace qs::ui {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setNormalPicture(const QPixmap& picture) {
    normal_ = picture;
    update();
}
void ImageButton::setHotPicture(const QPixmap& picture) {
    hot_ = picture;
    update();
}
void ImageButton::setPressedPicture(const QPixmap& picture) {
    pressed_ = picture;
    update();
}

void ImageButton::setTransparentColor(const QColor& color) {
    transparent_ = color;
    update();
}

ImageButton::Face ImageButton::currentFace() const {
    // Pressed wins over hover, so a button held down with the pointer still on it shows the
    // pressed face.
    if (isDown()) return Face::Pressed;
    if (underMouse_) return Face::Hot;
    return Face::Normal;
}

QPixmap ImageButton::currentPicture() const {
    QPixmap face = normal_;
    if (currentFace() == Face::Pressed && !pressed_.isNull()) face = pressed_;
    if (currentFace() == Face::Hot && !hot_.isNull()) face = hot_;
    return withTransparency(face);
}

QPixmap ImageButton::withTransparency(const QPixmap& picture) const {
    if (picture.isNull() || !transparent_.isValid()) return picture;
    QPixmap masked = picture;
    // Pixels of exactly the transparent colour become holes in the mask; only the copy is masked,
    // and the stored face stays as it was.
    masked.setMask(picture.createMaskFromColor(transparent_, Qt::MaskInColor));
    return masked;
}

QSize ImageButton::sizeHint() const { return normal_.isNull() ? QSize(16, 16) : normal_.size(); }

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), currentPicture());
}

void ImageButton::enterEvent(QEnterEvent* event) {
    underMouse_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    underMouse_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace qs::ui

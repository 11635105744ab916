/*
 * Keeps a copy of the picture and repaints at once; each paint stretches it over the whole widget
 * with smooth scaling, and a null picture paints nothing.
 */
#include "ui/PictureBox.h"

#include <QPainter>

namespace qs::ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
}

} // namespace qs::ui

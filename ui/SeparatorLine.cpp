/*
 * Each paint fills a one-pixel strip in kColor along the top or left edge, by the widget's current
 * shape.
 */
#include "ui/SeparatorLine.h"

#include <QPainter>

namespace qs::ui {

SeparatorLine::SeparatorLine(QWidget* parent) : QWidget(parent) {}

void SeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect line = isHorizontal() ? QRect(0, 0, width(), 1) : QRect(0, 0, 1, height());
    painter.fillRect(line, kColor);
}

} // namespace qs::ui

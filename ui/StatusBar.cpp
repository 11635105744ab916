/*
 * Keeps two parallel lists, part widths and part texts, which setPartWidths sizes together.
 * partRect places a part by adding up the widths before it, and paintEvent draws every part as a
 * sunken panel in that rectangle. A text change repaints only its own part's rectangle.
 */
#include "ui/StatusBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace qs::ui {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void StatusBar::setPartWidths(const QList<int>& widths) {
    widths_ = widths;
    // resize keeps the texts at indices that remain and adds empty ones, so texts_ always has one
    // entry per width.
    texts_.resize(widths.size());
    update();
}

void StatusBar::setPartText(int index, const QString& text) {
    if (index < 0 || index >= partCount()) return;
    texts_[index] = text;
    update(partRect(index));
}

QString StatusBar::partText(int index) const { return index >= 0 && index < partCount() ? texts_[index] : QString(); }

QRect StatusBar::partRect(int index) const {
    if (index < 0 || index >= partCount()) return {};
    int left = 0;
    // Example: widths {100, 50, 80} give part 2 a left edge of 150 and a width of 80; every part
    // spans the bar's full height.
    for (int i = 0; i < index; ++i) left += widths_[i];
    return QRect(left, 0, widths_[index], height());
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shade = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    for (int i = 0; i < partCount(); ++i) {
        // Each part is a shallow sunken panel with its text at the left.
        const QRect part = partRect(i).adjusted(1, 2, -2, -1);
        painter.setPen(shade);
        painter.drawLine(part.topLeft(), part.topRight());
        painter.drawLine(part.topLeft(), part.bottomLeft());
        painter.setPen(light);
        painter.drawLine(part.bottomLeft(), part.bottomRight());
        painter.drawLine(part.topRight(), part.bottomRight());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(part.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, texts_[i]);
    }
}

} // namespace qs::ui

#include "ui/TransparentLabel.h"

#include <QPainter>
#include <QStyle>

namespace qs::ui {

TransparentLabel::TransparentLabel(QWidget* parent) : QLabel(parent) { setAutoFillBackground(false); }

TransparentLabel::TransparentLabel(const QString& text, QWidget* parent) : TransparentLabel(parent) { setText(text); }

void TransparentLabel::setShadow(bool on) {
    shadow_ = on;
    update();
}

void TransparentLabel::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor TransparentLabel::textColor() const { return palette().color(QPalette::WindowText); }

void TransparentLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The text is drawn as it is: labels show record texts ("A&B"), and
    // only a label that gives the focus to a buddy has a mnemonic.
    int flags = static_cast<int>(alignment());
    if (buddy()) flags |= Qt::TextShowMnemonic;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    if (shadow_) {
        painter.setPen(Qt::white);
        painter.drawText(area.translated(1, 1), flags, text());
    }
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, foregroundRole()));
    painter.drawText(area, flags, text());
}

} // namespace qs::ui

#pragma once
// A text label without a background of its own: the window's picture shows
// around its text. Font, colour (the palette's window-text colour, so forms
// may set it either way), alignment and word wrap as on any label; with the
// shadow on, a white copy of the text is drawn one pixel right of and one
// pixel below the text, under it. The text is drawn literally ("A&B" shows
// its ampersand) unless the label has a buddy. Mouse presses pass to the
// parent.
#include <QLabel>

namespace qs::ui {

class TransparentLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool shadow READ hasShadow WRITE setShadow)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
public:
    explicit TransparentLabel(QWidget* parent = nullptr);
    explicit TransparentLabel(const QString& text, QWidget* parent = nullptr);

    void setShadow(bool on);
    bool hasShadow() const { return shadow_; }

    void setTextColor(const QColor& color);
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shadow_ = false;
};

} // namespace qs::ui

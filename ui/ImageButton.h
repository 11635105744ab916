#pragma once
// A picture-only button (the small close buttons, the large exit button):
// the normal face, the hot face while the mouse is over it, the pressed face
// while the left button holds it down. A state without a face of its own
// shows the normal face. No frame and no focus rectangle.
//
// With a transparent colour set, pixels of exactly that colour in every face
// are left undrawn (the exit button's white surround).
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace qs::ui {

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { Normal, Hot, Pressed };

    explicit ImageButton(QWidget* parent = nullptr);

    void setNormalPicture(const QPixmap& picture);
    void setHotPicture(const QPixmap& picture);
    void setPressedPicture(const QPixmap& picture);
    // An invalid colour turns transparency off.
    void setTransparentColor(const QColor& color);

    Face currentFace() const;
    QPixmap currentPicture() const; // with transparency applied

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap withTransparency(const QPixmap& picture) const;

    QPixmap normal_, hot_, pressed_;
    QColor transparent_;
    bool underMouse_ = false;
};

} // namespace qs::ui

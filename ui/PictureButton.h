#pragma once
// The skinned push button: a face picture per state with the caption drawn
// centred over it. No border line and no focus rectangle of its own.
//
// Faces: normal; hot while the mouse is over the button; pressed while the
// left button holds it down (the hot face, then the normal face, when no
// pressed face is given); disabled (the normal face when none is given).
// Each face is stretched over the whole button. A new button starts with the
// skin's button pictures.
#include <QAbstractButton>
#include <QPixmap>

namespace qs::ui {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { Normal, Hot, Pressed, Disabled };

    explicit PictureButton(QWidget* parent = nullptr);

    void setNormalPicture(const QPixmap& picture);
    void setHotPicture(const QPixmap& picture);
    void setPressedPicture(const QPixmap& picture);
    void setDisabledPicture(const QPixmap& picture);
    // Normal, hot and disabled at once: what every window does at creation.
    void setPictures(const QPixmap& normal, const QPixmap& hot, const QPixmap& disabled);

    void setTextColor(const QColor& color);

    // The state whose face shows now, and the picture drawn for it.
    Face currentFace() const;
    QPixmap currentPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap normal_, hotPicture_, pressed_, disabled_;
    bool hot_ = false;
};

} // namespace qs::ui

#pragma once
// A box that shows its picture stretched over the whole box (the title and
// border strips). Without a picture it draws nothing.
#include <QPixmap>
#include <QWidget>

namespace qs::ui {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace qs::ui

#pragma once
// A one-pixel rule in RGB(128, 128, 255): horizontal along the top edge of a
// box wider than high, otherwise vertical along its left edge.
#include <QColor>
#include <QWidget>

namespace qs::ui {

class SeparatorLine : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kColor{128, 128, 255};

    explicit SeparatorLine(QWidget* parent = nullptr);

    bool isHorizontal() const { return width() >= height(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qs::ui

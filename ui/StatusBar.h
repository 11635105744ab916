#pragma once
// A status bar of fixed-width parts, left to right, addressed by their
// 0-based index. A text for an index outside the parts is ignored.
#include <QList>
#include <QString>
#include <QWidget>

namespace qs::ui {

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Sets the parts; texts of parts that remain are kept.
    void setPartWidths(const QList<int>& widths);
    int partCount() const { return static_cast<int>(widths_.size()); }

    void setPartText(int index, const QString& text);
    QString partText(int index) const; // empty outside the parts

    // Where part `index` is drawn, in the bar's coordinates.
    QRect partRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> widths_;
    QList<QString> texts_;
};

} // namespace qs::ui

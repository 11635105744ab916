/*
 * Computes WCAG relative luminance and contrast ratio, and builds a dark and a light palette. It
 * also measures the contrast of a drawn item-view cell: it grabs the viewport and counts the
 * colour of every pixel in the cell. The most frequent colour is taken as the background, and the
 * result is the highest contrast any colour found there has against it.
 */
#include "ui/testing/Contrast.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace qs::ui::testing {

double Luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Decodes one sRGB channel to linear light: small values are scaled linearly, the rest
        // follow the 2.4 power curve. For example, 255 gives 1.0 and 0 gives 0. Alpha is not used.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Adding 0.05 to both values keeps the ratio finite for black. White against black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette DarkThemePalette() {
    // The base colour 53 fills every role, then the roles the checks read are set one by one.
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(36, 36, 36));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 238));
    dark.setColor(QPalette::Base, QColor(24, 24, 24));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, QColor(238, 238, 238));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 238));
    return dark;
}

QPalette LightThemePalette() { return QApplication::style()->standardPalette(); }

double CellContrast(QAbstractItemView* view, int row, int column) {
    const QModelIndex index = view->model()->index(row, column);
    const QImage image = view->viewport()->grab().toImage();
    // The grab is in device pixels, so the logical cell rectangle is scaled by the ratio. At a
    // ratio of 2, a 100 x 20 cell covers 200 x 40 pixels.
    const qreal ratio = image.devicePixelRatio();
    // Clear of the grid lines and the focus frame.
    const QRect cell = view->visualRect(index).adjusted(2, 2, -2, -2);
    const QRect area(cell.topLeft() * ratio, cell.size() * ratio);
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    // When two colours tie, the one the hash visits first wins.
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    // Starting at 1 means a cell of a single colour gives 1, since the background compared with
    // itself is also 1.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ContrastRatio(it.key(), background));
    return best;
}

} // namespace qs::ui::testing

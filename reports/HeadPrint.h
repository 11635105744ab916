#pragma once
// The block that ends the printed month: the head of the change history at
// the moment of printing (its hash, the first 16 hex digits large and the
// whole hash small, and the number of entries) with the hash as a QR code,
// so that a signed sheet fixes the history as it then stood.
#include <QRectF>
#include <string>

class QPainter;
class QFont;

namespace qs::reports {

struct PrintedHead {
    std::string hash; // SHA-256 in 64 lower-case hexadecimal digits
    long long entries = 0;
};

// Its height on a page of `dotsPerPoint` dots to a point.
double HeadBlockHeight(double dotsPerPoint);

// Draws it along the top of `area` (the width of the page's body), in the
// family of `font`.
void DrawHeadBlock(QPainter& painter, const QRectF& area, const PrintedHead& head, const QFont& font,
                   double dotsPerPoint);

} // namespace qs::reports

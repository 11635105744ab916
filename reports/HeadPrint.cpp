/*
 * Draws the block that closes a printed month: a grey rule across the top of the area, the head's
 * hash as a QR code on the left, and beside it a caption with the entry count, the first 16 hex
 * digits large, the whole hash small and a note on checking it. HeadBlockHeight gives the room
 * this takes, so a caller sizes the area with it before calling DrawHeadBlock.
 */
#include "reports/HeadPrint.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <optional>

#include "history/evidence/QrCode.h"

namespace qs::reports {
namespace {

// The code's side, quiet zone included: large enough for a phone and for
// zbarimg on a page drawn at 150 dpi.
constexpr double kCodePoints = 84;

} // namespace

// The code's side plus 10 points for the rule at 2 points and the code starting 6 points down; at
// 300 dpi a point is 300/72 ≈ 4.17 dots, so 94 points make about 392 dots.
double HeadBlockHeight(double dotsPerPoint) { return (kCodePoints + 10) * dotsPerPoint; }

void DrawHeadBlock(QPainter& painter, const QRectF& area, const PrintedHead& head, const QFont& font,
                   double dotsPerPoint) {
    // Saved here and restored at the end, so the pen, fonts and the antialiasing turned off below
    // do not carry into the caller's later drawing.
    painter.save();
    const double top = area.top() + 6 * dotsPerPoint;
    const double side = kCodePoints * dotsPerPoint;
    painter.setPen(QPen(QColor(120, 120, 120), 0.5 * dotsPerPoint));
    painter.drawLine(QPointF(area.left(), area.top() + 2 * dotsPerPoint),
                     QPointF(area.right(), area.top() + 2 * dotsPerPoint));

    // The code, its quiet zone white, each dark module a square.
    const QRectF code(area.left(), top, side, side);
    // When QrOf yields no matrix the square stays blank, but the text is still placed to its
    // right.
    if (const std::optional<evidence::QrMatrix> matrix = evidence::QrOf(head.hash)) {
        // A module is the side divided by the matrix's modules plus the quiet zone on both sides,
        // so code and quiet zone together fill the square exactly.
        const double module = side / (matrix->size + 2 * evidence::kQrQuietZone);
        // Without antialiasing, neighbouring dark squares meet edge to edge with no grey seams
        // between them.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The white fill makes the quiet zone and every light module; only the dark modules are
        // drawn after it.
        painter.fillRect(code, Qt::white);
        for (int y = 0; y < matrix->size; ++y)
            for (int x = 0; x < matrix->size; ++x)
                if (matrix->dark(x, y))
                    painter.fillRect(QRectF(code.left() + (x + evidence::kQrQuietZone) * module,
                                            code.top() + (y + evidence::kQrQuietZone) * module, module, module),
                                     Qt::black);
    }

    const double left = code.right() + 10 * dotsPerPoint;
    const double width = area.right() - left;
    const QString hash = QString::fromStdString(head.hash);
    QFont caption = font;
    caption.setPointSizeF(9);
    caption.setBold(true);
    painter.setPen(Qt::black);
    painter.setFont(caption);
    // The lambda draws each line at y and then moves y down by that line's height, so lines stack
    // in the order they are called.
    double y = top + 4 * dotsPerPoint;
    const auto line = [&](const QFont& chosen, const QString& text, double height) {
        painter.setFont(chosen);
        painter.drawText(QRectF(left, y, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += height;
    };
    line(caption, QStringLiteral("打印时的修改记录：共 %1 条，链头如下").arg(head.entries), 14 * dotsPerPoint);
    QFont large(QStringLiteral("DejaVu Sans Mono"));
    large.setStyleHint(QFont::Monospace);
    large.setPointSizeF(18);
    large.setBold(true);
    line(large, hash.left(16), 26 * dotsPerPoint);
    QFont small = large;
    small.setPointSizeF(7);
    small.setBold(false);
    line(small, hash, 11 * dotsPerPoint);
    QFont note = font;
    note.setPointSizeF(7.5);
    line(note, QStringLiteral("用 qingsong verify --head 加上面的完整链头，可核对打印之后修改记录有没有被改动。"),
         12 * dotsPerPoint);
    painter.restore();
}

} // namespace qs::reports

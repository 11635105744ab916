#include "history/evidence/QrCode.h"

#include <memory>

#include <qrencode.h>

namespace qs::evidence {

std::optional<QrMatrix> QrOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * code->width;
    matrix.modules.resize(count);
    // The lowest bit of each byte is the module's colour; the others say
    // what the encoder used it for.
    for (std::size_t i = 0; i < count; ++i) matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

} // namespace qs::evidence

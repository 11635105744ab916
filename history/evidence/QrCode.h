#pragma once
// The QR code of a text as a plain square of modules, for a printed page
// to draw: no picture, no toolkit.
#include <optional>
#include <string_view>
#include <vector>

namespace qs::evidence {

struct QrMatrix {
    int size = 0;              // modules on a side, without the quiet zone
    std::vector<bool> modules; // size × size, row by row; true is dark

    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * size + x]; }
};

// The quiet zone a reader needs around the code, in modules.
inline constexpr int kQrQuietZone = 4;

// The smallest code of error correction level M that holds `text` as bytes;
// nothing when no code holds it (beyond some 2,300 bytes).
std::optional<QrMatrix> QrOf(std::string_view text);

} // namespace qs::evidence

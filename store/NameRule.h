#pragma once
// The rule for field names and aliases (GBK bytes): 1 to 16 bytes, the first
// character a half- or full-width letter or a Chinese character, the others
// letters, digits (half- or full-width) or Chinese characters. Names are
// compared without regard to letter case, full-width letters included.
#include <string>
#include <string_view>

namespace qs {

bool IsValidName(std::string_view gbk);

// The name with every half- and full-width capital letter made small, so
// that two names are equal without regard to case exactly when their folded
// forms are equal byte for byte.
std::string FoldCase(std::string_view gbk);

} // namespace qs

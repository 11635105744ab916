#pragma once

namespace qs {

// The program's about box: name, version and author credit.
void ShowAboutBox();

} // namespace qs

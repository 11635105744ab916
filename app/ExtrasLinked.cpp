// Compiled into a program that links everything the module holds (the tests
// and tools of the windows): the table is given directly, and no module is
// loaded.
#include "app/Extras.h"

namespace qs {
namespace {

[[maybe_unused]] const bool kGiven = (SetLinkedExtras(&ExtrasTable()), true);

} // namespace
} // namespace qs

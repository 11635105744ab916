// The entry of the windows' module, qingsong-extras.so: the executable finds
// the module's table by this one name (app/Extras.cpp).
#include "app/Extras.h"

extern "C" const qs::Extras* qs_extras_table() { return &qs::ExtrasTable(); }

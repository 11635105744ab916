#pragma once
// The setter of the calling thread's last error. Internal to the store;
// the codes are named in store/Vocabulary.h, and callers read
// LastErrorCode().
#include "store/Vocabulary.h"

namespace qs::err {

// Sets the calling thread's last error; returns code == 0 so that an
// operation can end with `return fail(code);`.
bool setLastError(int code);
inline bool fail(int code) { return setLastError(code); }

} // namespace qs::err

#pragma once
// The store's error codes by name, and the setter of the calling thread's
// last error. Internal to the store; callers read LastErrorCode().
namespace qs::err {

inline constexpr int kNone = 0;
inline constexpr int kCreateFailed = -2;
inline constexpr int kFileNotFound = -3;
inline constexpr int kBadPath = -4;
inline constexpr int kTooManyFiles = -5;
inline constexpr int kNoAccess = -6;
inline constexpr int kHardwareFault = -11;
inline constexpr int kSharingConflict = -12;
inline constexpr int kDiskFull = -14;
inline constexpr int kNoFields = -16;
inline constexpr int kBadFieldType = -17;
inline constexpr int kBadFieldName = -18;
inline constexpr int kBadFieldSize = -19;
inline constexpr int kDuplicateField = -20;
inline constexpr int kOpenFailed = -21;
inline constexpr int kNotRecordFile = -22;
inline constexpr int kVersionTooNew = -23;
inline constexpr int kBadAlias = -24;
inline constexpr int kBeforeFirst = -25;
inline constexpr int kAfterLast = -26;
inline constexpr int kAlreadyOpen = -38;
inline constexpr int kFieldNotFound = -40;
inline constexpr int kFieldReadFailed = -46;
inline constexpr int kFileSizeWrong = -48;
inline constexpr int kOutOfMemory = -55;
inline constexpr int kNoCurrentRecord = -60;
inline constexpr int kNoSuchField = -61;
inline constexpr int kRecordReadFailed = -62;
inline constexpr int kRecordWriteFailed = -63;
inline constexpr int kCountFailed = -65;
inline constexpr int kFileNotOpen = -66;
inline constexpr int kNoCurrentFile = -67;
inline constexpr int kKindMismatch = -72;
inline constexpr int kWrongPassword = -78;
inline constexpr int kPasswordRewriteFailed = -79;
inline constexpr int kBadPasswordText = -80;
// A read past the last record reports "文件指针定位失败".
inline constexpr int kPastEnd = -10;

// Sets the calling thread's last error; returns code == 0 so that an
// operation can end with `return fail(code);`.
bool setLastError(int code);
inline bool fail(int code) { return setLastError(code); }

} // namespace qs::err

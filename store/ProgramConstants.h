#pragma once
// The program's fixed secrets and texts. Every stored password digest
// depends on kFixedKeyBlock and kCreditText, and every record file on the
// access password: none of them may change once record files exist.
#include <cstddef>
#include <cstring>
#include <string>

namespace qs {

// The cipher key: the text form of this block ends at its first zero byte,
// so the key is the 6 bytes "Qs7kLm".
inline constexpr unsigned char kFixedKeyBlock[16] = {'Q', 's', '7', 'k', 'L', 'm', 0};

// The cipher key as the text every encipherment uses: the block up to its
// first zero byte.
inline std::string FixedKeyText() {
    const char* block = reinterpret_cast<const char*>(kFixedKeyBlock);
    return std::string(block, strnlen(block, sizeof kFixedKeyBlock));
}

// The access password of both record files, enciphered with RC4 under the
// cipher key. Deciphered, it is an 11-byte text.
inline constexpr unsigned char kAccessPasswordCipher[11] = {0xdd, 0xa2, 0x07, 0x53, 0xbf, 0x31,
                                                            0xa2, 0x88, 0x47, 0x1b, 0x8a};

// The program's name and version as its windows show them. CMake reads its
// project version from kProgramVersion, and the desktop entry's name from
// kProgramName.
inline constexpr char kProgramName[] = "青松记事簿";
inline constexpr char kProgramVersion[] = "V1.1";

// The name of the installation's folder (~/.local/share/qingsong-worklog),
// which tools/run.sh reads from here; it also marks the calendar events the
// program exports as its own.
inline constexpr char kInstallFolderName[] = "qingsong-worklog";

// The program's one identity on the desktop: the desktop entry's file name,
// the windows' Wayland app id and X11 class, the AppStream id and the
// icon's name. CMake reads it from this line.
inline constexpr char kDesktopAppId[] = "io.github.qingsong.worklog";

// The splash window's author credit; the password digest derives its salt
// from these characters (UTF-8 here, GBK when used).
inline constexpr char kCreditText[] = "青松工作室";

// The splash window's contact line.
inline constexpr char kContactText[] = "作者：青松";

} // namespace qs

#pragma once
// The evidence package: one zip holding the files that show a month's work
// (named by their caller), a manifest of their SHA-256 digests that
// `sha256sum -c` checks, an RFC 3161 time-stamp request for the manifest
// and a guide in plain Chinese (说明.txt) on having it stamped, verifying
// the reply and what to keep.
#include <string>
#include <vector>

namespace qs::evidence {

// A file of the package: its name in the zip (UTF-8, no folder) and its bytes.
struct PackedFile {
    std::string name;
    std::string bytes;
    std::string about; // what it holds, a line of the guide ("这个月的全部记录")
};

inline constexpr const char* kManifestName = "manifest.sha256";
inline constexpr const char* kRequestName = "manifest.sha256.tsq";
inline constexpr const char* kReplyName = "manifest.sha256.tsr"; // the reply the guide asks the user to keep
inline constexpr const char* kGuideName = "说明.txt";

// A failure said in the program's words, empty for none.
struct Outcome {
    std::string error;
    bool ok() const { return error.empty(); }
};

// "<64 hex digits>  <name>\n" for each file, in order: the format of
// sha256sum, whose -c checks it.
std::string ManifestText(const std::vector<PackedFile>& files);

// The guide of a package of `files`; `period` names what it covers
// ("2026 年 12 月").
std::string GuideText(const std::vector<PackedFile>& files, const std::string& period);

// Why a name cannot be a file of the package (empty, a folder in it, a
// character sha256sum would escape or a shell trips on, one of the
// package's own names, a name given twice); empty when every name is fine.
std::string NamesProblem(const std::vector<PackedFile>& files);

// The zip of the files, the manifest, the request and the guide, in bytes,
// for its writer to put in place through files/SafeFile.h. A failure (a
// name refused, no random bytes for the request, libzip) leaves `zip` empty.
Outcome PackageBytes(const std::vector<PackedFile>& files, const std::string& period, std::string& zip);

} // namespace qs::evidence

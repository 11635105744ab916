#pragma once
// RFC 3161 time stamps of a file's SHA-256 digest: the request a trusted
// time-stamp service signs (a .tsq), and the check of its reply (a .tsr)
// against the file. OpenSSL's TS functions do the ASN.1 and the signature;
// they are used in this room alone.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qs::evidence {

// The request (DER) for a SHA-256 digest given as 64 hexadecimal digits:
// version 1, a random 64-bit nonce, and the service's certificate asked
// for (certReq), so that the reply carries what checks its signature.
// Nothing when the digest is not 64 hexadecimal digits or the system gives
// no random bytes.
std::optional<std::string> TimestampRequest(std::string_view sha256Hex);

// How far a reply's signature could be checked.
enum class Signature {
    Trusted,    // valid, by a time-stamping certificate that chains to a trusted authority
    Untrusted,  // valid by the certificate the reply carries, which no trusted authority vouches for
    Invalid,    // the signature does not hold, or the reply carries nothing to check it with
    NotChecked, // the reply was refused before (unreadable, not granted)
};

// Which authorities are trusted: the system's store of certificates
// (/etc/ssl/certs), and a file of further ones (PEM) when named.
struct Trust {
    bool systemStore = true;
    std::string caFile;
};

// What the check of a reply found, each point apart.
struct TimestampCheck {
    bool readable = false;       // a time-stamp reply at all (DER)
    bool granted = false;        // its status is granted (or granted with modifications)
    bool imprintMatches = false; // it stamps SHA-256 of the file, exactly
    Signature signature = Signature::NotChecked;
    std::string time;            // the moment stamped, "2026-12-13 08:30:05 UTC"; empty when not granted
    std::string authority;       // the signing certificate's subject, when the reply carries it
    std::string signatureReason; // why the signature is not Trusted, in OpenSSL's words

    // A reply is taken only when it is granted, stamps this very file and
    // its signature holds; whether an authority the system trusts vouches
    // for the signer is said beside it (Untrusted is taken, and told).
    bool accepted() const { return readable && granted && imprintMatches && signature != Signature::Invalid; }
};

// Checks the reply `reply` (DER) against the bytes of the file it should
// stamp.
TimestampCheck CheckTimestamp(std::string_view reply, std::string_view file, const Trust& trust = {});

// The check as the command line tells it, in Chinese: a line per point
// (状态, 摘要, 签名, 时间) and the verdict. `accepted` is check.accepted().
std::string TimestampReport(const TimestampCheck& check);

// A reply file and a manifest are a few kilobytes; anything larger is
// refused before it is read.
inline constexpr std::size_t kMaxTimestampFileBytes = 1024 * 1024;

// Reads the two files (regular files of at most kMaxTimestampFileBytes,
// links followed) and checks the reply against the manifest. A file that
// cannot be read gives its reason in `problem` and no check.
struct TimestampFilesCheck {
    std::string problem; // in Chinese, naming the file; empty when both were read
    TimestampCheck check;
};
TimestampFilesCheck CheckTimestampFiles(const std::string& replyPath, const std::string& manifestPath,
                                        const Trust& trust = {});

} // namespace qs::evidence

/*
 * Makes and checks RFC 3161 time stamps with OpenSSL. TimestampRequest turns a 64-digit SHA-256
 * hex digest into a DER request carrying a random nonce and asking for the service's certificate.
 * CheckTimestampFiles reads a reply and a manifest, each capped in size, and passes them to
 * CheckTimestamp. CheckTimestamp parses the reply, checks its status, compares its imprint with
 * the manifest's digest and hands the signature to checkSignature. TimestampReport turns the
 * resulting TimestampCheck into the text shown to the user. OpenSSL objects are held in Owned
 * pointers, and the error queue is cleared after steps whose errors are not reported.
 */
#include "history/evidence/Timestamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include "crypto/Sha256.h"

namespace qs::evidence {
namespace {

// Owned below is a unique_ptr that frees through the given OpenSSL function, so each object is
// released on every return.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Request = Owned<TS_REQ, TS_REQ_free>;
using Imprint = Owned<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free>;
using Algorithm = Owned<X509_ALGOR, X509_ALGOR_free>;
using BigNumber = Owned<BIGNUM, BN_free>;
using Integer = Owned<ASN1_INTEGER, ASN1_INTEGER_free>;
using Reply = Owned<TS_RESP, TS_RESP_free>;
using VerifyContext = Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;
using Store = Owned<X509_STORE, X509_STORE_free>;
using Bio = Owned<BIO, BIO_free_all>;

// Accepts both letter cases and returns -1 for anything else, which digestBytes treats as a
// refusal.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 64 hexadecimal digits as their 32 bytes; nothing for anything else.
std::optional<std::string> digestBytes(std::string_view hex) {
    if (hex.size() != 64) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte. For example, "a0" gives 10 × 16 + 0 = 160.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The reason of OpenSSL's last failure, and its queue emptied.
std::string openSslReason() {
    std::string reason;
    // ERR_get_error returns 0 once the queue is empty, which ends the loop and leaves the queue
    // drained.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text; // the last is the nearest to the cause
    }
    return reason;
}

std::string timeText(const ASN1_GENERALIZEDTIME* time) {
    std::tm moment{};
    // Empty when the time is missing or cannot be parsed; TimestampReport then leaves the time
    // line out.
    if (!time || ASN1_TIME_to_tm(time, &moment) != 1) return {};
    char text[32];
    // The formatted text is 23 characters, which fits in 32 with its terminator.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &moment);
    return text;
}

std::string subjectOf(X509* certificate) {
    if (!certificate) return {};
    char text[512];
    // A longer subject is cut to the buffer.
    X509_NAME_oneline(X509_get_subject_name(certificate), text, sizeof text);
    return text;
}

// The signature by the reply's own certificate, whoever vouches for it.
bool signatureHoldsAlone(PKCS7* token) {
    // An empty store together with PKCS7_NOVERIFY skips the chain, so only the signature against
    // the certificate carried in the token counts. This is what separates Untrusted from Invalid.
    const Store empty(X509_STORE_new());
    if (!empty) return false;
    const bool holds = PKCS7_verify(token, nullptr, empty.get(), nullptr, nullptr, PKCS7_NOVERIFY) == 1;
    // Errors from this check are cleared so that a later openSslReason does not report them.
    ERR_clear_error();
    return holds;
}

void checkSignature(TS_RESP* reply, const Trust& trust, TimestampCheck& check) {
    PKCS7* token = TS_RESP_get_token(reply);
    if (!token) {
        check.signature = Signature::Invalid;
        check.signatureReason = "no signed token";
        return;
    }
    // The signer's subject is taken before any trust check, so the report names the authority even
    // when it is untrusted. Only the stack is freed here, not the certificates in it.
    if (STACK_OF(X509)* signers = PKCS7_get0_signers(token, nullptr, 0)) {
        if (sk_X509_num(signers) > 0) check.authority = subjectOf(sk_X509_value(signers, 0));
        sk_X509_free(signers);
    }
    ERR_clear_error();
    Store store(X509_STORE_new());
    const VerifyContext context(TS_VERIFY_CTX_new());
    bool loaded = store && context;
    // With systemStore set, the default locations are loaded, and caFile adds its certificates.
    // With neither, the store stays empty, no chain can be built, and the best possible result is
    // Untrusted.
    if (loaded && trust.systemStore) loaded = X509_STORE_set_default_paths(store.get()) == 1;
    if (loaded && !trust.caFile.empty()) loaded = X509_STORE_load_file(store.get(), trust.caFile.c_str()) == 1;
    if (!loaded) {
        check.signatureReason = "trusted certificates not loaded: " + openSslReason();
        // When the trusted certificates cannot be loaded, the token is still checked on its own,
        // so the result is Untrusted or Invalid, never Trusted.
        check.signature = signatureHoldsAlone(token) ? Signature::Untrusted : Signature::Invalid;
        return;
    }
    // The signature, its certificate's chain to a trusted authority and the
    // certificate's use for time stamps; the imprint is checked apart.
    TS_VERIFY_CTX_set_flags(context.get(), TS_VFY_SIGNATURE);
    TS_VERIFY_CTX_set_store(context.get(), store.release()); // the context owns it
    if (TS_RESP_verify_token(context.get(), token) == 1) {
        check.signature = Signature::Trusted;
        ERR_clear_error();
        return;
    }
    // The reason is read before signatureHoldsAlone clears the queue.
    check.signatureReason = openSslReason();
    check.signature = signatureHoldsAlone(token) ? Signature::Untrusted : Signature::Invalid;
}

// A regular file of at most kMaxTimestampFileBytes, whole; else the reason.
std::optional<std::string> readSmallFile(const std::string& path, std::string& problem) {
    // O_NONBLOCK: a pipe in the file's place must not hold the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = "无法打开文件 " + path + "：" + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::string bytes;
    // fstat runs on the descriptor already opened, so the type check and the read concern the same
    // file. A FIFO or a device fails S_ISREG here.
    bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!read)
        problem = path + " 不是普通文件";
    else if (static_cast<unsigned long long>(status.st_size) > kMaxTimestampFileBytes)
        problem = path + " 大于 1 MB，不是时间戳回复或清单";
    // The loop runs only when no problem was found. The size is checked again while reading
    // because the bytes read need not match the size stat reported, for example when the file
    // grows.
    while (problem.empty()) {
        char block[16384];
        const ssize_t got = ::read(fd, block, sizeof block);
        // An interrupted read is retried. A return of 0 means end of file and ends the loop
        // without a problem.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) problem = "无法读取文件 " + path + "：" + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxTimestampFileBytes) problem = path + " 大于 1 MB，不是时间戳回复或清单";
    }
    ::close(fd);
    if (!problem.empty()) return std::nullopt;
    return bytes;
}

} // namespace

// Returns nothing for a digest that is not 64 hex digits, for any failed OpenSSL step, or when
// RAND_bytes gives no random bytes.
std::optional<std::string> TimestampRequest(std::string_view sha256Hex) {
    const std::optional<std::string> digest = digestBytes(sha256Hex);
    if (!digest) return std::nullopt;
    const Request request(TS_REQ_new());
    const Imprint imprint(TS_MSG_IMPRINT_new());
    const Algorithm algorithm(X509_ALGOR_new());
    if (!request || !imprint || !algorithm) return std::nullopt;
    // Each step runs only if the steps before it succeeded.
    bool made =
        TS_REQ_set_version(request.get(), 1) == 1 &&
        X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) == 1 &&
        TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) == 1 &&
        TS_MSG_IMPRINT_set_msg(imprint.get(), reinterpret_cast<unsigned char*>(const_cast<char*>(digest->data())),
                               static_cast<int>(digest->size())) == 1 &&
        TS_REQ_set_msg_imprint(request.get(), imprint.get()) == 1;
    // A 64-bit nonce, positive: the reply must carry it back, so that a
    // reply made for another request is told apart.
    unsigned char random[8];
    made = made && RAND_bytes(random, sizeof random) == 1;
    // For example, a first byte of 0xFF becomes 0x7F and 0x00 becomes 0x01. Clearing the top bit
    // keeps the number below 2^63, and setting the low bit keeps the first byte nonzero, so the
    // nonce always fills all eight bytes.
    random[0] = static_cast<unsigned char>((random[0] & 0x7f) | 0x01);
    const BigNumber number(made ? BN_bin2bn(random, sizeof random, nullptr) : nullptr);
    const Integer nonce(number ? BN_to_ASN1_INTEGER(number.get(), nullptr) : nullptr);
    made = made && nonce && TS_REQ_set_nonce(request.get(), nonce.get()) == 1 &&
           TS_REQ_set_cert_req(request.get(), 1) == 1;
    // The first call, with no buffer, only measures. The second call writes the DER and must
    // return the same length.
    const int size = made ? i2d_TS_REQ(request.get(), nullptr) : 0;
    ERR_clear_error();
    if (size <= 0) return std::nullopt;
    std::string der(static_cast<std::size_t>(size), '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(der.data());
    if (i2d_TS_REQ(request.get(), &out) != size) return std::nullopt;
    return der;
}

TimestampCheck CheckTimestamp(std::string_view replyBytes, std::string_view file, const Trust& trust) {
    TimestampCheck check;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(replyBytes.data());
    // A reply above the cap is refused before parsing, so readable stays false.
    const Reply reply(replyBytes.size() > kMaxTimestampFileBytes
                          ? nullptr
                          : d2i_TS_RESP(nullptr, &in, static_cast<long>(replyBytes.size())));
    ERR_clear_error();
    if (!reply) return check;
    check.readable = true;
    const ASN1_INTEGER* status = TS_STATUS_INFO_get0_status(TS_RESP_get_status_info(reply.get()));
    const long statusValue = status ? ASN1_INTEGER_get(status) : -1;
    TS_TST_INFO* info = TS_RESP_get_tst_info(reply.get());
    // Status values 0 and 1 are RFC 3161's granting values (granted, and granted with
    // modifications). A granting status without a token info still counts as not granted.
    check.granted = (statusValue == 0 || statusValue == 1) && info;
    if (!check.granted) return check;

    Sha256 sha;
    sha.add(file);
    const std::optional<std::string> digest = digestBytes(sha.hexDigest());
    TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info);
    const ASN1_OBJECT* algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
    const ASN1_OCTET_STRING* stamped = TS_MSG_IMPRINT_get_msg(imprint);
    // Requires the stamped algorithm to be SHA-256 and the stamped bytes to equal the file's 32
    // digest bytes. Any missing part makes the result false.
    check.imprintMatches = algorithm && OBJ_obj2nid(algorithm) == NID_sha256 && stamped && digest &&
                           static_cast<std::size_t>(ASN1_STRING_length(stamped)) == digest->size() &&
                           std::memcmp(ASN1_STRING_get0_data(stamped), digest->data(), digest->size()) == 0;
    // The time and the signature are filled in even when the imprint does not match, so the report
    // shows every finding.
    check.time = timeText(TS_TST_INFO_get_time(info));
    checkSignature(reply.get(), trust, check);
    return check;
}

std::string TimestampReport(const TimestampCheck& check) {
    // An unreadable or ungranted reply ends the report at once, with no digest or signature lines.
    if (!check.readable) return "时间戳回复无法读取：这不是 RFC 3161 时间戳回复（.tsr）。\n结论：不接受。\n";
    if (!check.granted) return "状态：时间戳服务没有批准这个请求（回复中没有时间戳）。\n结论：不接受。\n";
    std::string text = "状态：已批准\n";
    text += check.imprintMatches ? "摘要：与清单的 SHA-256 一致\n"
                                 : "摘要：与清单的 SHA-256 不一致，这个时间戳盖的不是这份清单\n";
    switch (check.signature) {
        case Signature::Trusted:
            text += "签名：有效，签发证书可以追溯到系统信任的证书机构\n";
            break;
        case Signature::Untrusted:
            text += "签名：与回复中附带的证书相符，但这个证书不能追溯到系统信任的证书机构（" + check.signatureReason +
                    "），请另行确认时间戳服务的证书\n";
            break;
        case Signature::Invalid:
            text += "签名：无效（" + check.signatureReason + "）\n";
            break;
        case Signature::NotChecked:
            text += "签名：没有检查\n";
            break;
    }
    if (!check.authority.empty()) text += "时间戳服务：" + check.authority + "\n";
    if (!check.time.empty()) text += "时间：" + check.time + "\n";
    // accepted() decides on rejection. An accepted check whose signature falls short of Trusted
    // gets the weaker conclusion that only the digest matches.
    if (!check.accepted()) return text + "结论：不接受。\n";
    return text + (check.signature == Signature::Trusted ? "结论：接受。\n" : "结论：摘要相符，但签名未能完全确认。\n");
}

TimestampFilesCheck CheckTimestampFiles(const std::string& replyPath, const std::string& manifestPath,
                                        const Trust& trust) {
    TimestampFilesCheck result;
    // The reply is read first. A failure on either file leaves its reason in result.problem and
    // the check at its defaults.
    const std::optional<std::string> reply = readSmallFile(replyPath, result.problem);
    if (!reply) return result;
    const std::optional<std::string> manifest = readSmallFile(manifestPath, result.problem);
    if (!manifest) return result;
    result.check = CheckTimestamp(*reply, *manifest, trust);
    return result;
}

} // namespace qs::evidence

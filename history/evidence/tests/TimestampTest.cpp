// Time-stamp requests read by `openssl ts -query`, and replies that
// `openssl ts -reply` makes as a time-stamp service, with a key and
// certificate made for the test, checked against the file they stamp.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/evidence/Timestamp.h"
#include "history/evidence/tests/ToolRun.h"
#include "store/testing/ScratchFolder.h"

namespace qs::evidence {
namespace {

using testing::FileBytes;
using testing::HexDigest;
using testing::PutFile;
using testing::RequestDigest;
using testing::RunTool;

// Read once at static initialisation; when empty, SetUp skips every test.
const std::string kOpenSsl = testing::OpenSslTool();

class TimestampTest : public ::testing::Test {
protected:
    // One service, hence one key and certificate, serves every test in the suite; its folder also
    // takes the files the tests write.
    static void SetUpTestSuite() { service_ = std::make_unique<testing::TestTimeStampService>(); }
    static void TearDownTestSuite() { service_.reset(); }

    void SetUp() override {
        // When openssl is missing the service's constructor makes nothing, so the skip has to come
        // before made() is asserted.
        if (kOpenSsl.empty()) GTEST_SKIP() << "openssl is not installed";
        ASSERT_TRUE(service_->made());
    }

    // The service's reply to `request` (DER).
    static std::string Stamp(const std::string& request) {
        std::string reply = service_->stamp(request);
        EXPECT_FALSE(reply.empty());
        return reply;
    }

    // systemStore is false and the service's own certificate is the CA file, so only the test's
    // self-signed certificate is trusted and a good reply checks as Trusted.
    static Trust TheService() { return {false, service_->certificatePath()}; }

    static std::unique_ptr<testing::TestTimeStampService> service_;
};
std::unique_ptr<testing::TestTimeStampService> TimestampTest::service_;

TEST_F(TimestampTest, RequestCarriesTheDigestANonceAndAsksForTheCertificate) {
    const std::string manifest = "0123  记录.csv\n";
    const std::optional<std::string> request = TimestampRequest(HexDigest(manifest));
    ASSERT_TRUE(request);
    PutFile(service_->path("read.tsq"), *request);
    // Run in the service's folder so that the relative name read.tsq resolves.
    const testing::ToolRun read = RunTool(kOpenSsl + " ts -query -in read.tsq -text", service_->folder());
    ASSERT_EQ(read.code, 0) << read.output;
    EXPECT_NE(read.output.find("Hash Algorithm: sha256"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Certificate required: yes"), std::string::npos) << read.output;
    EXPECT_EQ(RequestDigest(read.output), HexDigest(manifest)) << read.output;
    // Each request has a nonce of its own.
    const std::size_t nonce = read.output.find("Nonce: 0x");
    ASSERT_NE(nonce, std::string::npos) << read.output;
    PutFile(service_->path("other.tsq"), *TimestampRequest(HexDigest(manifest)));
    const testing::ToolRun other = RunTool(kOpenSsl + " ts -query -in other.tsq -text", service_->folder());
    // The first request's whole "Nonce: 0x…" line, up to its line break, must not appear in the
    // second request's text, so two requests for the same digest differ in their nonce.
    EXPECT_EQ(other.output.find(read.output.substr(nonce, read.output.find('\n', nonce) - nonce)), std::string::npos);

    // Empty, too short, 64 non-hexadecimal letters, and 66 digits: none of these gives a request.
    for (const std::string& wrong : std::vector<std::string>{"", "abc", std::string(64, 'g'), std::string(66, 'a')})
        EXPECT_FALSE(TimestampRequest(wrong)) << wrong;
}

TEST_F(TimestampTest, ReplyToTheManifestIsTakenAndSaysHowFarItsSignatureHeld) {
    const std::string manifest = HexDigest("x") + "  工时统计.pdf\n";
    const std::string reply = Stamp(*TimestampRequest(HexDigest(manifest)));

    const TimestampCheck trusted = CheckTimestamp(reply, manifest, TheService());
    EXPECT_TRUE(trusted.readable && trusted.granted && trusted.imprintMatches);
    EXPECT_EQ(trusted.signature, Signature::Trusted) << trusted.signatureReason;
    EXPECT_TRUE(trusted.accepted());
    EXPECT_NE(trusted.authority.find("Test Time-Stamp Service"), std::string::npos) << trusted.authority;
    // Only the time's length is checked, against the 23 characters of the documented format,
    // because the stamped moment is the time the test runs.
    EXPECT_EQ(trusted.time.size(), std::string("2026-12-13 08:30:05 UTC").size()) << trusted.time;
    EXPECT_NE(TimestampReport(trusted).find("结论：接受。"), std::string::npos) << TimestampReport(trusted);

    // The system's authorities know nothing of the test's service: the
    // digest holds, the signature too, but nobody vouches for the signer.
    const TimestampCheck system = CheckTimestamp(reply, manifest);
    // With the default Trust only the system store is consulted, and it holds nothing of the
    // self-signed test certificate: the signature holds but no authority vouches for the signer,
    // and accepted() still takes the reply.
    EXPECT_EQ(system.signature, Signature::Untrusted);
    EXPECT_FALSE(system.signatureReason.empty());
    EXPECT_TRUE(system.accepted());
    EXPECT_NE(TimestampReport(system).find("不能追溯到系统信任的证书机构"), std::string::npos);
}

TEST_F(TimestampTest, ReplyThatIsNotForThisManifestIsRefused) {
    const std::string manifest = HexDigest("x") + "  工时统计.pdf\n";
    const std::string reply = Stamp(*TimestampRequest(HexDigest(manifest)));
    std::string tampered = reply;
    // Flipping the lowest bit of the last byte spoils the signature while the reply stays readable
    // and its imprint unchanged.
    tampered.back() = static_cast<char>(tampered.back() ^ 0x01); // the end of the signature
    // Each case gives what the check must report point by point and a phrase its report must
    // contain; a changed digest still leaves the signature Trusted, since the signature is judged
    // apart from the imprint, while a plain string or a request cannot be read and leaves it
    // NotChecked.
    struct Case {
        const char* what;
        std::string reply;
        std::string file;
        bool readable, imprintMatches;
        Signature signature;
        const char* said;
    } cases[] = {
        {"another digest", Stamp(*TimestampRequest(HexDigest("another manifest"))), manifest, true, false,
         Signature::Trusted, "摘要：与清单的 SHA-256 不一致"},
        {"the manifest changed", reply, manifest + "\n", true, false, Signature::Trusted, "不一致"},
        {"a signature changed", tampered, manifest, true, true, Signature::Invalid, "签名：无效"},
        {"no reply at all", "not a reply", manifest, false, false, Signature::NotChecked, "无法读取"},
        {"a request instead of a reply", *TimestampRequest(HexDigest(manifest)), manifest, false, false,
         Signature::NotChecked, "无法读取"},
    };
    for (const Case& c : cases) {
        const TimestampCheck check = CheckTimestamp(c.reply, c.file, TheService());
        EXPECT_EQ(check.readable, c.readable) << c.what;
        EXPECT_EQ(check.imprintMatches, c.imprintMatches) << c.what;
        EXPECT_EQ(check.signature, c.signature) << c.what << ": " << check.signatureReason;
        // Whatever else holds, every case must end refused, with the verdict 不接受 in the report.
        EXPECT_FALSE(check.accepted()) << c.what;
        const std::string report = TimestampReport(check);
        EXPECT_NE(report.find(c.said), std::string::npos) << c.what << "\n" << report;
        EXPECT_NE(report.find("结论：不接受。"), std::string::npos) << c.what << "\n" << report;
    }
}

TEST_F(TimestampTest, FilesAreReadOnlyWhenSmallAndRegular) {
    const std::string manifest = HexDigest("x") + "  工时统计.pdf\n";
    PutFile(service_->path("manifest.sha256"), manifest);
    // The returned reply is dropped because stamp() leaves it in the service's folder as
    // reply.tsr, which CheckTimestampFiles reads next.
    Stamp(*TimestampRequest(HexDigest(manifest)));
    const TimestampFilesCheck read =
        CheckTimestampFiles(service_->path("reply.tsr"), service_->path("manifest.sha256"), TheService());
    EXPECT_TRUE(read.problem.empty()) << read.problem;
    EXPECT_TRUE(read.check.accepted());

    // A named pipe is not a regular file and must be refused rather than read.
    ASSERT_EQ(::mkfifo(service_->path("pipe").c_str(), 0600), 0);
    // One byte over kMaxTimestampFileBytes, the smallest size that must be refused.
    PutFile(service_->path("large"), std::string(kMaxTimestampFileBytes + 1, 'x'));
    for (const char* wrong : {"pipe", "large", "missing"}) {
        const TimestampFilesCheck refused =
            CheckTimestampFiles(service_->path(wrong), service_->path("manifest.sha256"), TheService());
        // Each refusal names the refused path; "missing" is never created and is refused as
        // unreadable.
        EXPECT_NE(refused.problem.find(service_->path(wrong)), std::string::npos) << refused.problem;
        EXPECT_FALSE(refused.check.accepted()) << wrong;
    }
}

} // namespace
} // namespace qs::evidence

// The check of a time-stamp reply as the command line tells it: its lines
// and its exit code, with replies of a time-stamp service made for the test.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/TimestampCheck.h"
#include "history/evidence/Timestamp.h"
#include "history/evidence/tests/ToolRun.h"

namespace qs::cli {
namespace {

using evidence::testing::HexDigest;
using evidence::testing::PutFile;

TEST(TimestampCheck, TellsEachPointAndTakesOnlyAReplyForTheManifest) {
    evidence::testing::TestTimeStampService service;
    if (evidence::testing::OpenSslTool().empty()) GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(service.made());
    const std::string manifest = HexDigest("pdf") + "  工时统计-2026年3月.pdf\n";
    PutFile(service.path("manifest.sha256"), manifest);
    PutFile(service.path("ours.tsr"), service.stamp(*evidence::TimestampRequest(HexDigest(manifest))));
    PutFile(service.path("other.tsr"), service.stamp(*evidence::TimestampRequest(HexDigest("another"))));
    struct Case {
        const char* reply;
        int code;
        const char* out; // the start of what it prints
        const char* verdict;
        const char* err;
    } cases[] = {
        // The test's service is no authority the system trusts: taken, and said.
        {"ours.tsr", kSucceeded, "状态：已批准\n摘要：与清单的 SHA-256 一致\n签名：与回复中附带的证书相符",
         "结论：摘要相符，但签名未能完全确认。", ""},
        {"other.tsr", kFailed, "状态：已批准\n摘要：与清单的 SHA-256 不一致", "结论：不接受。", ""},
        {"manifest.sha256", kFailed, "时间戳回复无法读取", "结论：不接受。", ""},
        {"missing.tsr", kFailed, "", "", "无法核对时间戳：无法打开文件"},
    };
    for (const Case& c : cases) {
        Reply said;
        {
            GatheredOutput gathered(said, GatheredOutput::Instead);
            said.code = CheckTimestampReply(service.path(c.reply), service.path("manifest.sha256"));
        }
        EXPECT_EQ(said.code, c.code) << c.reply;
        EXPECT_EQ(said.out.rfind(c.out, 0), 0u) << c.reply << "\n" << said.out;
        EXPECT_EQ(said.err.rfind(c.err, 0), 0u) << c.reply << "\n" << said.err;
        EXPECT_NE(said.out.find(c.verdict), std::string::npos) << c.reply << "\n" << said.out;
    }
}

} // namespace
} // namespace qs::cli

// The package as others read it: Python's zipfile lists and extracts it,
// sha256sum checks its manifest, openssl reads its request.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/evidence/EvidencePackage.h"
#include "history/evidence/tests/ToolRun.h"
#include "store/testing/ScratchFolder.h"

namespace qs::evidence {
namespace {

using testing::FileBytes;
using testing::HexDigest;
using testing::PutFile;
using testing::Quoted;
using testing::RequestDigest;
using testing::RunTool;

// The three files cover a name with a space and names in Chinese, bytes with an embedded NUL (kept
// because the length 19 is given, where the literal alone would stop at it), and CSV text with
// CR-LF line ends; each about text is what the guide must print under that file's name.
const std::vector<PackedFile> kFiles = {
    {"工时统计-2026年12月.pdf", std::string("%PDF-1.4\n\0\xff\x80 binary", 19), "这个月的工时统计"},
    {"记录-2026-12.csv", "\xEF\xBB\xBF\"姓名\",\"公司\"\r\n\"王小明\",\"青松\"\r\n", "这个月的全部记录"},
    {"节假日安排 2026.txt", "2026 春节 off 0217-0223\n", "这一年的节假日安排"},
};

// Python's zipfile: each name with its bytes' digest, one a line, in the
// zip's order; then it extracts the zip into `into`.
std::string ZipListing(const std::string& zip, const std::string& into) {
    // testzip returns None only when every member's CRC matches; the third printed field is bit
    // 0x800 of the member's flags, the zip format's mark that its name is UTF-8, which the test
    // expects True for each packed file.
    const std::string script =
        "import hashlib, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist(): print(i.filename, hashlib.sha256(z.read(i)).hexdigest(), bool(i.flag_bits & 0x800))\n"
        "z.extractall(sys.argv[2])\n";
    const testing::ToolRun run =
        RunTool(std::string(QS_PYTHON) + " -c " + Quoted(script) + " " + Quoted(zip) + " " + Quoted(into));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning
    // void; a failed run still hands back its output for the caller's comparison to show.
    EXPECT_EQ(run.code, 0) << run.output;
    return run.output;
}

TEST(EvidencePackageTest, ZipHoldsTheFilesAManifestSha256sumChecksTheRequestAndTheGuide) {
    if (std::string(QS_SHA256SUM).empty() || std::string(QS_OPENSSL).empty())
        GTEST_SKIP() << "sha256sum or openssl is not installed";
    qs::testing::ScratchFolder folder;
    const std::string zip = folder.path("存证包-2026-12.zip");
    std::string bytes;
    const Outcome made = PackageBytes(kFiles, "2026 年 12 月", bytes);
    ASSERT_TRUE(made.ok()) << made.error;
    PutFile(zip, bytes);

    const std::string out = folder.path("out");
    std::string expected;
    for (const PackedFile& file : kFiles) expected += file.name + " " + HexDigest(file.bytes) + " True\n";
    const std::string listing = ZipListing(zip, out);
    // Only the listing's start is compared: the packed files come first, in kFiles order, and the
    // package's own files follow, found below by name.
    ASSERT_EQ(listing.substr(0, expected.size()), expected) << listing;
    const std::string manifest = FileBytes(out + "/manifest.sha256");
    EXPECT_EQ(manifest, ManifestText(kFiles));
    EXPECT_NE(listing.find("manifest.sha256.tsq "), std::string::npos) << listing;
    EXPECT_NE(listing.find("说明.txt "), std::string::npos) << listing;

    // Run inside the extracted folder, because the manifest names its files without a folder.
    const std::string check = std::string(QS_SHA256SUM) + " -c manifest.sha256";
    const testing::ToolRun checked = RunTool(check, out);
    EXPECT_EQ(checked.code, 0) << checked.output;
    // The manifest covers every byte: one changed is caught.
    std::string changed = FileBytes(out + "/记录-2026-12.csv");
    // The CSV's last byte, its final line break, becomes 'x'; sha256sum must then exit with 1 and
    // mark that file FAILED.
    changed.back() = 'x';
    PutFile(out + "/记录-2026-12.csv", changed);
    const testing::ToolRun caught = RunTool(check, out);
    EXPECT_EQ(caught.code, 1) << caught.output;
    EXPECT_NE(caught.output.find("记录-2026-12.csv: FAILED"), std::string::npos) << caught.output;

    // The request is for the manifest's digest.
    const testing::ToolRun request = RunTool(std::string(QS_OPENSSL) + " ts -query -in manifest.sha256.tsq -text", out);
    ASSERT_EQ(request.code, 0) << request.output;
    // Compared with the digest of the extracted manifest, which was already checked equal to
    // ManifestText.
    EXPECT_EQ(RequestDigest(request.output), HexDigest(manifest)) << request.output;

    // The guide names every file and the commands that check them.
    const std::string guide = FileBytes(out + "/说明.txt");
    // Each name must be followed by a line break, six spaces and its about text.
    for (const PackedFile& file : kFiles) EXPECT_NE(guide.find(file.name + "\n      " + file.about), std::string::npos);
    for (const char* said :
         {"sha256sum -c manifest.sha256", "qingsong verify --timestamp manifest.sha256.tsr manifest.sha256",
          "2026 年 12 月", "签过字"})
        EXPECT_NE(guide.find(said), std::string::npos) << said;
}

TEST(EvidencePackageTest, NameThatCannotBeCheckedIsRefused) {
    // Refused are an empty name, names with a slash, backslash or line break, a leading dot or
    // dash, the package's own manifest.sha256 and 说明.txt, and 记录-2026-12.csv, which kFiles already
    // holds.
    const char* const refused[] = {"",    "folder/file.pdf", "a\\b",     "line\nbreak",     ".hidden",
                                   "-rf", "manifest.sha256", "说明.txt", "记录-2026-12.csv"};
    for (const std::string name : refused) {
        std::vector<PackedFile> files = kFiles;
        files.push_back({name, "bytes", "x"});
        // Starts non-empty so the test also proves that a refused package leaves the output empty.
        std::string zip = "left from before";
        const Outcome made = PackageBytes(files, "2026 年 12 月", zip);
        EXPECT_FALSE(made.ok()) << name;
        EXPECT_NE(made.error.find("文件名"), std::string::npos) << made.error;
        EXPECT_TRUE(zip.empty()) << name;
    }
}

} // namespace
} // namespace qs::evidence

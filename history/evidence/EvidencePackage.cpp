/*
 * Builds the evidence zip entirely in memory with libzip. PackageBytes first checks the names with
 * NamesProblem. It then makes the manifest with ManifestText, a time-stamp request for the
 * manifest's SHA-256 digest, and the guide with GuideText. Only after that does it open an archive
 * over an empty memory source, add the caller's files and then the three generated ones, close the
 * archive to write the bytes, and copy them out with readSource. Each failing step returns its
 * reason and leaves the output string empty.
 */
#include "history/evidence/EvidencePackage.h"

#include <memory>
#include <set>

#include <zip.h>

#include "crypto/Sha256.h"
#include "history/evidence/Timestamp.h"

namespace qs::evidence {
namespace {

struct ZipCloser {
    // Discards the archive without writing it. This runs on every failure path; on success the
    // archive goes to zip_close and the pointer is released.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

std::string zipReason(zip_error_t* error) { return std::string("压缩包无法生成：") + zip_error_strerror(error); }

// The bytes of a libzip source written to memory.
bool readSource(zip_source_t* source, std::string& bytes) {
    if (zip_source_open(source) < 0) return false;
    // The size comes from seeking to the end and telling. Any failed step leaves read false and
    // skips the steps after it. An empty source gives size 0 and an empty string, which still
    // counts as read.
    bool read = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = read ? zip_source_tell(source) : -1;
    read = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        read = zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    // Closed on every path once the open succeeded.
    zip_source_close(source);
    return read;
}

} // namespace

// One line per file, in the caller's order. The digest is over the raw bytes, so a check after
// unpacking compares exactly the bytes packed here.
std::string ManifestText(const std::vector<PackedFile>& files) {
    std::string text;
    for (const PackedFile& file : files) {
        Sha256 sha;
        sha.add(file.bytes);
        text += sha.hexDigest() + "  " + file.name + "\n";
    }
    return text;
}

std::string GuideText(const std::vector<PackedFile>& files, const std::string& period) {
    std::string text = "存证包说明\n\n";
    text += "这是青松记事簿导出的" + period + "的存证包。请把它解压到一个新的文件夹，里面有：\n\n";
    const auto line = [&text](const std::string& name, const std::string& about) {
        text += "  " + name + "\n      " + about + "\n";
    };
    // The caller's files come first, then the manifest, request and guide that the package adds.
    // The reply is not in the zip and gets no line.
    for (const PackedFile& file : files) line(file.name, file.about);
    line(kManifestName, "清单：上面每个文件的 SHA-256 摘要");
    line(kRequestName, "为清单生成的时间戳请求（RFC 3161）");
    line(kGuideName, "本说明");
    text += R"(
一、检查文件有没有被改动

在解压出来的文件夹里运行：

  sha256sum -c manifest.sha256

每个文件后面都应是“成功”（英文系统是 OK）。哪怕只改了一个字节，摘要也对不上。

二、请可信的时间戳服务盖时间戳（越早越好）

时间戳服务（TSA）在清单的摘要上签下它收到请求的时间，证明这些文件在那一刻已经存在，
此后没有改动。它只收到摘要，看不到文件的内容。可以用 curl 把请求发给一个公开的
时间戳服务，例如：

  curl -H "Content-Type: application/timestamp-query" --data-binary @manifest.sha256.tsq -o manifest.sha256.tsr https://freetsa.org/tsr

其他时间戳服务（包括收费的、公证机构的）用法相同，只是地址不同。也可以用 openssl
重新生成请求：

  openssl ts -query -data manifest.sha256 -sha256 -cert -out manifest.sha256.tsq

三、核对时间戳回复

拿到回复 manifest.sha256.tsr 后，运行：

  qingsong verify --timestamp manifest.sha256.tsr manifest.sha256

它检查回复是否获批、盖的是不是这份清单的摘要，以及签名能否由系统信任的证书机构确认，
并逐项说明结果。没有青松记事簿时也可以用 openssl 核对（需要时间戳服务的证书链）：

  openssl ts -verify -in manifest.sha256.tsr -data manifest.sha256 -CAfile 时间戳服务的证书链.pem

四、要保存什么

  - 这个压缩包和时间戳回复 manifest.sha256.tsr，放在一起，不要改动里面的任何文件；
  - 记录文件的原件（MRK.edb、DLK.edb、CAL.edb 和 backups 文件夹），不要只留导出的文件；
  - 主管签过字的工时统计表（纸质原件）。
)";
    return text;
}

std::string NamesProblem(const std::vector<PackedFile>& files) {
    // The package's own names, the reply's included, are taken before any caller's file, so no
    // file can claim one. The first file with a problem decides the message.
    std::set<std::string> names = {kManifestName, kRequestName, kReplyName, kGuideName};
    for (const PackedFile& file : files) {
        if (file.name.empty() || file.name.front() == '.' || file.name.front() == '-')
            return "存证包中的文件名不能为空，也不能以“.”或“-”开头：" + file.name;
        // Bytes below 0x20, 0x7f and both slashes are refused. Bytes above 0x7f pass, so UTF-8
        // names are accepted.
        for (const char c : file.name)
            if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == 0x7f)
                return "存证包中的文件名含有不能用的字符：" + file.name;
        if (!names.insert(file.name).second) return "存证包中的文件名重复了：" + file.name;
    }
    return {};
}

Outcome PackageBytes(const std::vector<PackedFile>& files, const std::string& period, std::string& zip) {
    // Cleared first so that every early return leaves it empty.
    zip.clear();
    if (std::string problem = NamesProblem(files); !problem.empty()) return {problem};
    const std::string manifest = ManifestText(files);
    Sha256 sha;
    sha.add(manifest);
    // The request covers the manifest's digest, not the zip's, so the stamp still applies to the
    // manifest once the zip is unpacked.
    const std::optional<std::string> request = TimestampRequest(sha.hexDigest());
    if (!request) return {"无法生成时间戳请求（系统没有给出随机数）。"};
    const std::string guide = GuideText(files, period);

    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory buffer that zip_close writes the finished archive into.
    const std::unique_ptr<zip_source_t, SourceFreer> memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!memory) {
        const std::string reason = zipReason(&error);
        zip_error_fini(&error);
        return {reason};
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        const std::string reason = zipReason(&error);
        zip_error_fini(&error);
        return {reason};
    }
    zip_error_fini(&error);
    zip_source_keep(memory.get()); // it outlives the archive: the bytes are read from it after
    // The bytes stay where they are until the archive is written.
    const auto add = [&archive](const std::string& name, const std::string& bytes) {
        zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        if (!source) return false;
        // After a failed add the source still belongs to the caller, so it is freed here. Once a
        // source is added, the archive owns it.
        if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    };
    bool added = true;
    // The && stops at the first failed add, and the archive's error then names that failure.
    for (const PackedFile& file : files) added = added && add(file.name, file.bytes);
    added = added && add(kManifestName, manifest) && add(kRequestName, *request) && add(kGuideName, guide);
    if (!added) return {zipReason(zip_get_error(archive.get()))};
    // When closing fails the archive is still open, so its error can be read here and ZipCloser
    // discards it on return.
    if (zip_close(archive.get()) < 0) return {zipReason(zip_get_error(archive.get()))};
    archive.release(); // closed, and freed by zip_close
    // The written bytes are read from memory, which stays alive after the archive because of the
    // kept reference.
    if (!readSource(memory.get(), zip)) {
        zip.clear();
        return {"压缩包无法生成：无法取出写好的内容"};
    }
    return {};
}

} // namespace qs::evidence

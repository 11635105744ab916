#include "store/RecordFiles.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "crypto/Cipher.h"
#include "store/Gbk.h"
#include "store/NameRule.h"
#include "store/ProgramConstants.h"
#include "store/StoreErrors.h"

namespace qs {
namespace {

std::mutex directoryMutex;
std::string directoryOverride; // empty: the executable's directory

std::string executableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string inProgramDirectory(const char* fileName) {
    return (std::filesystem::path(ProgramDirectory()) / fileName).string();
}

FieldDefinition text(const std::string& name, int width) { return {name, FieldType::Text, width}; }
FieldDefinition dateTime(const std::string& name) { return {name, FieldType::DateTime, 0}; }
FieldDefinition integer(const std::string& name) { return {name, FieldType::Integer, 0}; }

} // namespace

const char* const kWorkLogAlias = "mrk";
const char* const kUserAlias = "DLK";

namespace worklog {
const std::string kName = Gbk("姓名");
const std::string kCompanyName = Gbk("公司名称");
const std::string kCompanyAddress = Gbk("公司地址");
const std::string kDateJoined = Gbk("入厂时间");
const std::string kWorkDate = Gbk("上班日期");
const std::string kClockIn = Gbk("上班时间");
const std::string kClockOut = Gbk("下班时间");
const std::string kOvertimeStart = Gbk("加班开始");
const std::string kOvertimeEnd = Gbk("加班结束");
const std::string kNotes = Gbk("工作备注");
const std::string kModified = Gbk("时间");
} // namespace worklog

namespace user {
const std::string kUserName = Gbk("用户名");
const std::string kPassword = Gbk("密码");
const std::string kPermission = Gbk("权限");
} // namespace user

std::string ProgramDirectory() {
    std::lock_guard lock(directoryMutex);
    return directoryOverride.empty() ? executableDirectory() : directoryOverride;
}

void SetProgramDirectory(std::string directory) {
    std::lock_guard lock(directoryMutex);
    directoryOverride = std::move(directory);
}

std::string WorkLogFilePath() { return inProgramDirectory("MRK.edb"); }
std::string UserFilePath() { return inProgramDirectory("DLK.edb"); }

std::vector<FieldDefinition> WorkLogFields() {
    using namespace worklog;
    return {text(kName, 20),       text(kCompanyName, 100), text(kCompanyAddress, 512), dateTime(kDateJoined),
            dateTime(kWorkDate),   text(kClockIn, 20),      text(kClockOut, 8),         text(kOvertimeStart, 8),
            text(kOvertimeEnd, 8), text(kNotes, 512),       dateTime(kModified)};
}

std::vector<FieldDefinition> UserFields() {
    using namespace user;
    return {text(kUserName, 10), text(kPassword, 30), integer(kPermission)};
}

std::string AccessPassword() {
    const std::string cipher(std::begin(kAccessPasswordCipher), std::end(kAccessPasswordCipher));
    const std::string plain = DecryptBytes(cipher, FixedKeyText(), CipherAlgorithm::Rc4);
    return plain.substr(0, strnlen(plain.c_str(), plain.size()));
}

// The file is written under a temporary name, header and access password in
// one transaction, synced, and only then takes its name: a file without its
// password, which every later Open would refuse, never comes into being.
bool CreateRecordFile(RecordStore& store, const std::string& path, const std::vector<FieldDefinition>& fields,
                      const std::string& alias, const std::vector<FieldValues>& records) {
    // The alias names the file for its later openings; a bad one is refused
    // before anything is made.
    if (!alias.empty() && !IsValidName(alias)) return err::fail(err::kBadAlias);
    return store.Create(path, fields, AccessPassword(), records);
}

bool OpenWorkLogFile(RecordStore& store) { return store.Open(WorkLogFilePath(), kWorkLogAlias, AccessPassword()); }

bool OpenUserFile(RecordStore& store) { return store.Open(UserFilePath(), kUserAlias, AccessPassword()); }

} // namespace qs

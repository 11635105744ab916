/*
 * Finds, describes and opens the program's record files. The folder is the override given to
 * SetProgramDirectory or, when that is empty, DefaultProgramDirectory(); one mutex guards the
 * override, and every path is rebuilt from the folder when it is asked for. Field definitions come
 * from the spec tables with their names in GBK, and the access password is deciphered from its
 * stored bytes. Creating and opening both go through a RecordStore with that same password, so a
 * file made by CreateRecordFile can later be opened by OpenWorkLogFile or OpenUserFile.
 */
#include "store/RecordFiles.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "crypto/Cipher.h"
#include "store/Gbk.h"
#include "store/NameRule.h"
#include "store/ProgramConstants.h"
#include "store/ProgramLocation.h"
#include "store/StoreErrors.h"

namespace qs {
namespace {

// Serialises reads and writes of directoryOverride, so ProgramDirectory and SetProgramDirectory
// can run on different threads.
std::mutex directoryMutex;
std::string directoryOverride; // empty: DefaultProgramDirectory()

// The folder is fetched on every call, so a later SetProgramDirectory changes the next path handed
// out.
std::string inProgramDirectory(const char* fileName) {
    return (std::filesystem::path(ProgramDirectory()) / fileName).string();
}

// `position` is a field:: index cast to size_t and used without a bounds check, so it must lie
// inside the table.
template <std::size_t N>
std::string gbkName(const std::array<FieldSpec, N>& fields, int position) {
    return Gbk(fields[static_cast<std::size_t>(position)].name);
}

template <std::size_t N>
std::vector<FieldDefinition> definitions(const std::array<FieldSpec, N>& fields) {
    std::vector<FieldDefinition> made;
    // Each name is converted to GBK while type and width are copied as they stand, in table order,
    // so a field's position in the vector matches its field:: index.
    for (const FieldSpec& field : fields) made.push_back({Gbk(field.name), field.type, field.width});
    return made;
}

} // namespace

const char* const kWorkLogAlias = "mrk";
const char* const kUserAlias = "DLK";
const char* const kCalendarBookAlias = "CAL";

namespace worklog {
const std::string kName = gbkName(kFields, field::Name);
const std::string kCompanyName = gbkName(kFields, field::CompanyName);
const std::string kCompanyAddress = gbkName(kFields, field::CompanyAddress);
const std::string kDateJoined = gbkName(kFields, field::DateJoined);
const std::string kWorkDate = gbkName(kFields, field::WorkDate);
const std::string kClockIn = gbkName(kFields, field::ClockIn);
const std::string kClockOut = gbkName(kFields, field::ClockOut);
const std::string kOvertimeStart = gbkName(kFields, field::OvertimeStart);
const std::string kOvertimeEnd = gbkName(kFields, field::OvertimeEnd);
const std::string kNotes = gbkName(kFields, field::Notes);
const std::string kModified = gbkName(kFields, field::Modified);
} // namespace worklog

namespace user {
const std::string kUserName = gbkName(kFields, field::UserName);
const std::string kPassword = gbkName(kFields, field::Password);
const std::string kPermission = gbkName(kFields, field::Permission);
} // namespace user

std::string ProgramDirectory() {
    std::lock_guard lock(directoryMutex);
    // An empty override means none is set, so SetProgramDirectory("") brings back the default
    // folder.
    return directoryOverride.empty() ? DefaultProgramDirectory() : directoryOverride;
}

void SetProgramDirectory(std::string directory) {
    std::lock_guard lock(directoryMutex);
    directoryOverride = std::move(directory);
}

std::string WorkLogFilePath() { return inProgramDirectory("MRK.edb"); }
std::string UserFilePath() { return inProgramDirectory("DLK.edb"); }
std::string CalendarBookPath() { return inProgramDirectory("CAL.edb"); }

std::vector<FieldDefinition> WorkLogFields() { return definitions(worklog::kFields); }

std::vector<FieldDefinition> UserFields() { return definitions(user::kFields); }

std::vector<FieldDefinition> CalendarBookFields() { return definitions(calendarbook::kFields); }

std::string AccessPassword() {
    // The whole stored array becomes the ciphertext, including any bytes after the password
    // itself.
    const std::string cipher(std::begin(kAccessPasswordCipher), std::end(kAccessPasswordCipher));
    const std::string plain = DecryptBytes(cipher, FixedKeyText(), CipherAlgorithm::Rc4);
    // The deciphered text is cut at its first zero byte, so zero padding never becomes part of the
    // password; strnlen is bounded by the size, so a text with no zero byte is kept whole.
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
    // Create is given AccessPassword(), the same one that OpenWorkLogFile and OpenUserFile pass to
    // Open.
    return store.Create(path, fields, AccessPassword(), records);
}

// On success the store makes this file its current one.
bool OpenWorkLogFile(RecordStore& store) { return store.Open(WorkLogFilePath(), kWorkLogAlias, AccessPassword()); }

bool OpenUserFile(RecordStore& store) { return store.Open(UserFilePath(), kUserAlias, AccessPassword()); }

} // namespace qs

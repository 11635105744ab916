#pragma once
// The program's record files: the work-log file MRK.edb (alias "mrk")
// and the user file DLK.edb (alias "DLK"), both beside the executable and
// both protected by the access password. Field names and aliases are GBK.
#include <string>
#include <vector>

#include "store/RecordStore.h"

namespace qs {

// The folder of the record files: the running executable's folder, or the
// user's data folder for an installation in the system layout
// (store/ProgramLocation.h); the command line's --home and the tests point
// it elsewhere.
std::string ProgramDirectory();
void SetProgramDirectory(std::string directory);

// Worked out afresh from ProgramDirectory() on every call.
std::string WorkLogFilePath();
std::string UserFilePath();
// The calendar book (calendar/core/CalendarBook.h): leave marks, hand-marked
// days and imported holiday arrangements.
std::string CalendarBookPath();

extern const char* const kWorkLogAlias;      // "mrk"
extern const char* const kUserAlias;         // "DLK"
extern const char* const kCalendarBookAlias; // "CAL"

// Field names of the work-log record as the files hold them (GBK), from
// worklog::kFields; `worklog::field` has their positions.
namespace worklog {
extern const std::string kName;           // 姓名
extern const std::string kCompanyName;    // 公司名称
extern const std::string kCompanyAddress; // 公司地址
extern const std::string kDateJoined;     // 入厂时间
extern const std::string kWorkDate;       // 上班日期
extern const std::string kClockIn;        // 上班时间
extern const std::string kClockOut;       // 下班时间
extern const std::string kOvertimeStart;  // 加班开始
extern const std::string kOvertimeEnd;    // 加班结束
extern const std::string kNotes;          // 工作备注
extern const std::string kModified;       // 时间
} // namespace worklog

// Field names of the user record (GBK), from user::kFields.
namespace user {
extern const std::string kUserName;   // 用户名
extern const std::string kPassword;   // 密码
extern const std::string kPermission; // 权限
} // namespace user

std::vector<FieldDefinition> WorkLogFields();
std::vector<FieldDefinition> UserFields();
std::vector<FieldDefinition> CalendarBookFields();

// The access password of both files, deciphered from its stored form.
std::string AccessPassword();

// Create the file with its fields, the access password and its first
// `records`, whole or not at all. True when that succeeded; otherwise the
// store's last error says why.
bool CreateRecordFile(RecordStore& store, const std::string& path, const std::vector<FieldDefinition>& fields,
                      const std::string& alias, const std::vector<FieldValues>& records = {});

// Open for use: Open (path, alias, AccessPassword()).
bool OpenWorkLogFile(RecordStore& store);
bool OpenUserFile(RecordStore& store);

} // namespace qs

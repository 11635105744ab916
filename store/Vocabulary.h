#pragma once
// What the rooms above the store name it by: its error codes, and the fields
// of the program's two records with their positions. Every room uses these
// names, never the numbers, so that a change here breaks the build of every
// user instead of reading one field as another.
#include <array>
#include <string_view>

#include "store/FieldTypes.h"

namespace qs {

// The store's error codes (the messages are StoreError's). LastErrorCode()
// and every code a store read hands over is one of these, or 0.
namespace err {

inline constexpr int kNone = 0;
inline constexpr int kCreateFailed = -2;
inline constexpr int kFileNotFound = -3;
inline constexpr int kBadPath = -4;
inline constexpr int kTooManyFiles = -5;
inline constexpr int kNoAccess = -6;
// A read past the last record reports "文件指针定位失败".
inline constexpr int kPastEnd = -10;
inline constexpr int kHardwareFault = -11;
inline constexpr int kSharingConflict = -12;
inline constexpr int kDiskFull = -14;
inline constexpr int kNoFields = -16;
inline constexpr int kBadFieldType = -17;
inline constexpr int kBadFieldName = -18;
inline constexpr int kBadFieldSize = -19;
inline constexpr int kDuplicateField = -20;
inline constexpr int kOpenFailed = -21;
inline constexpr int kNotRecordFile = -22;
inline constexpr int kVersionTooNew = -23;
inline constexpr int kBadAlias = -24;
inline constexpr int kBeforeFirst = -25;
inline constexpr int kAfterLast = -26;
inline constexpr int kAlreadyOpen = -38;
inline constexpr int kFieldNotFound = -40;
inline constexpr int kFieldReadFailed = -46;
inline constexpr int kFileSizeWrong = -48;
inline constexpr int kOutOfMemory = -55;
inline constexpr int kNoCurrentRecord = -60;
inline constexpr int kNoSuchField = -61;
inline constexpr int kRecordReadFailed = -62;
inline constexpr int kRecordWriteFailed = -63;
inline constexpr int kCountFailed = -65;
inline constexpr int kFileNotOpen = -66;
inline constexpr int kNoCurrentFile = -67;
inline constexpr int kKindMismatch = -72;
inline constexpr int kWrongPassword = -78;
inline constexpr int kPasswordRewriteFailed = -79;
inline constexpr int kBadPasswordText = -80;

} // namespace err

// One field of a record as its file holds it: the name (UTF-8; the file
// holds it as GBK), the type, and the width in bytes of a text field (0 for
// the others).
struct FieldSpec {
    std::string_view name;
    FieldType type;
    int width;
};

// The work-log record. Its files on disk hold the fields in this order and
// the store's whole-file reads hand the values over in it: the positions
// are fixed for good. Each position is tied to its field's name below, so
// the list and the positions cannot drift apart.
namespace worklog {
namespace field {
enum : int {
    Name = 0,
    CompanyName = 1,
    CompanyAddress = 2,
    DateJoined = 3,
    WorkDate = 4,
    ClockIn = 5,
    ClockOut = 6,
    OvertimeStart = 7,
    OvertimeEnd = 8,
    Notes = 9,
    Modified = 10,
    Count = 11
};
} // namespace field

inline constexpr std::array<FieldSpec, field::Count> kFields{{
    {"姓名", FieldType::Text, 20},
    {"公司名称", FieldType::Text, 100},
    {"公司地址", FieldType::Text, 512},
    {"入厂时间", FieldType::DateTime, 0},
    {"上班日期", FieldType::DateTime, 0},
    {"上班时间", FieldType::Text, 20},
    {"下班时间", FieldType::Text, 8},
    {"加班开始", FieldType::Text, 8},
    {"加班结束", FieldType::Text, 8},
    {"工作备注", FieldType::Text, 512},
    {"时间", FieldType::DateTime, 0},
}};

static_assert(kFields[field::Name].name == "姓名");
static_assert(kFields[field::CompanyName].name == "公司名称");
static_assert(kFields[field::CompanyAddress].name == "公司地址");
static_assert(kFields[field::DateJoined].name == "入厂时间");
static_assert(kFields[field::WorkDate].name == "上班日期");
static_assert(kFields[field::ClockIn].name == "上班时间");
static_assert(kFields[field::ClockOut].name == "下班时间");
static_assert(kFields[field::OvertimeStart].name == "加班开始");
static_assert(kFields[field::OvertimeEnd].name == "加班结束");
static_assert(kFields[field::Notes].name == "工作备注");
static_assert(kFields[field::Modified].name == "时间");
} // namespace worklog

// The user record, the same way.
namespace user {
namespace field {
enum : int { UserName = 0, Password = 1, Permission = 2, Count = 3 };
} // namespace field

inline constexpr std::array<FieldSpec, field::Count> kFields{{
    {"用户名", FieldType::Text, 10},
    {"密码", FieldType::Text, 30},
    {"权限", FieldType::Integer, 0},
}};

static_assert(kFields[field::UserName].name == "用户名");
static_assert(kFields[field::Password].name == "密码");
static_assert(kFields[field::Permission].name == "权限");
} // namespace user

// The calendar book's record (CAL.edb), the same way: one record per leave
// mark, per hand-marked date, per overtime note and per part of a year's
// imported holiday arrangement, told apart by 类别.
namespace calendarbook {
namespace field {
enum : int { Date = 0, Category = 1, Minutes = 2, Content = 3, Modified = 4, Count = 5 };
} // namespace field

inline constexpr std::array<FieldSpec, field::Count> kFields{{
    {"日期", FieldType::DateTime, 0},
    {"类别", FieldType::Text, 20},
    {"分钟", FieldType::Integer, 0},
    {"内容", FieldType::Text, 1024},
    {"时间", FieldType::DateTime, 0},
}};

static_assert(kFields[field::Date].name == "日期");
static_assert(kFields[field::Category].name == "类别");
static_assert(kFields[field::Minutes].name == "分钟");
static_assert(kFields[field::Content].name == "内容");
static_assert(kFields[field::Modified].name == "时间");
} // namespace calendarbook

} // namespace qs

#pragma once
// One entry of a record file's change history, and its bytes.
//
// Every change of a record (added, modified, removed) is one entry, written
// in the same commit as the change (history/core/History.h). An entry holds
// its number, the number of the change it belongs to (the number of the
// change's first entry: an import or an undo of several records is one
// change of several entries), the moment of the change with its UTC offset,
// where the values came from (Source), the record's number at the time and
// its identity (its row id, which does not move when records before it come
// and go), its work date, and its values before and after, field by field.
//
// The entries form a chain: each entry's bytes begin with the hash of the
// entry before it, and its own hash is the SHA-256 of its bytes, so the
// hash of the last entry (the head) stands for the whole history up to it.
// The first entry of every history is 起始: it fixes the digest of the
// records the file held when the history began.
//
// Bytes: one head line, then the entry's JSON (UTF-8):
//   qsh1 <number> <change> <action> <identity> <source> <target> <previous hash> <digest before> <digest after>\n
//   {"at": …, "source": {…}, "record": …, "date": …, "before": [[field, value], …], "after": …}
// The action is S (起始), A (added), M (modified), D (removed) or N (an
// entry without a change of records, such as a restore). A digest is the
// SHA-256 of the record's whole values (ValuesDigest), "-" when there are
// none;
// 起始 keeps the digest of all records present (StartDigest) as its digest
// before, and their count as "records". The source is one letter (T 录入,
// P 打卡, B 补录, I 导入, R 恢复, U 撤销, D 重做, O 起始, Y 同步) and the
// target the change an undo or a redo acts on (0 for the others). A check of
// the chain, and the undo steps, read the head line alone. An addition
// carries the record's id on every machine ("uid"); a 同步 entry the
// machine's message it applies ("sync" in its source).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/DateTime.h"
#include "store/FieldTypes.h"

namespace qs::history {

// Where a change came from.
enum class SourceKind {
    Typed,     // 录入: typed in a window (添加, 修改, 删除)
    Punched,   // 打卡: punched live, at the moment of the punch
    Backdated, // 补录: punched for another time or day
    Imported,  // 导入: from a file
    Restored,  // 恢复: the file put back from a backup
    Undone,    // 撤销: an earlier change taken back
    Redone,    // 重做: an undone change made again
    Opening,   // 起始: the history begins
    Synced,    // 同步: another machine's change, applied here (or this log joining a sync folder)
};

// Where a punch was made.
enum class Surface { None, Window, Tray, Reminder, CommandLine, HandOver };

struct Source {
    Source() = default;
    Source(SourceKind kind, Surface surface = Surface::None) : kind(kind), surface(surface) {}

    SourceKind kind = SourceKind::Typed;
    Surface surface = Surface::None;       // 打卡 and 补录
    bool forgottenClockOut = false;        // 补录: the answer to the forgotten clock-out question
    std::string fileName;                  // 导入: the file's name (UTF-8); 恢复: the backup's name
    std::string fileSha256;                // 导入: the file's SHA-256 (hex)
    std::string stamp;                     // 导入: the stamp (时间) the file's row gave, as written there
    std::string replacedHead;              // 恢复: the head of the history the restore replaced ("" when none)
    std::int64_t target = 0;               // 撤销, 重做: the number of the change undone or made again
    std::int64_t restores = 0;             // 撤销, 重做: the identity of the removed record an addition brings back
    std::string machine;                   // 同步: the name of the machine that made the change
    SourceKind origin = SourceKind::Typed; // 同步: where the change came from on its machine
    std::string originMoment;              // 同步: when it was made there, as `Entry::moment`
    // What syncing keeps of the change, as JSON text: for 同步 the other
    // machine's message; for a change made here, what it settles. Empty
    // for the others.
    std::string sync;
};

// The source's name as shown: "录入", "打卡", … and a surface's: "窗口",
// "托盘", "提醒", "命令行", "转交".
std::string SourceName(SourceKind kind);
std::string SurfaceName(Surface surface);
// The source as one line of text, for instance "打卡（托盘）", "同步（家里）",
// "导入（a.csv，SHA-256 …，原时间 2026-10-08 22:05:00）", "撤销（第12号修改）".
std::string SourceText(const Source& source);

enum class Action { Start, Add, Modify, Remove, Note };

// A field's value as the history keeps it: a text as it reads (UTF-8), a
// date "2026-12-13" (with " 09:05:03" when it has a time), an integer in
// decimal.
struct FieldText {
    std::string field; // the field's name (UTF-8)
    std::string value;
    bool operator==(const FieldText&) const = default;
};
using RecordTexts = std::vector<FieldText>;

struct Entry {
    std::int64_t number = 0;
    std::int64_t change = 0;
    Action action = Action::Note;
    std::int64_t identity = 0; // 0 for 起始 and N
    int recordNumber = 0;      // the record's number at the time (0 for 起始 and N)
    std::string previousHash;  // 64 hex digits; zeros before the first entry
    std::string hash;          // the SHA-256 of the entry's bytes
    std::string digestBefore;  // "-" when none
    std::string digestAfter;
    std::string moment; // "2026-12-13T09:05:03+08:00"
    Source source;
    std::string workDate; // "2026-12-13", or "" when the record has none
    // The values before and after, field by field, in field order: every
    // field for an addition (after) and a removal (before), the fields it
    // changed for a modification (every field after, when the record could
    // not be read before). Empty for 起始 and N.
    RecordTexts before;
    RecordTexts after;
    std::int64_t startRecords = 0; // 起始: how many records the file held
    // The record's id on every machine (32 hex digits): given by an addition
    // ("" for the other entries, and for additions written before ids were).
    std::string uid;
};

inline constexpr std::string_view kNoHash = "0000000000000000000000000000000000000000000000000000000000000000";

// The head line of an entry's bytes, read without its JSON: what a check
// of the chain needs.
struct HeadLine {
    std::int64_t number = 0;
    std::int64_t change = 0;
    Action action = Action::Note;
    std::int64_t identity = 0;
    SourceKind source = SourceKind::Typed;
    std::int64_t target = 0;
    std::string_view previousHash, digestBefore, digestAfter;
};
std::optional<HeadLine> ReadHeadLine(std::string_view bytes);

// The bytes of an entry (its hash and, for 起始/N, its texts aside), and back.
// Decoding refuses bytes this program did not write; the hash is computed.
std::string EncodeEntry(const Entry& entry);
std::optional<Entry> DecodeEntry(std::string_view bytes);
std::string HashOf(std::string_view bytes);

// A record's values as the history keeps them, given its fields (names in
// GBK, as the store has them), and back into values for the store; a value
// that does not read back leaves its field as it is (nullopt).
RecordTexts TextsOf(const std::vector<FieldDefinition>& fields, const std::vector<FieldValue>& values);
// The same from the fields' names in UTF-8 (FieldNamesOf), for the records
// of one file read or written together.
std::vector<std::string> FieldNamesOf(const std::vector<FieldDefinition>& fields);
RecordTexts TextsOf(const std::vector<std::string>& names, const std::vector<FieldValue>& values);
// One value's text, as TextsOf gives it.
std::string ValueText(const FieldValue& value);
FieldValues ValuesOf(const std::vector<FieldDefinition>& fields, const RecordTexts& texts);
std::string ValuesDigest(const RecordTexts& texts);
// The digest of a file's records, from each record's identity and
// ValuesDigest: what 起始 keeps of the records before the history.
std::string StartDigest(const std::map<std::int64_t, std::string>& digestsByIdentity);

// The fields whose values differ, in field order, with both sides: what a
// window shows as "field: before → after". An addition lists every field
// with an empty before, a removal every field with an empty after.
struct FieldChange {
    std::string field, before, after;
};
std::vector<FieldChange> ChangedFields(const Entry& entry);

// The moment `local` (a local date-time of the program's clock) as text with
// the UTC offset the system gives it: "2026-12-13T09:05:03+08:00".
std::string MomentText(DateTime local);

} // namespace qs::history

#include "calendar/core/CalendarBook.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "crypto/Sha256.h"
#include "history/core/History.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"

namespace qs::calendar {
namespace {

namespace field = qs::calendarbook::field;

// 类别 of the records that are not leave marks.
constexpr std::string_view kHandKindCategory = "日期类型";
constexpr std::string_view kArrangementCategory = "节假日安排";
// An overtime note: the channel's number in 分钟, and in 内容 the 安排人, a
// line break and the work done.
constexpr std::string_view kOvertimeNoteCategory = "加班说明";

constexpr std::size_t kContentWidth = static_cast<std::size_t>(qs::calendarbook::kFields[field::Content].width);

// The GBK bytes of `text` cut to `width` at a character boundary.
std::string GbkCut(std::string_view utf8, std::size_t width) {
    std::string gbk = Utf8ToGbk(utf8).text;
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t next = end + (static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1);
        if (next > width || next > gbk.size()) break;
        end = next;
    }
    gbk.resize(end);
    return gbk;
}

// The GBK text in pieces of at most `width` bytes, cut at character boundaries.
std::vector<std::string> GbkPieces(const std::string& gbk, std::size_t width) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < gbk.size()) {
        std::size_t end = start;
        while (end < gbk.size()) {
            const std::size_t next = end + (static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1);
            if (next - start > width) break;
            end = std::min(next, gbk.size());
        }
        pieces.push_back(gbk.substr(start, end - start));
        start = end;
    }
    return pieces;
}

// The lines of an arrangement's text by the year they begin with; the
// "source" line apart, as the line holds it (escaped).
struct YearLines {
    std::string source;
    std::map<int, std::string> years;
};

YearLines SplitByYear(std::string_view text) {
    YearLines split;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("source ")) {
            split.source = std::string(line.substr(7));
        } else if (line.size() > 5 && line[4] == ' ') {
            const int year = std::atoi(std::string(line.substr(0, 4)).c_str());
            split.years[year] += std::string(line) + "\n";
        }
    }
    return split;
}

std::string SourceLine(std::string_view source) {
    return source.empty() ? std::string() : "source " + std::string(source) + "\n";
}

std::string TextOf(const history::RecordTexts& values, std::size_t field) {
    const std::string_view name = qs::calendarbook::kFields[field].name;
    for (const history::FieldText& text : values)
        if (text.field == name) return text.value;
    return {};
}

// What a record marks ("leave 2026-12-13", "arrangement 2027 1"), "" for none.
std::string MarkKey(const history::RecordTexts& values) {
    const std::string category = TextOf(values, field::Category);
    const std::string day = TextOf(values, field::Date).substr(0, 10);
    if (day.size() != 10) return {};
    if (category == kHandKindCategory) return "kind " + day;
    if (category == kOvertimeNoteCategory) return "note " + day;
    if (category == kArrangementCategory)
        return "arrangement " + day.substr(0, 4) + " " + TextOf(values, field::Minutes);
    if (LeaveKindFromName(category)) return "leave " + day;
    return {};
}

// What a text reads as once it has been through the file.
std::string AsStored(std::string_view utf8) { return GbkToUtf8(Utf8ToGbk(utf8).text).text; }

} // namespace

std::string MarkRecordId(const history::RecordTexts& values) {
    const std::string key = MarkKey(values);
    if (key.empty()) return {};
    Sha256 hash;
    hash.add("qingsong-calendar " + key);
    return hash.hexDigest().substr(0, 32);
}

std::string MarkKindText(const history::RecordTexts& values) {
    const std::string key = MarkKey(values);
    if (key.starts_with("leave ")) return "请假";
    if (key.starts_with("kind ")) return std::string(kHandKindCategory);
    if (key.starts_with("note ")) return std::string(kOvertimeNoteCategory);
    if (key.starts_with("arrangement ")) return std::string(kArrangementCategory);
    return {};
}

CalendarBook::CalendarBook() = default;

CalendarBook::~CalendarBook() = default;

bool CalendarBook::Fail() {
    lastError_ = LastErrorCode();
    if (lastError_ == err::kNone) lastError_ = err::kRecordWriteFailed;
    return false;
}

bool OpenBookFile(RecordStore& store, const std::string& path, int& error) {
    const auto failed = [&] {
        error = LastErrorCode();
        if (error == err::kNone) error = err::kRecordWriteFailed;
        return false;
    };
    error = err::kNone;
    std::error_code ec;
    const bool missing = !std::filesystem::exists(path, ec) && !ec;
    if (missing && !CreateRecordFile(store, path, CalendarBookFields(), kCalendarBookAlias)) return failed();
    if (!store.Open(path, kCalendarBookAlias, AccessPassword())) return failed();
    // A record file of other fields is not a calendar book.
    const std::vector<FieldDefinition> fields = CalendarBookFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto found = store.FindField(fields[i].name);
        if (!found || found->index != i || found->type != fields[i].type) {
            store.Close();
            error = err::kFieldNotFound;
            return false;
        }
    }
    return true;
}

bool CalendarBook::Open(const std::string& path) {
    Close();
    lastError_ = err::kNone;
    store_ = std::make_unique<RecordStore>();
    if (!OpenBookFile(*store_, path, lastError_)) {
        store_.reset();
        return false;
    }
    if (!Load()) {
        Fail();
        Close();
        return false;
    }
    path_ = path;
    NoteFile();
    return true;
}

// What the file is now: which one, and as written last.
void CalendarBook::NoteFile() {
    struct stat now;
    if (::stat(path_.c_str(), &now) != 0) return;
    device_ = now.st_dev;
    inode_ = now.st_ino;
    size_ = now.st_size;
    modified_ = static_cast<long long>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec;
}

// The file may have been replaced since the book was opened (a restore puts
// a backup's copy in its place), or written by another (an exchange with
// the other machines): a change goes to the file as it is now, read afresh,
// never to the one that was replaced, nor by record numbers that changed.
bool CalendarBook::Ready() {
    if (!store_) {
        lastError_ = err::kFileNotOpen;
        return false;
    }
    lastError_ = err::kNone;
    struct stat now;
    if (::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_ && now.st_size == size_ &&
        static_cast<long long>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec == modified_)
        return true;
    const std::string path = path_;
    return Open(path);
}

void CalendarBook::Close() {
    store_.reset();
    slots_.clear();
    leave_.clear();
    handKinds_.clear();
    notes_.clear();
    yearTexts_.clear();
    yearSources_.clear();
    unreadableYears_.clear();
    imported_ = Arrangement();
}

bool CalendarBook::IsOpen() const { return store_ != nullptr; }

bool CalendarBook::Load() {
    static const std::string handKindCategory = Gbk(kHandKindCategory);
    static const std::string arrangementCategory = Gbk(kArrangementCategory);
    static const std::string overtimeNoteCategory = Gbk(kOvertimeNoteCategory);
    struct Group {
        std::size_t start = 0;
        int parts = 0;
        std::string gbk;
    };
    std::map<int, Group> groups; // by year: the last whole run of parts
    slots_.clear();
    leave_.clear();
    handKinds_.clear();
    notes_.clear();
    const bool read = store_->ReadAllInPlace([&](const RecordStore::RecordInPlace& record) {
        const std::size_t index = slots_.size();
        Slot& slot = slots_.emplace_back();
        if (record.code != err::kNone) return true;
        const std::string_view category = record.text(field::Category);
        const Date date = CivilDateOf(record.dateTime(field::Date));
        const int dayNumber = DayNumber(date);
        if (category == handKindCategory) {
            const auto kind = DayKindFromMachineName(record.text(field::Content));
            if (!kind) return true;
            slot = {Slot::Holds::HandKind, dayNumber, 0};
            handKinds_[date] = *kind;
        } else if (category == arrangementCategory) {
            const int year = YearOf(date), part = record.integer(field::Minutes);
            slot = {Slot::Holds::Arrangement, 0, year};
            Group& group = groups[year];
            if (part == 1) {
                group = Group{index, 1, std::string(record.text(field::Content))};
            } else if (group.parts > 0 && part == group.parts + 1) {
                group.parts = part;
                group.gbk += record.text(field::Content);
            }
        } else if (category == overtimeNoteCategory) {
            // A note that does not read still holds its date, so that the
            // date's next note takes its place.
            slot = {Slot::Holds::OvertimeNote, dayNumber, 0};
            const std::string_view content = record.text(field::Content);
            const std::size_t lineBreak = content.find('\n');
            const auto channel = OvertimeChannelOfNumber(record.integer(field::Minutes));
            if (!channel || lineBreak == std::string_view::npos) {
                notes_.erase(date);
                return true;
            }
            notes_[date] = OvertimeNote{date, GbkToUtf8(content.substr(0, lineBreak)).text, *channel,
                                        GbkToUtf8(content.substr(lineBreak + 1)).text};
        } else if (const auto kind = LeaveKindFromName(GbkToUtf8(category).text)) {
            const int minutes = record.integer(field::Minutes);
            if (minutes < 0) return true;
            slot = {Slot::Holds::Leave, dayNumber, 0};
            leave_[date] = LeaveMark{date, *kind, minutes, GbkToUtf8(record.text(field::Content)).text};
        }
        return true;
    });
    if (!read) return false;

    // Each year's arrangement and source from its last whole run of parts.
    // A year whose run does not read is said, and the others stay.
    yearTexts_.clear();
    yearSources_.clear();
    unreadableYears_.clear();
    for (const auto& [year, group] : groups) {
        const std::string text = GbkToUtf8(group.gbk).text;
        YearLines lines = SplitByYear(text);
        const auto own = lines.years.find(year);
        const ArrangementParse parse = ParseArrangementText(text);
        if (group.parts == 0 || !parse.arrangement || own == lines.years.end()) {
            unreadableYears_.push_back(year);
            continue;
        }
        yearTexts_[year] = own->second;
        yearSources_[year] = parse.arrangement->source;
    }
    RebuildImported();
    return true;
}

// Years that read alone read together; should the whole not read, each
// year is read alone, and one that does not is left out and said.
void CalendarBook::RebuildImported() {
    std::string text;
    for (const auto& [year, lines] : yearTexts_) text += lines;
    if (ArrangementParse parse = ParseArrangementText(text); parse.arrangement) {
        imported_ = std::move(*parse.arrangement);
        imported_.source = JoinedSources();
        return;
    }
    imported_ = Arrangement();
    for (auto year = yearTexts_.begin(); year != yearTexts_.end();) {
        ArrangementParse parse = ParseArrangementText(year->second);
        if (parse.arrangement) {
            imported_.Replace(*parse.arrangement);
            ++year;
            continue;
        }
        unreadableYears_.insert(std::upper_bound(unreadableYears_.begin(), unreadableYears_.end(), year->first),
                                year->first);
        yearSources_.erase(year->first);
        year = yearTexts_.erase(year);
    }
    imported_.source = JoinedSources();
}

// The sources of the years held, each once, in the order their records
// were written.
std::string CalendarBook::JoinedSources() const {
    std::map<std::size_t, int> byRecord; // a year by its last record
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].holds == Slot::Holds::Arrangement && yearSources_.count(slots_[i].year)) {
            std::erase_if(byRecord, [&](const auto& entry) { return entry.second == slots_[i].year; });
            byRecord[i] = slots_[i].year;
        }
    std::vector<std::string> sources;
    for (const auto& [record, year] : byRecord) {
        const std::string& source = yearSources_.at(year);
        if (!source.empty() && std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
    std::string joined;
    for (const std::string& source : sources) joined += (joined.empty() ? "" : "; ") + source;
    return joined;
}

std::string CalendarBook::sourceOf(int year) const {
    const auto found = yearSources_.find(year);
    return found == yearSources_.end() ? std::string() : found->second;
}

std::vector<std::size_t> CalendarBook::SlotsOf(Slot::Holds holds, int dayNumber) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].holds == holds && slots_[i].dayNumber == dayNumber) found.push_back(i);
    return found;
}

// One change of the book's records, in one commit with its entries in the
// book's own history (history/core/History.h): each addition with the id
// of what it marks, the records at `removed` (indices into slots_) gone, the
// `added` slots appended in the order of the additions. Nothing changes
// when it fails.
bool CalendarBook::Commit(const Change& change, const history::Source& source) {
    if (change.writes.empty()) {
        lastError_ = err::kNone;
        return true;
    }
    std::vector<std::string> ids;
    const std::vector<FieldDefinition> fields = store_->Fields();
    for (const RecordStore::RecordWrite& write : change.writes) {
        if (write.kind != RecordStore::RecordWrite::Kind::Add) {
            ids.emplace_back();
            continue;
        }
        std::vector<FieldValue> values; // an addition gives every field
        for (const std::optional<FieldValue>& value : write.values) values.push_back(value.value_or(FieldValue()));
        ids.push_back(MarkRecordId(history::TextsOf(fields, values)));
    }
    if (!history::WriteChangeWithIds(*store_, change.writes, ids, source)) return Fail();
    std::vector<std::size_t> descending = change.removed;
    std::sort(descending.rbegin(), descending.rend());
    for (std::size_t index : descending) slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(index));
    slots_.insert(slots_.end(), change.added.begin(), change.added.end());
    NoteFile();
    lastError_ = err::kNone;
    return true;
}

// The change of what a date holds of one kind: its last record written
// with `values` (or one added), any other record of the date removed; with
// no values, every record of the date removed.
bool CalendarBook::ChangeDate(Slot::Holds holds, Date date, std::optional<FieldValues> values,
                              const history::Source& source) {
    if (!Ready()) return false;
    std::vector<std::size_t> existing = SlotsOf(holds, DayNumber(date));
    Change change;
    using Kind = RecordStore::RecordWrite::Kind;
    if (values) {
        if (existing.empty()) {
            change.writes.push_back({Kind::Add, 0, std::move(*values)});
            change.added.push_back({holds, DayNumber(date), 0});
        } else {
            change.writes.push_back(
                {Kind::Modify, store_->RecordIdentity(static_cast<int>(existing.back()) + 1), std::move(*values)});
            existing.pop_back();
        }
    }
    for (std::size_t index : existing)
        change.writes.push_back({Kind::Remove, store_->RecordIdentity(static_cast<int>(index) + 1), {}});
    change.removed = std::move(existing);
    return Commit(change, source);
}

FieldValues CalendarBook::DateRecord(Date date, std::string_view category, int minutes, std::string content) {
    return {FieldValue::OfDateTime(DateTimeOf(date)), FieldValue::OfText(Gbk(category)), FieldValue::OfInteger(minutes),
            FieldValue::OfText(std::move(content)), FieldValue::OfDateTime(CurrentDateTime())};
}

bool CalendarBook::SetLeave(const LeaveMark& mark) {
    if (!mark.date.ok() || mark.minutes < 0 || mark.minutes > 24 * 60) {
        lastError_ = err::kKindMismatch;
        return false;
    }
    const std::string note = GbkCut(mark.note, kContentWidth);
    if (!ChangeDate(Slot::Holds::Leave, mark.date, DateRecord(mark.date, LeaveName(mark.kind), mark.minutes, note),
                    history::Source(history::SourceKind::Typed)))
        return false;
    leave_[mark.date] = LeaveMark{mark.date, mark.kind, mark.minutes, GbkToUtf8(note).text};
    return true;
}

bool CalendarBook::ClearLeave(Date date) {
    if (!ChangeDate(Slot::Holds::Leave, date, std::nullopt, history::Source(history::SourceKind::Typed))) return false;
    leave_.erase(date);
    return true;
}

bool CalendarBook::SetHandKind(Date date, DayKind kind) {
    if (!date.ok()) {
        lastError_ = err::kKindMismatch;
        return false;
    }
    if (!ChangeDate(Slot::Holds::HandKind, date, DateRecord(date, kHandKindCategory, 0, std::string(MachineName(kind))),
                    history::Source(history::SourceKind::Typed)))
        return false;
    handKinds_[date] = kind;
    return true;
}

bool CalendarBook::ClearHandKind(Date date) {
    if (!ChangeDate(Slot::Holds::HandKind, date, std::nullopt, history::Source(history::SourceKind::Typed)))
        return false;
    handKinds_.erase(date);
    return true;
}

bool CalendarBook::SetOvertimeNote(const OvertimeNote& note) {
    const OvertimeNote kept = TrimmedOvertimeNote(note);
    if (!OvertimeNoteFits(kept)) {
        lastError_ = err::kKindMismatch;
        return false;
    }
    return ChangeOvertimeNote(kept.date, IsBlankOvertimeNote(kept) ? std::nullopt : std::optional(kept));
}

bool CalendarBook::ClearOvertimeNote(Date date) { return ChangeOvertimeNote(date, std::nullopt); }

bool CalendarBook::ChangeOvertimeNote(Date date, const std::optional<OvertimeNote>& note) {
    std::optional<FieldValues> values;
    if (note)
        values = DateRecord(date, kOvertimeNoteCategory, OvertimeChannelNumber(note->channel),
                            Utf8ToGbk(note->arranger).text + "\n" + Utf8ToGbk(note->work).text);
    if (!ChangeDate(Slot::Holds::OvertimeNote, date, std::move(values), history::Source(history::SourceKind::Typed)))
        return false;
    if (note)
        notes_[date] = *note;
    else
        notes_.erase(date);
    return true;
}

bool CalendarBook::ImportArrangement(const Arrangement& arrangement) {
    history::Source source(history::SourceKind::Imported);
    source.fileName = arrangement.source;
    return ImportArrangement(arrangement, source);
}

bool CalendarBook::ImportArrangement(const Arrangement& arrangement, const std::string& fileName,
                                     std::string_view fileBytes) {
    history::Source source(history::SourceKind::Imported);
    source.fileName = fileName;
    Sha256 digest;
    digest.add(fileBytes);
    source.fileSha256 = digest.hexDigest();
    return ImportArrangement(arrangement, source);
}

// The merged arrangement is kept a year to a record (more when a year's
// lines are longer than the field), the parts of a year numbered from 1 in
// 分钟. The years that change are written in one change: their new runs of
// parts appended, the runs they replace removed. The last run of parts of a
// year counts, so a book written by an older version, which appended first
// and removed afterwards, reads the same.
bool CalendarBook::ImportArrangement(const Arrangement& arrangement, const history::Source& source) {
    if (ArrangementProblem(arrangement)) {
        lastError_ = err::kKindMismatch;
        return false;
    }
    if (!Ready()) return false;
    Arrangement merged = imported_;
    merged.Replace(arrangement);
    const YearLines lines = SplitByYear(ArrangementText(merged));
    // Each year keeps the source of the import that brought it.
    const std::string ownSource = AsStored(SplitByYear(ArrangementText(arrangement)).source);
    std::map<int, std::string> changed;
    for (const auto& [year, text] : lines.years) {
        std::string stored = AsStored(text);
        const auto before = yearTexts_.find(year);
        if (before == yearTexts_.end() || before->second != stored) changed.emplace(year, std::move(stored));
    }
    if (changed.empty()) {
        lastError_ = err::kNone;
        return true;
    }
    // Nothing is written that would not read back as it is written.
    for (const auto& [year, text] : changed) {
        const std::string written = SourceLine(ownSource) + text;
        const ArrangementParse back = ParseArrangementText(written);
        if (!back.arrangement || ArrangementText(*back.arrangement) != written) {
            lastError_ = err::kKindMismatch;
            return false;
        }
    }

    Change change;
    using Kind = RecordStore::RecordWrite::Kind;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].holds == Slot::Holds::Arrangement && changed.count(slots_[i].year)) {
            change.writes.push_back({Kind::Remove, store_->RecordIdentity(static_cast<int>(i) + 1), {}});
            change.removed.push_back(i);
        }
    const DateTime now = CurrentDateTime();
    for (const auto& [year, text] : changed) {
        const std::vector<std::string> pieces = GbkPieces(Utf8ToGbk(SourceLine(ownSource) + text).text, kContentWidth);
        for (std::size_t part = 0; part < pieces.size(); ++part) {
            change.writes.push_back({Kind::Add,
                                     0,
                                     {FieldValue::OfDateTime(DateTimeOf(MakeDate(year, 1, 1))),
                                      FieldValue::OfText(Gbk(kArrangementCategory)),
                                      FieldValue::OfInteger(static_cast<std::int32_t>(part + 1)),
                                      FieldValue::OfText(pieces[part]), FieldValue::OfDateTime(now)}});
            change.added.push_back({Slot::Holds::Arrangement, 0, year});
        }
    }
    if (!Commit(change, source)) return false;
    const ArrangementParse parsedSource = ParseArrangementText(SourceLine(ownSource));
    for (auto& [year, text] : changed) {
        yearTexts_[year] = std::move(text);
        yearSources_[year] = parsedSource.arrangement ? parsedSource.arrangement->source : std::string();
        std::erase(unreadableYears_, year);
    }
    RebuildImported();
    return true;
}

WorkingCalendar CalendarBook::MakeCalendar() const {
    WorkingCalendar calendar;
    if (!imported_.Empty()) calendar.AddArrangement(imported_);
    for (const auto& [date, kind] : handKinds_) calendar.SetMark(date, kind);
    return calendar;
}

std::optional<std::string> ReadMonthOvertimeNotesJson(int year, int month, int& bookError, const std::string& path) {
    bookError = err::kNone;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return OvertimeNotesMonthJson({}, year, month);
    CalendarBook book;
    if (!book.Open(path)) {
        bookError = book.lastError();
        return std::nullopt;
    }
    return OvertimeNotesMonthJson(book.overtimeNotes(), year, month);
}

std::string UnreadableArrangementText(int year) {
    return std::to_string(year) + " 年导入的节假日安排已损坏，无法读取，请重新导入";
}

} // namespace qs::calendar

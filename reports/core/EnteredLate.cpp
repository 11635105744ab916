#include "reports/core/EnteredLate.h"

#include <string_view>

#include "history/core/Entry.h"
#include "store/Journal.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

// The text of a member of an entry's JSON (compact, as the history writes
// it) given its pattern (`"at":"`), found without reading the rest: every
// value of a record is a JSON string whose quotes are escaped, so the
// key's pattern meets the key alone. Empty when there is none.
std::string_view member(std::string_view json, std::string_view pattern) {
    const std::size_t at = json.find(pattern);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + pattern.size();
    const std::size_t end = json.find('"', start);
    return end == std::string_view::npos ? std::string_view() : json.substr(start, end - start);
}

constexpr std::size_t kDateSize = 10; // "2026-12-13"

// Whether the change was made on a later day than the date it concerns:
// the moment's local date ("2026-12-13T09:05:03+08:00") after the work date
// ("2026-12-12"), both ISO texts, which compare as the dates do.
bool madeAfterItsDay(std::string_view bytes) {
    const std::size_t body = bytes.find('\n');
    if (body == std::string_view::npos) return false;
    const std::string_view json = bytes.substr(body + 1);
    const std::string_view moment = member(json, R"("at":")");
    const std::string_view date = member(json, R"("date":")");
    if (moment.size() < kDateSize || date.size() < kDateSize) return false;
    return moment.substr(0, kDateSize) > date.substr(0, kDateSize);
}

} // namespace

std::vector<std::string> LateEntryTexts(unsigned late) {
    std::vector<std::string> texts;
    if (late & kEnteredLate) texts.emplace_back("事后录入");
    if (late & kChangedLate) texts.emplace_back("事后修改");
    return texts;
}

std::optional<std::unordered_map<std::int64_t, unsigned char>> ReadLateEntries(RecordStore& store) {
    std::unordered_map<std::int64_t, unsigned char> marks;
    using history::Action;
    using history::SourceKind;
    const bool read = store.ReadJournal({}, [&](const JournalRead& entry) {
        if (entry.code != err::kNone) return true; // the check names it; it marks nothing
        const std::string_view bytes = entry.entry.bytes;
        const std::optional<history::HeadLine> head = history::ReadHeadLine(bytes);
        if (!head || head->identity == 0) return true;
        if (head->action != Action::Add && head->action != Action::Modify) return true;
        switch (head->source) {
            case SourceKind::Backdated:
            case SourceKind::Imported:
                marks[head->identity] |= kEnteredLate;
                break;
            case SourceKind::Typed:
                if (madeAfterItsDay(bytes))
                    marks[head->identity] |= head->action == Action::Add ? kEnteredLate : kChangedLate;
                break;
            case SourceKind::Undone:
            case SourceKind::Redone:
                // A removal undone (or redone) brings its record back under a
                // new identity: it keeps what the record carried.
                if (head->action == Action::Add)
                    if (const std::optional<history::Entry> whole = history::DecodeEntry(bytes);
                        whole && whole->source.restores != 0)
                        if (const auto earlier = marks.find(whole->source.restores); earlier != marks.end())
                            marks[head->identity] |= earlier->second;
                if (madeAfterItsDay(bytes)) marks[head->identity] |= kChangedLate;
                break;
            case SourceKind::Synced:
                // Another machine's change carries the marks it has there:
                // its source and moment on that machine.
                if (const std::optional<history::Entry> whole = history::DecodeEntry(bytes)) {
                    const history::Source& source = whole->source;
                    if (source.origin == SourceKind::Backdated || source.origin == SourceKind::Imported)
                        marks[head->identity] |= kEnteredLate;
                    else if (source.origin != SourceKind::Punched && !whole->workDate.empty() &&
                             source.originMoment.substr(0, kDateSize) > whole->workDate.substr(0, kDateSize))
                        marks[head->identity] |= head->action == Action::Add && source.origin == SourceKind::Typed
                                                     ? kEnteredLate
                                                     : kChangedLate;
                }
                break;
            default: // 打卡 is of its moment; 恢复 and 起始 change no record
                break;
        }
        return true;
    });
    if (!read) return std::nullopt;
    return marks;
}

bool MarkLateEntries(RecordStore& store, WorkLog& log) {
    for (WorkDay& day : log.records) day.late = 0;
    const std::optional<std::unordered_map<std::int64_t, unsigned char>> marks = ReadLateEntries(store);
    if (!marks) return false;
    if (marks->empty()) return true;
    for (WorkDay& day : log.records)
        if (const auto found = marks->find(store.RecordIdentity(day.recordNumber)); found != marks->end())
            day.late = found->second;
    return true;
}

} // namespace qs::reports

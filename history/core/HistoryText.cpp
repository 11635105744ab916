/*
 * Turns history entries into a line of Chinese text for display, and into the JSON that the
 * history command prints. The action and source key sets follow the source kind.
 */
#include "history/core/HistoryText.h"

#include <nlohmann/json.hpp>

namespace qs::history {
namespace {

using nlohmann::json;

// Gives the JSON action key. Note, and any value not listed, falls past the switch to "note".
const char* actionKey(Action action) {
    switch (action) {
        case Action::Start:
            return "start";
        case Action::Add:
            return "add";
        case Action::Modify:
            return "modify";
        case Action::Remove:
            return "delete";
        case Action::Note:
            break;
    }
    return "note";
}

// Adds only the keys that belong to the source's kind. "via" is left out when there is no surface,
// and undo and redo share "change".
json sourceJson(const Source& source) {
    json object{{"kind", SourceName(source.kind)}};
    if (source.surface != Surface::None) object["via"] = SurfaceName(source.surface);
    switch (source.kind) {
        case SourceKind::Backdated:
            object["forgotten_clock_out"] = source.forgottenClockOut;
            break;
        case SourceKind::Imported:
            object["file"] = source.fileName;
            object["sha256"] = source.fileSha256;
            object["stamp"] = source.stamp;
            break;
        case SourceKind::Restored:
            object["backup"] = source.fileName;
            object["replaced_head"] = source.replacedHead;
            break;
        case SourceKind::Undone:
        case SourceKind::Redone:
            object["change"] = source.target;
            break;
        default:
            break;
    }
    return object;
}

} // namespace

std::string ActionName(Action action) {
    switch (action) {
        case Action::Start:
            return "起始";
        case Action::Add:
            return "添加";
        case Action::Modify:
            return "修改";
        case Action::Remove:
            return "删除";
        case Action::Note:
            break;
    }
    return "记录";
}

std::string EntryText(const Entry& entry) {
    // Builds the header: number, moment and source text, each separated by two spaces.
    std::string text = std::to_string(entry.number) + "  " + entry.moment + "  " + SourceText(entry.source) + "  ";
    if (entry.action == Action::Start)
        return text + "修改记录开始，已有 " + std::to_string(entry.startRecords) + " 条记录";
    // A note shows only its header, and only a modification goes on to list the fields it changed,
    // joined by "；".
    if (entry.action == Action::Note) return text;
    text += ActionName(entry.action) + "第" + std::to_string(entry.recordNumber) + "条记录";
    if (!entry.workDate.empty()) text += "（" + entry.workDate + "）";
    if (entry.action != Action::Modify) return text;
    std::string changes;
    for (const FieldChange& change : ChangedFields(entry))
        changes += (changes.empty() ? "" : "；") + change.field + " “" + change.before + "” → “" + change.after + "”";
    return text + "：" + changes;
}

std::string HistoryJson(const std::vector<Entry>& entries, const Head& head) {
    json list = json::array();
    for (const Entry& entry : entries) {
        json changes = json::array();
        for (const FieldChange& change : ChangedFields(entry))
            changes.push_back({{"field", change.field}, {"before", change.before}, {"after", change.after}});
        json object{{"number", entry.number},
                    {"change", entry.change},
                    {"at", entry.moment},
                    {"source", sourceJson(entry.source)},
                    {"action", actionKey(entry.action)},
                    {"record", entry.recordNumber},
                    {"identity", entry.identity},
                    {"date", entry.workDate},
                    {"changes", changes},
                    {"hash", entry.hash},
                    {"previous", entry.previousHash}};
        // "records" appears only on 起始 entries.
        if (entry.action == Action::Start) object["records"] = entry.startRecords;
        list.push_back(std::move(object));
    }
    const json history{{"head", {{"entries", head.entries}, {"hash", head.hash}}}, {"entries", list}};
    // Compact output. ensure_ascii is false, so Chinese text stays as UTF-8, and invalid bytes are
    // replaced rather than throwing.
    return history.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace qs::history

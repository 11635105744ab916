// Reads and makes the record files of a program folder from outside the
// program, for the end-to-end runs and the performance script.
//
//   e2e_records show <folder> [password]
//       Prints the work-log file one record a line (fields in field order,
//       tab-separated, UTF-8, dates as text), then the user name and, when a
//       password is given, whether the stored digest is that password's.
//       Exit code 1 when a file does not open.
//   e2e_records make <folder> <count>
//       Writes a work-log file of <count> sample records and a user file with
//       the account "rowan" / "rowan" (both replaced when present).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/core/PasswordDigest.h"
#include "store/DateTime.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace {

using namespace qs;

const std::vector<std::string>& workLogFieldNames() {
    static const std::vector<std::string> names = {
        worklog::kName,        worklog::kCompanyName, worklog::kCompanyAddress, worklog::kDateJoined,
        worklog::kWorkDate,    worklog::kClockIn,     worklog::kClockOut,       worklog::kOvertimeStart,
        worklog::kOvertimeEnd, worklog::kNotes,       worklog::kModified};
    return names;
}

std::string utf8(const std::string& gbk) { return GbkToUtf8(gbk).text; }

std::string valueText(const FieldValue& value) {
    switch (value.kind) {
        case ValueKind::DateTime:
            return utf8(DateTimeToText(value.dateTime));
        case ValueKind::Integer:
            return std::to_string(value.integer);
        case ValueKind::Text:
            break;
    }
    // Line breaks of the notes would split the record's line.
    std::string text = utf8(value.text);
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

int fail(const char* what) {
    std::printf("%s: %d %s\n", what, LastErrorCode(), utf8(LastErrorMessage()).c_str());
    return 1;
}

int show(const char* password) {
    RecordStore store;
    if (!OpenWorkLogFile(store)) return fail("work log");
    const int count = store.RecordCount();
    std::printf("records %d\n", count);
    store.GoFirst();
    for (int i = 0; i < count; ++i, store.Skip()) {
        std::string line;
        // The last-modified stamp changes with every run: leave it out.
        for (std::size_t f = 0; f + 1 < workLogFieldNames().size(); ++f)
            line += (f ? "\t" : "") + valueText(store.ReadField(workLogFieldNames()[f]));
        std::printf("%s\n", line.c_str());
    }
    store.Close();

    if (!OpenUserFile(store)) return fail("user file");
    std::printf("users %d\n", store.RecordCount());
    std::printf("user %s\n", utf8(store.ReadField(user::kUserName).text).c_str());
    if (password) {
        SetSaltMaterial(Gbk(kCreditText));
        const bool matches = store.ReadField(user::kPassword).text == PasswordDigest(Gbk(password));
        std::printf("password %s\n", matches ? "matches" : "differs");
    }
    return 0;
}

FieldValues sampleRecord(int i) {
    const DateTime day = MakeDateTime(2010, 1, 1) + i;
    auto text = [](const std::string& utf8Text) { return FieldValue::OfText(Gbk(utf8Text)); };
    return {text("王小明"),
            text("青松机械厂"),
            text("广州市天河区青松路 " + std::to_string(i % 500) + " 号"),
            FieldValue::OfDateTime(MakeDateTime(2009, 3, 1)),
            FieldValue::OfDateTime(day),
            text("08:00"),
            text("17:30"),
            text("18:30"),
            text("21:00"),
            text("第 " + std::to_string(i + 1) + " 天：装配线检修，整理报表。"),
            FieldValue::OfDateTime(day + 0.75)};
}

int make(int count) {
    RecordStore store;
    if (!CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias)) return fail("work log");
    if (!OpenWorkLogFile(store)) return fail("work log");
    std::vector<FieldValues> records;
    for (int i = 0; i < count; ++i) records.push_back(sampleRecord(i));
    if (!store.AddRecords(records)) return fail("work log");
    store.Close();

    if (!CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias)) return fail("user file");
    if (!OpenUserFile(store)) return fail("user file");
    SetSaltMaterial(Gbk(kCreditText));
    store.AddBlankRecord();
    if (!store.WriteField(user::kUserName, FieldValue::OfText("rowan")) ||
        !store.WriteField(user::kPassword, FieldValue::OfText(PasswordDigest("rowan"))))
        return fail("user file");
    store.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_records show <folder> [password] | make <folder> <count>\n");
        return 2;
    }
    const std::string command = argv[1];
    SetProgramDirectory(argv[2]);
    if (command == "show") return show(argc > 3 ? argv[3] : nullptr);
    if (command == "make" && argc > 3) return make(std::atoi(argv[3]));
    return 2;
}

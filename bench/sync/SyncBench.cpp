// Two machines, 10,000 records, 50,000 changes made on each: the first
// exchange (read the other's file, plan, accept) and an exchange that brings
// one new change, beside the floor of reading the other's file and
// unsealing every frame of it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "crypto/Sealing.h"
#include "sync/core/Merge.h"
#include "sync/core/SyncFolder.h"

namespace fs = std::filesystem;
using namespace qs::sync;

namespace {

// QS_BENCH_RECORDS chooses another number of records (five changes each).
const int kRecords = qs::bench::RecordsToMeasure(10'000);
// Five changes per record, so the default 10,000 records give 50,000 changes on each machine.
const int kChanges = 5 * kRecords;
// The time given to the first change; change i takes kStart + i, so no two changes of one machine
// share a time.
constexpr std::int64_t kStart = 1'765'600'000'000;

// Change i goes to record i mod kRecords and field i mod 5. With 10,000 records, which 5 divides,
// record 3 takes field 3 at changes 3, 10,003 and so on, five times. So each record has one field
// changed on each machine, and the text is the tag plus i, so the two machines' values differ.
void MakeChanges(SyncState& state, const std::vector<RecordId>& records, const std::string& tag) {
    const char* fields[] = {"上班时间", "下班时间", "加班开始", "加班结束", "备注"};
    for (int i = 0; i < kChanges; ++i)
        RecordLocal(state, kStart + i, records[i % kRecords], {{fields[i % 5], "", tag + std::to_string(i)}}, "手动",
                    std::string(120, 'h'));
}

} // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "qs-bench-sync-XXXXXX").string();
    // mkdtemp replaces the XXXXXX with a new name and creates that folder, which both sides share.
    const fs::path folder = ::mkdtemp(pattern.data());
    KeyOrigin origin;
    // Both sides use the one key derived here, so each can unseal the other's file.
    origin.salt = std::string(qs::kSaltBytes, 's');
    const SyncKey key = *DeriveSyncKey("账户密码", origin);
    const Machine office{NewRandomId(), "办公室"}, home{NewRandomId(), "家里"};
    std::vector<RecordId> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(NewRandomId());

    SyncState officeState, homeState;
    officeState.self = office.id;
    homeState.self = home.id;
    // Only the office's making is timed; the home's is the same amount of work.
    const qs::bench::Timing making = qs::bench::Time([&] { MakeChanges(officeState, records, "o"); });
    MakeChanges(homeState, records, "h");
    std::printf("%d changes made on one machine (each taken into its state): %.0f ms wall, %.0f ms processor\n",
                kChanges, making.wall, making.cpu);
    SyncFolder officeSide(folder, office, key, "账户密码"), homeSide(folder, home, key, "账户密码");
    // Each side publishes its own messages into the shared folder, in a file named by its machine
    // id.
    officeSide.publish(officeState.own());
    homeSide.publish(homeState.own());
    const fs::path officeFile = folder / LogFileName(office.id);
    std::printf("office's file: %.1f MB\n", fs::file_size(officeFile) / 1e6);

    // The floor: the file read and every frame unsealed, nothing decoded.
    const double floor =
        qs::bench::Time([&] {
            std::ifstream in(officeFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            qs::Sealer sealer(key.seal);
            // One frame is sized from the file's bytes per change and sealed once, so unsealing it
            // kChanges times costs about as much as unsealing the whole file.
            const std::string sealed = sealer.seal(std::string(bytes.size() / kChanges - 32, 'x'), "a");
            std::string plain;
            for (int i = 0; i < kChanges; ++i) sealer.unseal(sealed, "a", plain);
        }).wall;

    // A machine that joins: nothing of its own yet.
    SyncState joining;
    // A new id with no messages of its own, so all it plans comes from the office's and home's
    // files.
    joining.self = NewRandomId();
    SyncFolder joiningSide(folder, {joining.self, "新电脑"}, key, "账户密码");
    FolderRead read;
    MergePlan plan;
    const qs::bench::Timing reading = qs::bench::Time([&] {
        Outcome outcome;
        read = joiningSide.read(outcome);
    });
    const qs::bench::Timing planning = qs::bench::Time([&] { plan = PlanMerge(joining, std::move(read.messages)); });
    // The time given to Accept lies past every change's time, the last being kStart + kChanges -
    // 1.
    const qs::bench::Timing accepting = qs::bench::Time([&] { Accept(joining, std::move(plan), kStart + kChanges); });
    std::printf(
        "a machine joining, 2 x %d changes: read %.0f ms, plan %.0f ms, accept %.0f ms (processor %.0f, %.0f, "
        "%.0f ms)\n",
        kChanges, reading.wall, planning.wall, accepting.wall, reading.cpu, planning.cpu, accepting.cpu);

    // The same amount made by two machines that exchanged every 1,000
    // changes (few conflicts), read by a machine that joins.
    {
        const fs::path synced = folder / "synced";
        fs::create_directory(synced);
        SyncState a, b;
        a.self = NewRandomId();
        b.self = NewRandomId();
        const char* fields[] = {"上班时间", "下班时间", "加班开始", "加班结束", "备注"};
        // kChanges / 1000 rounds of 1,000 changes each; a touches record i mod kRecords, b record
        // 7i mod kRecords, so their records overlap only in part.
        for (int round = 0; round < kChanges / 1000; ++round) {
            for (int i = round * 1000; i < (round + 1) * 1000; ++i) {
                RecordLocal(a, kStart + i, records[i % kRecords], {{fields[i % 5], "", "a"}}, "手动",
                            std::string(120, 'h'));
                RecordLocal(b, kStart + i, records[(i * 7) % kRecords], {{fields[i % 5], "", "b"}}, "手动",
                            std::string(120, 'h'));
            }
            // Both lists are taken before either side merges, so each plans against the other's
            // messages as they stood at the end of the round.
            const std::vector<Message> fromA = a.own(), fromB = b.own();
            Accept(a, PlanMerge(a, fromB), kStart);
            Accept(b, PlanMerge(b, fromA), kStart);
        }
        // These two publish into their own folder, so the joiner below reads only their files.
        SyncFolder(synced, {a.self, "a"}, key, "账户密码").publish(a.own());
        SyncFolder(synced, {b.self, "b"}, key, "账户密码").publish(b.own());
        SyncState joiner;
        joiner.self = NewRandomId();
        SyncFolder joinerSide(synced, {joiner.self, "新电脑"}, key, "账户密码");
        std::size_t conflicts = 0;
        const qs::bench::Timing join = qs::bench::Time([&] {
            Outcome outcome;
            FolderRead read = joinerSide.read(outcome);
            MergePlan plan = PlanMerge(joiner, std::move(read.messages));
            // Counted before the plan is moved into Accept.
            conflicts = plan.found.size();
            Accept(joiner, std::move(plan), kStart + kChanges);
        });
        std::printf(
            "a machine joining two that exchanged every 1,000 changes: %.0f ms wall, %.0f ms processor "
            "(%zu conflicts)\n",
            join.wall, join.cpu, conflicts);
    }

    // Two machines that made all their changes apart: every field they both
    // changed is in conflict.
    SyncState merged = homeState;
    // The three parts are timed inside the whole, so first also covers confirming the read.
    qs::bench::Timing firstRead, firstPlan, firstAccept;
    const qs::bench::Timing first = qs::bench::Time([&] {
        Outcome outcome;
        FolderRead read;
        MergePlan plan;
        firstRead = qs::bench::Time([&] { read = homeSide.read(outcome); });
        // merged began as a copy of home's state, so homeState keeps only home's own messages for
        // the rebuild below.
        firstPlan = qs::bench::Time([&] { plan = PlanMerge(merged, std::move(read.messages)); });
        firstAccept = qs::bench::Time([&] { Accept(merged, std::move(plan), kStart + kChanges); });
        homeSide.confirm(read);
    });
    std::printf(
        "first exchange, %d changes each made apart: %.0f ms wall, %.0f ms processor (read %.0f, plan %.0f, "
        "accept %.0f ms); floor (reading the file, unsealing %d frames): %.0f ms\n",
        kChanges, first.wall, first.cpu, firstRead.cpu, firstPlan.cpu, firstAccept.cpu, kChanges, floor);

    // One change to record 0's notes, its time past every earlier change; the office then
    // publishes its whole own list again.
    RecordLocal(officeState, kStart + kChanges + 10, records[0], {{"备注", "", "新的"}}, "手动");
    officeSide.publish(officeState.own());
    const qs::bench::Timing next = qs::bench::Time([&] {
        Outcome outcome;
        FolderRead read = homeSide.read(outcome);
        MergePlan plan = PlanMerge(merged, std::move(read.messages));
        // This time lies past the new change's kStart + kChanges + 10.
        Accept(merged, std::move(plan), kStart + kChanges + 20);
        homeSide.confirm(read);
    });
    std::printf("exchange of one new change: %.0f ms wall, %.0f ms processor\n", next.wall, next.cpu);
    std::printf("records: %zu, conflicts found: %zu\n", merged.records().size(), merged.conflicts.size());

    // The state kept and read back, beside the floor of encoding and
    // decoding each of its messages alone.
    std::string kept;
    std::optional<SyncState> keptBack;
    const qs::bench::Timing encoding = qs::bench::Time([&] { kept = EncodeState(merged); });
    const qs::bench::Timing decoding = qs::bench::Time([&] { keptBack = DecodeState(kept); });
    std::vector<std::string> alone;
    alone.reserve(merged.applied.size());
    const qs::bench::Timing encodingAlone = qs::bench::Time([&] {
        // Each applied message encoded on its own, the floor beside encoding the state whole.
        for (const auto& [key, message] : merged.applied) alone.push_back(Encode(message));
    });
    std::size_t decodedAlone = 0;
    const qs::bench::Timing decodingAlone = qs::bench::Time([&] {
        // has_value adds one per message that decodes, so decodedAlone equals alone.size() only
        // when all of them do.
        for (const std::string& bytes : alone) decodedAlone += Decode(bytes).has_value();
    });
    std::printf(
        "the state kept (%.1f MB): encoded in %.0f ms, decoded in %.0f ms processor; floor (each message alone): "
        "%.0f ms, %.0f ms\n",
        kept.size() / 1e6, encoding.cpu, decoding.cpu, encodingAlone.cpu, decodingAlone.cpu);
    // Only the records are compared here, not the conflicts.
    if (!keptBack || keptBack->records() != merged.records() || decodedAlone != alone.size())
        std::printf("the state read back differs\n");

    // The same state made again one message at a time, as a program rebuilds
    // it from its history: a plan and an acceptance per message.
    std::vector<Message> history = homeState.own();
    // Home's messages come first, then the office's, in the order each machine made them.
    for (Message& message : officeState.own()) history.push_back(std::move(message));
    SyncState rebuilt;
    rebuilt.self = home.id;
    const qs::bench::Timing rebuilding = qs::bench::Time([&] {
        // Each message gets a plan and an acceptance of its own, as a list of one.
        for (Message& message : history) Accept(rebuilt, PlanMerge(rebuilt, {std::move(message)}), kStart);
    });
    std::printf("the same state rebuilt one message at a time (%zu messages): %.0f ms wall, %.0f ms processor\n",
                history.size(), rebuilding.wall, rebuilding.cpu);
    // The rebuild must give the same records and the same conflicts as the merge of whole files.
    if (rebuilt.records() != merged.records() || rebuilt.conflicts != merged.conflicts)
        std::printf("the rebuilt state differs\n");
    // Removes the shared folder with the synced folder inside it.
    fs::remove_all(folder);
}

// The fold kept beside the record files: a new process goes on from it when
// the history's entry it names still has its hash, and folds the whole
// history otherwise (a restore, another history, another machine's file, a
// file altered); either way it ends with the fold of the whole history.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "store/Gbk.h"
#include "store/Vocabulary.h"
#include "store/testing/ScratchFolder.h"
#include "sync/core/Hex.h"
#include "sync/core/SyncKey.h"
#include "sync/exchange/Snapshot.h"
#include "sync/exchange/tests/ExchangeTesting.h"

namespace qs::sync {
namespace {

using namespace testing;

// A machine no folder knows: a name the fold holds for it shows that the
// fold was taken from the file.
const MachineId kMarker(32, 'f');

class SnapshotTest : public ::testing::Test {
protected:
    SnapshotTest() {
        SetClock([this] { return now_; });
        fs::create_directories(at("同步"));
        office_ = std::make_unique<Program>(at("办公室"), 3);
        home_ = std::make_unique<Program>(at("家里"), 0);
        EXPECT_TRUE(office_->join(at("同步"), "办公室").ok());
        EXPECT_TRUE(home_->join(at("同步"), "家里").ok());
        for (Program* program : {office_.get(), home_.get(), office_.get()}) run(*program);
        Outcome outcome;
        key_ = OpenSyncKey(at("同步"), kAccountPassword, outcome)->seal;
    }
    ~SnapshotTest() override { SetClock({}); }

    fs::path at(const std::string& name) const { return fs::path(root_.folder()) / name; }
    fs::path snapshotOf(Program& program) const { return SnapshotPathOf(program.path()); }

    void run(Program& program) {
        now_ += 60 / 86400.0;
        const ExchangeReport report = program.exchange().run();
        EXPECT_TRUE(report.outcome.ok()) << Text(report.outcome);
    }

    // Record `number` of the program's log: its notes changed, a record
    // added with them, or the record removed.
    enum class Edit { Change, Add, Remove };
    void edit(Program& program, Edit edit, const std::string& notes = {}, int number = 1) {
        now_ += 60 / 86400.0;
        FieldValues values(worklog::field::Count);
        values[worklog::field::Notes] = FieldValue::OfText(Gbk(notes));
        const history::Source typed(history::SourceKind::Typed);
        if (edit == Edit::Add) {
            ASSERT_TRUE(history::AddRecord(program.store(), values, typed));
            return;
        }
        ASSERT_TRUE(program.store().GoTo(number));
        ASSERT_TRUE(edit == Edit::Change ? history::ModifyCurrent(program.store(), values, typed)
                                         : history::RemoveCurrent(program.store(), typed));
    }
    void change(Program& program, const std::string& notes) { edit(program, Edit::Change, notes); }

    std::optional<FoldState> fold(Program& program) {
        Outcome outcome;
        return ReadSnapshot(snapshotOf(program), key_, ReadMachine(program.folder(), outcome)->id);
    }

    // The fold of the whole history, as a process without a snapshot makes it.
    std::string wholeFold(Program& program) {
        fs::remove(snapshotOf(program));
        program.restart();
        run(program);
        const std::optional<FoldState> whole = fold(program);
        EXPECT_TRUE(whole);
        return whole ? EncodeFold(*whole) : std::string();
    }

    // A new process starting with `planted` (marked) as its snapshot: whether
    // it went on from it, and the fold it ends with equals the whole fold.
    void expectStartFrom(FoldState planted, bool trusted, const std::function<void()>& spoil = {}) {
        Program& home = *home_;
        const std::string whole = wholeFold(home);
        planted.names[kMarker] = "标记";
        ASSERT_TRUE(WriteSnapshot(snapshotOf(home), key_, planted));
        if (spoil) spoil();
        home.restart();
        run(home);
        EXPECT_EQ(home.exchange().machineName(kMarker), trusted ? "标记" : "");
        // Written anew, or as planted when nothing came since.
        std::optional<FoldState> after = fold(home);
        ASSERT_TRUE(after);
        after->names.erase(kMarker);
        EXPECT_EQ(EncodeFold(*after), whole);
    }

    qs::testing::ScratchFolder root_;
    DateTime now_ = MakeDateTime(2026, 12, 13, 9, 5, 3);
    std::unique_ptr<Program> office_, home_;
    SealKey key_{};
};

TEST_F(SnapshotTest, AProcessGoesOnFromAnOlderFoldOfTheSameHistory) {
    // The process stopped after its last commit and before it wrote the
    // fold: the file names an older entry of the same history.
    const std::optional<FoldState> older = fold(*home_);
    ASSERT_TRUE(older);
    change(*home_, "家里改的");
    change(*office_, "办公室改的");
    run(*office_);
    run(*home_);
    expectStartFrom(*older, true);
    // And one stopped before it wrote any: the whole history is folded.
    fs::remove(snapshotOf(*home_));
    home_->restart();
    run(*home_);
    ASSERT_TRUE(fold(*home_));
    EXPECT_EQ(EncodeFold(*fold(*home_)), wholeFold(*home_));
    // Read back, a fold gives the same bytes: its records in the order of
    // their ids, whatever order its maps hold them in.
    const std::string bytes = EncodeFold(*fold(*home_));
    const std::optional<FoldState> decoded = DecodeFold(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->records.size(), 1u);
    EXPECT_EQ(EncodeFold(*decoded), bytes);
}

// An exchange folds the entries it writes from the plan it applied: the
// fold it keeps is the one a new process makes of the same history, with
// records added, changed, removed and brought back, and conflicts.
TEST_F(SnapshotTest, TheFoldOfWhatAnExchangeAppliedIsTheFoldOfItsHistory) {
    Program& office = *office_;
    Program& home = *home_;
    const auto expectKeptIsWhole = [&](Program& program) {
        const std::optional<FoldState> kept = fold(program);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->folded, history::ReadHead(program.store())->entries) << "kept before the last exchange";
        EXPECT_TRUE(EncodeFold(*kept) == wholeFold(program)) << "the kept fold is not the fold of the history";
    };
    // Home's number of the office's record `number`.
    const auto atHome = [&](int number) {
        RecordId id;
        for (const auto& [uid, at] : office.exchange().recordIds())
            if (at == number) id = uid;
        return home.exchange().recordIds().at(id);
    };
    const int first = atHome(1), third = atHome(3);
    edit(office, Edit::Add, "办公室加的");
    edit(home, Edit::Change, "家里改的", first);
    edit(office, Edit::Change, "办公室改的", 1);
    edit(office, Edit::Change, "办公室改的", 3);
    edit(home, Edit::Remove, {}, third);
    edit(office, Edit::Remove, {}, 2);
    run(office);
    run(home);
    EXPECT_EQ(home.exchange().openConflicts().size(), 2u);
    expectKeptIsWhole(home);

    // The office keeps its change of the record home removed: home brings
    // it back.
    run(office);
    const std::vector<ConflictView> open = office.exchange().openConflicts();
    const auto removal =
        std::find_if(open.begin(), open.end(), [](const ConflictView& conflict) { return conflict.removal; });
    ASSERT_NE(removal, open.end());
    const RecordId brought = removal->conflict.record;
    ASSERT_TRUE(
        office.exchange().resolve(*removal, removal->conflict.first.value == kRemoved ? Side::Second : Side::First));
    run(office);
    run(home);
    ASSERT_TRUE(home.exchange().recordIds().contains(brought));
    expectKeptIsWhole(home);
    EXPECT_EQ(office.records(), home.records());
    EXPECT_TRUE(home.historyIntact());
}

TEST_F(SnapshotTest, AFoldOfAnotherHistoryOrAnotherMachineOrAlteredIsNotTrusted) {
    const fs::path backup = at("备份.qs");
    home_->copyTo(backup);
    change(*home_, "恢复前的修改");
    run(*home_);
    const std::optional<FoldState> before = fold(*home_);
    ASSERT_TRUE(before);
    ASSERT_TRUE(fold(*office_));

    {
        SCOPED_TRACE("altered");
        expectStartFrom(*before, false, [&] {
            std::fstream file(snapshotOf(*home_), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(-20, std::ios::end);
            file.put('\x5a');
        });
    }
    {
        SCOPED_TRACE("cut short");
        expectStartFrom(*before, false,
                        [&] { fs::resize_file(snapshotOf(*home_), fs::file_size(snapshotOf(*home_)) / 2); });
    }
    {
        SCOPED_TRACE("another machine's");
        expectStartFrom(*fold(*office_), false);
    }
    home_->restore(backup);
    {
        // Its exchange brings back this machine's change from its own sync
        // file, as an entry of its own: the entry the fold names differs.
        SCOPED_TRACE("a history restored from a backup");
        expectStartFrom(*before, false);
    }
    {
        SCOPED_TRACE("past the history's head");
        std::optional<FoldState> ahead = fold(*home_);
        ASSERT_TRUE(ahead);
        ahead->folded = history::ReadHead(home_->store())->entries + 1;
        expectStartFrom(*ahead, false);
    }
    EXPECT_TRUE(home_->historyIntact());
}

// A fold as the program before this one kept it: identity 3 last named
// record "2…", which has identity 9 since (9 names it too); "3…" has its
// identity and no values but an empty list, "short-id" values and no
// identity.
constexpr char kKeptFoldHex[] =
    "014d0000000120000000626262626262626262626262626262626262626262626262626262626262626200000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000002a000000000000000600000061626331323301040000"
    "00030000000000000020000000323232323232323232323232323232323232323232323232323232323232323205000000000000"
    "00200000003333333333333333333333333333333333333333333333333333333333333333070000000000000020000000313131"
    "31313131313131313131313131313131313131313131313131313131310900000000000000200000003232323232323232323232"
    "32323232323232323232323232323232323232323203000000200000003131313131313131313131313131313131313131313131"
    "31313131313131313107000000000000002000000032323232323232323232323232323232323232323232323232323232323232"
    "32090000000000000020000000333333333333333333333333333333333333333333333333333333333333333305000000000000"
    "00030000002000000031313131313131313131313131313131313131313131313131313131313131310200000006000000e5a793"
    "e5908d06000000e5bca0e4b88906000000e5a487e6b3a803000000e4b88020000000333333333333333333333333333333333333"
    "3333333333333333333333333333000000000800000073686f72742d69640100000006000000e5a487e6b3a806000000e79599e7"
    "9d800100000020000000616161616161616161616161616161616161616161616161616161616161616109000000e58a9ee585ac"
    "e5aea4";

TEST(KeptFoldTest, AFoldKeptByTheEarlierProgramReadsBackAndIsWrittenTheSame) {
    const std::string kept = *FromHex(kKeptFoldHex);
    const std::optional<FoldState> fold = DecodeFold(kept);
    ASSERT_TRUE(fold);
    EXPECT_EQ(EncodeFold(*fold), kept);
    EXPECT_EQ(fold->folded, 42);
    EXPECT_EQ(fold->foldedHash, "abc123");
    EXPECT_TRUE(fold->joined);
    const RecordId a(32, '1'), b(32, '2'), c(32, '3');
    const FoldRecords& records = fold->records;
    for (const auto& [identity, uid] : std::vector<std::pair<std::int64_t, RecordId>>{{7, a}, {3, b}, {9, b}, {5, c}}) {
        ASSERT_TRUE(records.ofIdentity(identity)) << identity;
        EXPECT_EQ(records.ofIdentity(identity)->uid, uid) << identity;
    }
    EXPECT_FALSE(records.ofIdentity(1));
    ASSERT_TRUE(records.find(b));
    EXPECT_EQ(records.find(b)->identity, 9);
    EXPECT_FALSE(records.find(b)->held);
    ASSERT_TRUE(records.find(c));
    EXPECT_TRUE(records.find(c)->held);
    EXPECT_TRUE(records.find(c)->values.empty());
    ASSERT_TRUE(records.find("short-id"));
    EXPECT_FALSE(records.find("short-id")->identified);
    EXPECT_EQ(records.find("short-id")->values, (history::RecordTexts{{"备注", "留着"}}));
    EXPECT_EQ(records.find(a)->values, (history::RecordTexts{{"姓名", "张三"}, {"备注", "一"}}));
    EXPECT_EQ(fold->names.at(std::string(32, 'a')), "办公室");
    // Cut short anywhere, it is no fold.
    for (std::size_t size = 0; size < kept.size(); ++size)
        EXPECT_FALSE(DecodeFold(std::string_view(kept).substr(0, size))) << size;
}

} // namespace
} // namespace qs::sync

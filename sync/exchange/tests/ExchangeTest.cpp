// Two program folders, real work logs and one sync folder: joining, a change
// carried across with its 同步 entry, two copies of one file, a conflict
// shown and settled on both, another account password, a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "history/core/History.h"
#include "history/core/Undo.h"
#include "store/Gbk.h"
#include "store/Vocabulary.h"
#include "store/StoreErrors.h"
#include "store/testing/ScratchFolder.h"
#include "sync/exchange/tests/ExchangeTesting.h"

namespace qs::sync {
namespace {

using namespace testing;

const DateTime kNow = MakeDateTime(2026, 12, 13, 9, 5, 3);

FieldValues notes(const std::string& text) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::Notes] = FieldValue::OfText(Gbk(text));
    return values;
}

class ExchangeTest : public ::testing::Test {
protected:
    ExchangeTest() {
        SetClock([this] { return now_; });
    }
    ~ExchangeTest() override { SetClock({}); }

    void later(int seconds = 60) { now_ += seconds / 86400.0; }

    fs::path at(const std::string& name) const { return fs::path(root_.folder()) / name; }

    qs::testing::ScratchFolder root_;
    DateTime now_ = kNow;
};

TEST_F(ExchangeTest, ADayAddedOnOneIsAppliedOnTheOtherWithASyncEntry) {
    fs::create_directories(at("同步"));
    Program office(at("办公室"), 3), home(at("家里"), 0);
    ASSERT_TRUE(office.join(at("同步"), "办公室").ok());
    ASSERT_TRUE(home.join(at("同步"), "家里").ok());
    ExchangeReport report = office.exchange().run();
    ASSERT_TRUE(report.outcome.ok()) << report.outcome.detail.size() << " " << int(report.outcome.problem) << " "
                                     << LastErrorCode();
    EXPECT_EQ(report.published, 3u) << "the records it held when it joined";

    later();
    ASSERT_TRUE(office.store().GoTo(2));
    ASSERT_TRUE(history::ModifyCurrent(office.store(), notes("改过"), history::Source(history::SourceKind::Typed)));
    ASSERT_TRUE(history::AddRecord(office.store(), notes("新的一天"), history::Source(history::SourceKind::Typed)));
    report = office.exchange().run();
    EXPECT_EQ(report.published, 2u);

    report = home.exchange().run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.applied, 5u);
    EXPECT_TRUE(report.newConflicts.empty());
    EXPECT_EQ(home.records(), office.records());
    EXPECT_EQ(home.store().RecordCount(), 4);

    const std::vector<history::Entry> entries = *history::ReadAll(home.store());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(history::SourceText(entries.back().source), "同步（办公室）");
    EXPECT_EQ(entries.back().action, history::Action::Add);
    EXPECT_TRUE(home.historyIntact());
    EXPECT_TRUE(office.historyIntact());

    // Nothing comes twice, and a process started anew works out the same
    // messages it published (no clash, nothing written again).
    EXPECT_EQ(home.exchange().run().applied, 0u);
    office.restart();
    home.restart();
    for (Program* program : {&office, &home}) {
        report = program->exchange().run();
        EXPECT_TRUE(report.outcome.ok()) << Text(report.outcome);
        EXPECT_EQ(report.applied, 0u);
        EXPECT_EQ(report.published, 0u);
        EXPECT_TRUE(report.notices.empty()) << report.notices.front();
    }
    EXPECT_EQ(home.records(), office.records());
}

// Days added on the office and then changed or removed there come to home
// in one exchange as one change: each step with its own 同步 entry, the
// later steps of a record written over what the earlier ones wrote.
TEST_F(ExchangeTest, ADayAddedAndChangedOrRemovedIsAppliedInOneCommit) {
    fs::create_directories(at("同步"));
    Program office(at("办公室"), 1), home(at("家里"), 0);
    ASSERT_TRUE(office.join(at("同步"), "办公室").ok());
    ASSERT_TRUE(home.join(at("同步"), "家里").ok());
    office.exchange().run();
    const history::Source typed(history::SourceKind::Typed);
    for (const char* text : {"新的一天", "又一天"}) {
        later();
        ASSERT_TRUE(history::AddRecord(office.store(), notes(text), typed));
    }
    later();
    ASSERT_TRUE(office.store().GoTo(2));
    ASSERT_TRUE(history::ModifyCurrent(office.store(), notes("改过"), typed));
    later();
    ASSERT_TRUE(office.store().GoTo(3));
    ASSERT_TRUE(history::RemoveCurrent(office.store(), typed));
    office.exchange().run();

    const std::int64_t before = history::ReadHead(home.store())->entries;
    const ExchangeReport report = home.exchange().run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.applied, 5u);
    EXPECT_EQ(home.records(), office.records());
    EXPECT_EQ(home.store().RecordCount(), 2);
    std::vector<history::Action> actions;
    std::set<std::int64_t> changes;
    const std::vector<history::Entry> entries = *history::ReadAll(home.store());
    for (const history::Entry& entry : entries)
        if (entry.number > before) {
            actions.push_back(entry.action);
            changes.insert(entry.change);
        }
    using history::Action;
    EXPECT_EQ(actions, (std::vector<Action>{Action::Add, Action::Add, Action::Add, Action::Modify, Action::Remove}));
    EXPECT_EQ(changes.size(), 1u) << "one commit";
    EXPECT_TRUE(home.historyIntact());
}

// The laptop joins an hour after the office changed a record of the same
// file: that change is kept, and the record as it was is no conflict with it.
TEST_F(ExchangeTest, TwoCopiesOfOneFileGiveTheirRecordsTheSameIds) {
    fs::create_directories(at("同步"));
    Program office(at("办公室"), 4);
    Program laptop(at("笔记本"), 0, office.path());
    ASSERT_TRUE(office.join(at("同步"), "办公室").ok());
    later();
    ASSERT_TRUE(office.store().GoTo(3));
    ASSERT_TRUE(
        history::ModifyCurrent(office.store(), notes("办公室改的"), history::Source(history::SourceKind::Typed)));
    later(3600);
    ASSERT_TRUE(laptop.join(at("同步"), "笔记本").ok());
    for (int round = 0; round < 2; ++round)
        for (Program* program : {&office, &laptop}) {
            const ExchangeReport report = program->exchange().run();
            ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
            EXPECT_TRUE(report.newConflicts.empty());
            EXPECT_EQ(report.openConflicts, 0u);
        }
    EXPECT_EQ(laptop.store().RecordCount(), 4);
    EXPECT_EQ(laptop.records(), office.records());
    ASSERT_TRUE(laptop.store().GoTo(3));
    EXPECT_EQ(laptop.store().ReadField(worklog::kNotes).text, Gbk("办公室改的"));
    EXPECT_EQ(office.exchange().recordIds().size(), 4u);
}

TEST_F(ExchangeTest, TheSameFieldChangedApartIsOneConflictSettledOnBoth) {
    fs::create_directories(at("同步"));
    Program office(at("办公室"), 2), home(at("家里"), 0);
    ASSERT_TRUE(office.join(at("同步"), "办公室").ok());
    ASSERT_TRUE(home.join(at("同步"), "家里").ok());
    office.exchange().run();
    home.exchange().run();
    ASSERT_EQ(home.store().RecordCount(), 2);

    // Each side stamps its change as the windows do (时间): the stamps differ,
    // but they are no choice for the user.
    const auto typed = [this](const std::string& text) {
        FieldValues values = notes(text);
        values[worklog::field::Modified] = FieldValue::OfDateTime(now_);
        return values;
    };
    later();
    ASSERT_TRUE(office.store().GoTo(1));
    ASSERT_TRUE(
        history::ModifyCurrent(office.store(), typed("办公室写的"), history::Source(history::SourceKind::Typed)));
    later();
    ASSERT_TRUE(home.store().GoTo(1));
    ASSERT_TRUE(history::ModifyCurrent(home.store(), typed("家里写的"), history::Source(history::SourceKind::Typed)));
    office.exchange().run();
    ExchangeReport report = home.exchange().run();
    ASSERT_EQ(report.newConflicts.size(), 1u);
    const ConflictView conflict = report.newConflicts.front();
    EXPECT_EQ(conflict.field, "工作备注");
    EXPECT_EQ(conflict.conflict.first.value, "办公室写的");
    EXPECT_EQ(conflict.conflict.second.value, "家里写的");
    EXPECT_EQ(conflict.firstMachine, "办公室");
    EXPECT_EQ(conflict.secondMachine, "家里");
    EXPECT_EQ(conflict.conflict.second.source, "录入");
    EXPECT_EQ(conflict.workDate, "2026-12-01");
    EXPECT_EQ(report.openConflicts, 1u);

    // The office finds it once too; nothing was overwritten meanwhile: both
    // show the same value, the one later in the common order.
    report = office.exchange().run();
    EXPECT_EQ(report.newConflicts.size(), 1u);
    EXPECT_EQ(office.records(), home.records());
    EXPECT_EQ(home.exchange().run().newConflicts.size(), 0u);

    // The choice on one machine settles it on both.
    ASSERT_TRUE(home.exchange().resolve(conflict, Side::First));
    EXPECT_TRUE(home.exchange().openConflicts().empty());
    home.exchange().run();
    report = office.exchange().run();
    EXPECT_TRUE(report.newConflicts.empty());
    EXPECT_EQ(report.openConflicts, 0u);
    EXPECT_TRUE(office.exchange().openConflicts().empty());
    EXPECT_EQ(office.records(), home.records());
    EXPECT_EQ(office.records().at(conflict.conflict.record).at("工作备注"), "办公室写的");
    EXPECT_TRUE(office.historyIntact());
    EXPECT_TRUE(home.historyIntact());
}

// A removal taken back on the office while home changed the record apart:
// the record comes back with home's change, whether the office had seen it
// before the undo or not, and so does the record the office keeps in the
// conflict of the removal against the change (保留修改后的记录). An undo means
// "not removed", not "every field as it was".
TEST_F(ExchangeTest, ARecordBroughtBackKeepsAChangeMadeElsewhereWhileItWasRemoved) {
    // r: the office removes record 1, e: home changes its notes, u: the
    // office undoes, k: the office keeps the changed record in the conflict,
    // O and H: an exchange of the office and of home.
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"undone before either exchanged", "reuOHOH"},
        {"undone while home's change waited in the folder", "reHuOHOH"},
        {"kept in the conflict of the removal, after the change was seen", "reHOkOHOH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(&c - cases);
        fs::create_directories(at("同步" + name));
        Program office(at("办公室" + name), 2), home(at("家里" + name), 0);
        ASSERT_TRUE(office.join(at("同步" + name), "办公室").ok());
        ASSERT_TRUE(home.join(at("同步" + name), "家里").ok());
        office.exchange().run();
        home.exchange().run();
        ASSERT_EQ(home.store().RecordCount(), 2);
        const RecordId kept = [&] {
            for (const auto& [id, number] : office.exchange().recordIds())
                if (number == 1) return id;
            return RecordId();
        }();
        for (const char* step = c.script; *step; ++step) {
            later();
            switch (*step) {
                case 'r':
                    ASSERT_TRUE(office.store().GoTo(1));
                    ASSERT_TRUE(history::RemoveCurrent(office.store(), history::Source(history::SourceKind::Typed)));
                    break;
                case 'e':
                    ASSERT_TRUE(home.store().GoTo(1));
                    ASSERT_TRUE(history::ModifyCurrent(home.store(), notes("家里改的"),
                                                       history::Source(history::SourceKind::Typed)));
                    break;
                case 'u':
                    ASSERT_EQ(history::Undo(office.store()).result, history::UndoOutcome::Result::Done);
                    break;
                case 'k': {
                    const std::vector<ConflictView> open = office.exchange().openConflicts();
                    ASSERT_EQ(open.size(), 1u);
                    ASSERT_TRUE(open[0].removal);
                    const Side keep = open[0].conflict.first.value == kRemoved ? Side::Second : Side::First;
                    ASSERT_TRUE(office.exchange().resolve(open[0], keep));
                    break;
                }
                default: {
                    const ExchangeReport report = (*step == 'O' ? office : home).exchange().run();
                    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
                }
            }
        }
        EXPECT_EQ(office.records(), home.records());
        ASSERT_TRUE(office.records().contains(kept));
        EXPECT_EQ(office.records().at(kept).at("工作备注"), "家里改的") << "home's change is lost";
        // The office's record took it with the 同步 entry of home's change.
        const std::vector<history::Entry> written = *history::ReadAll(office.store());
        const auto gave = std::find_if(written.rbegin(), written.rend(), [](const history::Entry& entry) {
            return std::any_of(entry.after.begin(), entry.after.end(), [](const history::FieldText& text) {
                return text.field == "工作备注" && text.value == "家里改的";
            });
        });
        ASSERT_NE(gave, written.rend());
        EXPECT_EQ(history::SourceText(gave->source), "同步（家里）");
        EXPECT_EQ(gave->source.origin, history::SourceKind::Typed);
        EXPECT_TRUE(office.exchange().openConflicts().empty());
        EXPECT_TRUE(home.exchange().openConflicts().empty());
        EXPECT_TRUE(office.historyIntact());
        EXPECT_TRUE(home.historyIntact());

        // A process started anew works out the same messages and finds the
        // record as the merge leaves it: nothing to write or publish.
        const std::int64_t entries = history::ReadHead(office.store())->entries;
        office.restart();
        const ExchangeReport again = office.exchange().run();
        EXPECT_EQ(again.applied, 0u);
        EXPECT_EQ(again.published, 0u);
        EXPECT_EQ(history::ReadHead(office.store())->entries, entries);
        EXPECT_EQ(office.records(), home.records());
    }
}

TEST_F(ExchangeTest, AnotherAccountPasswordIsToldAndNothingIsRead) {
    fs::create_directories(at("同步"));
    Program office(at("办公室"), 1), home(at("家里"), 0);
    ASSERT_TRUE(office.join(at("同步"), "办公室").ok());
    EXPECT_EQ(home.join(at("同步"), "家里", "别的密码").problem, Problem::OtherPassword);
    EXPECT_EQ(home.exchange().run().outcome.problem, Problem::NotJoined);
    EXPECT_EQ(home.join(at("家里"), "家里").problem, Problem::ProgramFolder);
    EXPECT_EQ(home.join(at("没有"), "家里").problem, Problem::FolderMissing);
}

} // namespace
} // namespace qs::sync

// A writer killed at a random moment loses nothing it was told was done:
// a child process appends, modifies and changes the password, reporting each
// operation before it starts and again once the store says it is done; the
// parent kills it with SIGKILL and reopens the file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <sstream>

#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;

struct Operation {
    char kind = 'A'; // A append, M modify, P password change
    int record = 0;  // 1-based, for M
    int value = 0;
    std::string password; // for P
};

struct Model {
    std::vector<int> values; // per record: its Count, and its Name is "v<Count>"
    std::string password;

    void apply(const Operation& op) {
        if (op.kind == 'A') values.push_back(op.value);
        if (op.kind == 'M') values.at(op.record - 1) = op.value;
        if (op.kind == 'P') password = op.password;
    }
};

FieldValues recordOf(int value) { return {Text("v" + std::to_string(value)), Date(value), Int(value)}; }

void writeLine(int fd, const std::string& line) {
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) _exit(3);
        done += static_cast<std::size_t>(n);
    }
}

// The child: runs operations until it is killed.
[[noreturn]] void runWriter(const std::string& path, Model model, unsigned seed, int fd) {
    RecordStore store;
    if (!store.Open(path, "c", model.password)) _exit(2);
    std::mt19937 random(seed);
    for (int value = static_cast<int>(seed % 1000) * 100000;; ++value) {
        Operation op;
        const unsigned roll = random() % 100;
        op.kind = model.values.empty() || roll < 50 ? 'A' : roll < 90 ? 'M' : 'P';
        op.value = value;
        if (op.kind == 'M') op.record = 1 + static_cast<int>(random() % model.values.size());
        if (op.kind == 'P') op.password = "pw" + std::to_string(value);
        writeLine(fd, "I " + std::string(1, op.kind) + " " + std::to_string(op.record) + " " +
                          std::to_string(op.value) + " " + op.password + "\n");
        bool done = op.kind == 'A'   ? store.AddRecord(recordOf(value))
                    : op.kind == 'M' ? (store.GoTo(op.record), store.Modify(recordOf(value)))
                                     : store.SetAccessPassword(op.password);
        if (!done) _exit(4);
        model.apply(op);
        writeLine(fd, "A\n");
    }
}

// Everything the child wrote until it died.
std::string collectUntilKilled(int fd, pid_t child, std::chrono::milliseconds runFor) {
    std::string received;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + runFor;
    bool killed = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!killed && left.count() <= 0) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, killed ? -1 : static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            return received; // the child is gone and all is read
    }
}

// Applies the acknowledged operations; the one started but not acknowledged
// is returned, as it may or may not have happened.
std::optional<Operation> replay(const std::string& report, Model& model) {
    std::istringstream lines(report);
    std::string line;
    std::optional<Operation> pending;
    while (std::getline(lines, line)) {
        if (line == "A") {
            model.apply(pending.value());
            pending.reset();
            continue;
        }
        std::istringstream fields(line.substr(2));
        Operation op;
        fields >> op.kind >> op.record >> op.value >> op.password;
        pending = op;
    }
    return pending;
}

// The file as it is, read with whichever of the possible passwords opens it.
std::optional<Model> readBack(const std::string& path, const std::vector<std::string>& passwords) {
    for (const std::string& password : passwords) {
        RecordStore store;
        if (!store.Open(path, "c", password)) {
            EXPECT_EQ(LastErrorCode(), -78);
            continue;
        }
        Model found{{}, password};
        for (int n = 1; n <= store.RecordCount(); ++n) {
            store.GoTo(n);
            const int value = store.ReadField("Count").integer;
            const bool whole = LastErrorCode() == 0 && store.ReadField("Name") == Text("v" + std::to_string(value));
            EXPECT_TRUE(whole) << "record " << n << " of " << store.RecordCount() << " reads as " << LastErrorCode();
            if (!whole) return std::nullopt;
            found.values.push_back(value);
        }
        return found;
    }
    return std::nullopt;
}

TEST(Crash, AKilledWriterLosesNothingAcknowledged) {
    ScratchFolder folder;
    const std::string path = folder.path("crash.edb");
    // Enough records that rewriting them under a new password takes a while.
    Model model;
    {
        RecordStore store;
        ASSERT_TRUE(store.Create(path, SampleFields()));
        ASSERT_TRUE(store.Open(path, "c"));
        std::vector<FieldValues> records;
        for (int value = 1; value <= 300; ++value) records.push_back(recordOf(value));
        ASSERT_TRUE(store.AddRecords(records));
        for (int value = 1; value <= 300; ++value) model.values.push_back(value);
    }
    std::random_device seeds;
    for (int round = 0; round < 10; ++round) {
        const unsigned seed = seeds();
        const auto runFor = std::chrono::milliseconds(80 + seed % 400);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(runFor.count()) + " ms");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            runWriter(path, model, seed, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        const std::string report = collectUntilKilled(pipeEnds[0], child, runFor);
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        std::optional<Operation> inFlight = replay(report, model);
        Model ifDone = model;
        if (inFlight) ifDone.apply(*inFlight);
        std::optional<Model> found = readBack(path, {model.password, ifDone.password});
        ASSERT_TRUE(found) << "the file no longer opens or reads whole";
        const bool asAcknowledged = found->values == model.values && found->password == model.password;
        const bool withInFlight = inFlight && found->values == ifDone.values && found->password == ifDone.password;
        ASSERT_TRUE(asAcknowledged || withInFlight)
            << "acknowledged " << model.values.size() << " records, found " << found->values.size();
        model = *found;
    }
    EXPECT_GT(model.values.size(), 0u);
}

} // namespace
} // namespace qs

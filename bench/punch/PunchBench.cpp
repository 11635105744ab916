// A punch from the command line at 10,000 records (QS_BENCH_RECORDS sets
// another number): from the start of the
// process to its result line, printed as the durable write returns, and to
// its end; beside the floor, a process that opens a copy of the same file
// with SQLite and commits one row with the same sync settings. Rounds
// alternate between the two. Only the day's first punch backs the files up
// at its end: it is shown apart (on a file made without the index of work
// dates it also builds that). Beside the punch, `qingsong status` of the day
// just punched. QS_BENCH_PROGRAM names another build's `qingsong` to
// measure instead.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double line = 0; // start to the first line on standard output
    double end = 0;  // start to the process's end
    double cpu = 0;  // the process's user and system time
};

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Times runProcess(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
    close(pipeFds[1]);
    Times times;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1)
        if (c == '\n' && times.line == 0) times.line = ms(start, Clock::now());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    times.cpu =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    times.end = ms(start, Clock::now());
    close(pipeFds[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || times.line == 0) {
        std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    return times;
}

} // namespace

int main() {
    const int kRecords = qs::bench::RecordsToMeasure(10000);
    constexpr int kRounds = 15;
    qs::testing::ScratchFolder program, floor;
    qs::SetProgramDirectory(program.folder());
    qs::testing::MakeWorkLogFile(
        kRecords, [](int n) { return qs::testing::ValuesOf(qs::testing::SampleDay(n), qs::MakeDateTime(2011, 1, 1)); });
    std::filesystem::copy_file(qs::WorkLogFilePath(), floor.path("MRK.edb"));

    const char* chosen = std::getenv("QS_BENCH_PROGRAM");
    const std::string executable = chosen && *chosen ? chosen : QS_PROGRAM_EXECUTABLE;
    std::vector<double> punchLine, punchEnd, punchCpu, floorLine, floorCpu, startLine, startCpu, statusEnd, statusCpu;
    for (int round = 0; round < kRounds; ++round) {
        char date[16];
        std::snprintf(date, sizeof date, "2030-01-%02d", round + 1);
        const Times floorRun = runProcess({QS_FLOOR_EXECUTABLE, floor.path("MRK.edb")});
        floorLine.push_back(floorRun.line);
        floorCpu.push_back(floorRun.cpu);
        const Times start = runProcess({executable, "--version"});
        startLine.push_back(start.line);
        startCpu.push_back(start.cpu);
        const Times punch =
            runProcess({executable, "punch", "in", "--date", date, "--at", "08:00", "--home", program.folder()});
        punchLine.push_back(punch.line);
        punchEnd.push_back(punch.end);
        punchCpu.push_back(punch.cpu);
        const Times status = runProcess({executable, "status", "--date", date, "--home", program.folder()});
        statusEnd.push_back(status.end);
        statusCpu.push_back(status.cpu);
    }
    using qs::bench::Median;
    const double line = Median(punchLine), floorMs = Median(floorLine);
    const double cpu = Median(punchCpu), floorCpuMs = Median(floorCpu);
    std::printf("punch from the command line, %d records (medians of %d rounds; wall ms, processor ms)\n", kRecords,
                kRounds);
    std::printf("  start -> durable write returned: %7.1f ms  (%.2fx the floor)\n", line, line / floorMs);
    std::printf("  start -> process end:             %7.1f ms, processor %6.1f ms (%.2fx the floor's)\n",
                Median(punchEnd), cpu, cpu / floorCpuMs);
    std::printf("  the day's first punch, its backup included: %7.1f ms\n", punchEnd.front());
    std::printf("  status of that day, start -> end:  %7.1f ms, processor %6.1f ms\n", Median(statusEnd),
                Median(statusCpu));
    std::printf("  floor: open + commit one row:     %7.1f ms, processor %6.1f ms\n", floorMs, floorCpuMs);
    std::printf("  the program's start alone (--version): %7.1f ms, processor %6.1f ms\n", Median(startLine),
                Median(startCpu));
    return 0;
}

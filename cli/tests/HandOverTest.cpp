// The client's end of the hand-over against windows that take their time: a
// listener in a thread of this test plays the windows, line by line.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "cli/HandOver.h"
#include "store/testing/ScratchFolder.h"

namespace qs::cli {
namespace {

using namespace std::chrono_literals;

// Reads up to the end of a line.
std::string lineFrom(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

// Windows that say they are ready at once and, once told go, answer after
// `slow`.
class SlowWindows {
public:
    SlowWindows(const std::string& path, std::chrono::milliseconds slow) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 4), 0);
        thread_ = std::thread([this, slow] {
            const int client = accept(listener_, nullptr, nullptr);
            request_ = lineFrom(client);
            EXPECT_EQ(write(client, kReadyLine, std::strlen(kReadyLine)),
                      static_cast<ssize_t>(std::strlen(kReadyLine)));
            go_ = lineFrom(client);
            std::this_thread::sleep_for(slow);
            const std::string reply = EncodeReply({0, "上班打卡 2026-03-09 08:00（第 4 条记录）\n", ""});
            EXPECT_EQ(write(client, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
            close(client);
        });
    }
    ~SlowWindows() {
        thread_.join();
        close(listener_);
    }
    std::string request_, go_;

private:
    int listener_ = -1;
    std::thread thread_;
};

// Once it said go, the client waits past its time for taking the command
// up, says once that it waits, and prints the answer.
TEST(HandOver, AfterItsGoTheClientWaitsForTheAnswer) {
    qs::testing::ScratchFolder folder;
    const std::string path = folder.path("socket");
    int told = 0;
    HandOverResult result;
    {
        SlowWindows windows(path, 1500ms);
        result = HandOver(
            path, {"punch", "in"}, 500ms, [&] { ++told; }, 200ms);
        EXPECT_EQ(windows.request_, EncodeRequest({"punch", "in"}));
        EXPECT_EQ(windows.go_, kGoLine);
    }
    EXPECT_EQ(result.end, HandedOver::Answered);
    EXPECT_EQ(result.reply, (Reply{0, "上班打卡 2026-03-09 08:00（第 4 条记录）\n", ""}));
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace qs::cli

// The nonces of sealing: no two seals share one, whether made through one
// sealer or a copy of it, across the draws of new blocks of random bytes,
// or in a child process forked while its parent's block was half used.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "crypto/Nonces.h"
#include "crypto/Sealing.h"

namespace qs {
namespace {

// Enough seals to draw several blocks.
constexpr int kSeals = 2000;

Sealer testSealer() {
    SealKey key{};
    key.fill(0x5a);
    return Sealer(key);
}

std::string nonceOf(Sealer& sealer) { return sealer.seal("plaintext", "place").substr(0, kNonceBytes); }

TEST(Nonces, NoTwoSealsShareOneThroughASealerAndItsCopy) {
    Sealer sealer = testSealer();
    Sealer copy = sealer;
    std::set<std::string> seen;
    for (int i = 0; i < kSeals; ++i) {
        EXPECT_TRUE(seen.insert(nonceOf(sealer)).second) << i;
        EXPECT_TRUE(seen.insert(nonceOf(copy)).second) << i;
    }
    EXPECT_EQ(seen.count(std::string(kNonceBytes, '\0')), 0u);
}

TEST(Nonces, AForkedChildSharesNoneWithItsParent) {
    Sealer sealer = testSealer();
    for (int i = 0; i < 5; ++i) nonceOf(sealer); // the parent's block half used
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        std::string nonces;
        for (int i = 0; i < kSeals; ++i) nonces += nonceOf(sealer);
        const bool written = ::write(pipe[1], nonces.data(), nonces.size()) == static_cast<ssize_t>(nonces.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::set<std::string> parent;
    for (int i = 0; i < kSeals; ++i) parent.insert(nonceOf(sealer));
    std::string fromChild;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) fromChild.append(buffer, got);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(fromChild.size(), kSeals * kNonceBytes);
    int shared = 0;
    for (std::size_t at = 0; at < fromChild.size(); at += kNonceBytes)
        shared += static_cast<int>(parent.count(fromChild.substr(at, kNonceBytes)));
    EXPECT_EQ(shared, 0);
}

} // namespace
} // namespace qs

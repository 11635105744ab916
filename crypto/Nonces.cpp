#include "crypto/Nonces.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "crypto/Sealing.h"

namespace qs {
namespace {

// A thread's block of random bytes, on a page of its own that a fork()
// leaves wiped in the child: the count of bytes left, then the bytes. No
// bytes left, as a wiped page reads, draws a new block.
class NoncePool {
public:
    NoncePool() {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page < 1024) return;
        void* mapped =
            ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return;
        if (::madvise(mapped, static_cast<std::size_t>(page), MADV_WIPEONFORK) != 0) {
            ::munmap(mapped, static_cast<std::size_t>(page));
            return;
        }
        page_ = static_cast<std::uint8_t*>(mapped);
        size_ = static_cast<std::size_t>(page);
        capacity_ = (size_ - sizeof(std::size_t)) / kNonceBytes * kNonceBytes;
    }
    ~NoncePool() {
        if (page_) ::munmap(page_, size_);
    }
    NoncePool(const NoncePool&) = delete;
    NoncePool& operator=(const NoncePool&) = delete;

    void take(std::uint8_t (&nonce)[kNonceBytes]) {
        if (!page_) {
            FillRandom(nonce, kNonceBytes);
            return;
        }
        std::size_t& left = *reinterpret_cast<std::size_t*>(page_);
        std::uint8_t* const bytes = page_ + sizeof(std::size_t);
        if (left < kNonceBytes || left > capacity_) {
            FillRandom(bytes, capacity_);
            left = capacity_;
        }
        std::memcpy(nonce, bytes + capacity_ - left, kNonceBytes);
        left -= kNonceBytes;
    }

private:
    std::uint8_t* page_ = nullptr; // null: each nonce drawn by itself
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // a whole number of nonces
};

} // namespace

void NextNonce(std::uint8_t (&nonce)[kNonceBytes]) {
    thread_local NoncePool pool;
    pool.take(nonce);
}

} // namespace qs

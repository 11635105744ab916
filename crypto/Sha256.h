#pragma once
#include <nettle/sha2.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qs {

// An incremental SHA-256 digest: feed bytes in any number of pieces, then
// take the digest as 64 lower-case hexadecimal characters.
class Sha256 {
public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* bytes, std::size_t size);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
    // The digest of everything added; the hasher starts afresh after it.
    std::string hexDigest();

private:
    sha256_ctx context_;
};

} // namespace qs

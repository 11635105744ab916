/*
 * Checks Sha256 against published digests, feeding each input both whole and in growing pieces,
 * and checks that taking a digest resets the hasher.
 */
#include "crypto/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FIPS 180-2 test vectors; the last one is fed in uneven pieces, as the
// backups feed a file in buffers.
TEST(Sha256, MatchesPublishedVectors) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        qs::Sha256 whole;
        whole.add(c.input);
        EXPECT_EQ(whole.hexDigest(), c.digest) << c.input.size() << " bytes";

        qs::Sha256 pieces;
        // Piece sizes grow as 1, 4, 13, 40 and so on, and substr clamps the last piece to what is
        // left; so "abc" goes in as "a" then "bc", and the empty input gets no add call at all.
        for (std::size_t at = 0, step = 1; at < c.input.size(); at += step, step = step * 3 + 1)
            pieces.add(std::string_view(c.input).substr(at, step));
        EXPECT_EQ(pieces.hexDigest(), c.digest) << c.input.size() << " bytes in pieces";
    }
}

TEST(Sha256, StartsAfreshAfterTheDigest) {
    qs::Sha256 hasher;
    hasher.add("abc");
    // This digest is thrown away; the next one must then be the digest of no input, the same as
    // the first case's.
    hasher.hexDigest();
    EXPECT_EQ(hasher.hexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace

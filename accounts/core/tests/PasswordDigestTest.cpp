/*
 * The digest chain is checked against fixed expected values, with the credit text as the source of
 * the salt. The fixture sets the salt material before each test and releases it after, so every
 * test starts from the same salt. The cases cover agreement between calls, the 30-character
 * lower-case form, and what changing or dropping the salt does.
 */
#include "accounts/core/PasswordDigest.h"

#include <gtest/gtest.h>

#include "crypto/Cipher.h"
#include "crypto/tests/Hex.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"

namespace qs {
namespace {

using test::toHex;

// Expected values were printed by accounts/core/tests/digest_reference.py, which
// computes the whole chain with its own DES and base-22 conversion.
constexpr char kSaltMaterialHex[] = "806f8942d9250bd4a8103365931bc69c";

class PasswordDigestTest : public ::testing::Test {
protected:
    void SetUp() override { SetSaltMaterial(Gbk(kCreditText)); }
    void TearDown() override { ReleaseSaltMaterial(); }
};

TEST_F(PasswordDigestTest, SaltMaterialIsTheEncipheredCreditText) {
    EXPECT_EQ(toHex(SaltMaterial()), kSaltMaterialHex);
    // The salt material deciphers back to the credit text under the same key.
    EXPECT_EQ(DecryptBytes(SaltMaterial(), FixedKeyText()), Gbk(kCreditText));
}

TEST_F(PasswordDigestTest, MatchesTheReferenceChain) {
    const struct {
        std::string password; // UTF-8, digested as GBK
        const char* digest;
    } cases[] = {
        {"rowan", "f9e3cb7668feacf9d54d8ab34d8d0c"},
        {"", "e8611bb4a123f420f187702d2e1c2c"},
        {"Rowan", "7e98cb8a3923600a06000aca128aed"},
        {"青松", "dc2a77f5abb66a030d43a04c854eb4"},
    };
    for (const auto& c : cases) {
        const std::string digest = PasswordDigest(Gbk(c.password));
        EXPECT_EQ(digest, c.digest) << c.password;
        // A second call must agree, even though the salt is enciphered afresh on each call, so
        // that enciphering has to give the same bytes every time.
        EXPECT_EQ(PasswordDigest(Gbk(c.password)), digest) << "same on every call";
    }
}

TEST_F(PasswordDigestTest, IsThirtyLowerCaseHexCharacters) {
    // These passwords are ASCII and are passed without Gbk, since their GBK bytes are the same.
    for (const std::string password : {"rowan", "", "x", "a much longer password 1234567890"}) {
        const std::string digest = PasswordDigest(password);
        EXPECT_EQ(digest.size(), kPasswordDigestLength);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}

TEST_F(PasswordDigestTest, DependsOnTheCreditText) {
    const std::string withCredit = PasswordDigest("rowan");
    SetSaltMaterial(Gbk("另一个署名"));
    EXPECT_NE(PasswordDigest("rowan"), withCredit);
    ReleaseSaltMaterial();
    EXPECT_EQ(SaltMaterial(), "");
    EXPECT_EQ(PasswordDigest("rowan"), "dfa200952663b4da73b11ca435767d"); // reference script
}

TEST(LastPasswordDigest, KeepsWhatWasSet) {
    // The digest is kept as given, with no check of length or form; the empty string is kept too.
    SetLastPasswordDigest("f9e3cb7668feacf9d54d8ab34d8d0c");
    EXPECT_EQ(LastPasswordDigest(), "f9e3cb7668feacf9d54d8ab34d8d0c");
    SetLastPasswordDigest("");
    EXPECT_EQ(LastPasswordDigest(), "");
}

} // namespace
} // namespace qs

#pragma once
// The stored form of a password: 30 lower-case hexadecimal characters from
// an MD5 digest of the password and an enciphered salt, rewritten in base 22
// and digested once more. The salt comes from the splash window's credit
// text; changing that text or the cipher key makes every stored digest
// unmatchable.
#include <cstddef>
#include <string>

namespace qs {

inline constexpr std::size_t kPasswordDigestLength = 30;

// Derives the salt material from the credit text (GBK bytes) by enciphering
// it under FixedKeyText(). Called once at start-up.
void SetSaltMaterial(const std::string& creditText);

// Forgets the salt material (exit clean-up).
void ReleaseSaltMaterial();

// The salt material as it stands: empty before SetSaltMaterial.
const std::string& SaltMaterial();

// The digest of the password (GBK bytes); the empty password has one too.
std::string PasswordDigest(const std::string& password);

// The digest of the password last entered, kept for the whole run.
void SetLastPasswordDigest(std::string digest);
const std::string& LastPasswordDigest();

} // namespace qs

/*
 * The salt material and the last password digest live in function-local statics for the whole
 * process. PasswordDigest enciphers the salt again, takes the MD5 of the password joined to it,
 * rewrites that digest in base 22, and keeps the first kPasswordDigestLength characters of its
 * MD5.
 */
#include "accounts/core/PasswordDigest.h"

#include <utility>

#include "crypto/Cipher.h"
#include "crypto/Md5.h"
#include "accounts/core/Radix.h"
#include "store/ProgramConstants.h"

namespace qs {
namespace {

std::string& saltMaterial() {
    static std::string material;
    return material;
}

std::string& lastPasswordDigest() {
    static std::string digest;
    return digest;
}

} // namespace

void SetSaltMaterial(const std::string& creditText) {
    saltMaterial() = EncryptBytes(creditText, FixedKeyText(), CipherAlgorithm::FramedDes);
}

void ReleaseSaltMaterial() {
    saltMaterial().clear();
    // shrink_to_fit asks for the buffer itself to be given up, not just emptied.
    saltMaterial().shrink_to_fit();
}

const std::string& SaltMaterial() { return saltMaterial(); }

std::string PasswordDigest(const std::string& password) {
    // The salt is enciphered once more, afresh on every call.
    const std::string salt = EncryptBytes(saltMaterial(), FixedKeyText(), CipherAlgorithm::FramedDes);
    // Not const, because ConvertRadix takes it by reference and rewrites it in upper case in
    // place.
    std::string firstDigest = Md5Text(password + salt);
    // 32 hexadecimal digits always convert: no message or marker comes back.
    const std::string base22 = ConvertRadix(firstDigest, 16, 22);
    return Md5Text(base22).substr(0, kPasswordDigestLength);
}

void SetLastPasswordDigest(std::string digest) { lastPasswordDigest() = std::move(digest); }

const std::string& LastPasswordDigest() { return lastPasswordDigest(); }

} // namespace qs

#!/usr/bin/env python3
"""Reference values for the cipher, MD5 and password digest tests.

Computes with its own DES and RC4 written from their definitions (only MD5
comes from hashlib) and prints the values that CipherTest.cpp and
PasswordDigestTest.cpp embed. Run: python3 accounts/core/tests/digest_reference.py
"""
import hashlib

# --- DES -------------------------------------------------------------------

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
      57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
FP = [IP.index(i) + 1 for i in range(1, 65)]
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
     16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3,
       60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6,
       61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
SBOX = [
    [14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13],
    [15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9],
    [10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12],
    [7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14],
    [2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3],
    [12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13],
    [4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12],
    [13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11],
]


def bits_of(data):
    """Bits of a byte string, most significant bit of each byte first (bit 1)."""
    return [(byte >> (7 - k)) & 1 for byte in data for k in range(8)]


def bytes_of(bits):
    return bytes(sum(bit << (7 - k) for k, bit in enumerate(bits[i:i + 8])) for i in range(0, len(bits), 8))


def key_bits(key, low_bit_first):
    """The 64 key bits in the numbering the key schedule uses."""
    if not low_bit_first:
        return bits_of(key)
    return [(byte >> k) & 1 for byte in key for k in range(8)]


def subkeys(key, low_bit_first):
    bits = key_bits(key, low_bit_first)
    cd = [bits[i - 1] for i in PC1]
    c, d = cd[:28], cd[28:]
    keys = []
    for shift in SHIFTS:
        c, d = c[shift:] + c[:shift], d[shift:] + d[:shift]
        keys.append([(c + d)[i - 1] for i in PC2])
    return keys


def feistel(right, subkey):
    mixed = [right[i - 1] ^ k for i, k in zip(E, subkey)]
    out = []
    for box in range(8):
        six = mixed[6 * box:6 * box + 6]
        row = six[0] * 2 + six[5]
        column = six[1] * 8 + six[2] * 4 + six[3] * 2 + six[4]
        value = SBOX[box][row * 16 + column]
        out += [(value >> (3 - k)) & 1 for k in range(4)]
    return [out[i - 1] for i in P]


def des_block(block, keys):
    bits = bits_of(block)
    bits = [bits[i - 1] for i in IP]
    left, right = bits[:32], bits[32:]
    for subkey in keys:
        left, right = right, [a ^ b for a, b in zip(left, feistel(right, subkey))]
    joined = right + left
    return bytes_of([joined[i - 1] for i in FP])


def des_ecb(data, key, decrypt=False, low_bit_first=False):
    keys = subkeys(key, low_bit_first)
    if decrypt:
        keys = keys[::-1]
    return b"".join(des_block(data[i:i + 8], keys) for i in range(0, len(data), 8))


def reverse_bits(byte):
    return int(f"{byte:08b}"[::-1], 2)


# --- the framed cipher -------------------------------------------------------

def folded_key(key_text):
    key = bytearray(8)
    for i, byte in enumerate(key_text):
        key[i % 8] ^= byte
    return bytes(key)


def encrypt_framed(data, key_text):
    if not data:
        return b""
    size = (len(data) + 4 + 7) // 8 * 8
    frame = (len(data).to_bytes(4, "little") + data).ljust(size, b"\0")
    return des_ecb(frame, folded_key(key_text), low_bit_first=True)


def decrypt_framed(data, key_text):
    if len(data) == 0 or len(data) % 8:
        return b""
    frame = des_ecb(data, folded_key(key_text), decrypt=True, low_bit_first=True)
    n = int.from_bytes(frame[:4], "little")
    if 0 < n <= len(data) - 4 and len(data) < n + 12:
        return frame[4:4 + n]
    return b""


# --- RC4 ---------------------------------------------------------------------

def rc4(data, key):
    s = list(range(256))
    if key:
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) % 256
            s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


# --- the password digest -----------------------------------------------------

FIXED_KEY_TEXT = b"Qs7kLm"
CREDIT_TEXT = "青松工作室".encode("gbk")
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def md5_text(data):
    return hashlib.md5(data).hexdigest()


def to_base(value, base):
    text = ""
    while value >= base:
        value, digit = divmod(value, base)
        text = DIGITS[digit] + text
    return DIGITS[value] + text


def password_digest(password, salt_material):
    salt = encrypt_framed(salt_material, FIXED_KEY_TEXT)
    first = md5_text(password + salt)
    base22 = to_base(int(first, 16), 22)
    return md5_text(base22.encode("ascii"))[:30]


# --- self-checks against published vectors ----------------------------------

def check_published_vectors():
    fips = [  # key, plaintext, ciphertext
        ("133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"),
        ("0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"),
        ("0101010101010101", "8000000000000000", "95F8A5E5DD31D900"),
    ]
    for key, plain, cipher in fips:
        key, plain, cipher = (bytes.fromhex(x) for x in (key, plain, cipher))
        assert des_ecb(plain, key) == cipher
        assert des_ecb(cipher, key, decrypt=True) == plain
        # Counting key bits from the low end equals bit-reversing each key byte.
        reversed_key = bytes(reverse_bits(b) for b in key)
        assert des_ecb(plain, reversed_key, low_bit_first=True) == cipher
    assert rc4(b"Plaintext", b"Key").hex() == "bbf316e8d940af0ad3"
    assert rc4(b"pedia", b"Wiki").hex() == "1021bf0420"
    assert rc4(b"Attack at dawn", b"Secret").hex() == "45a01f645fc35b383552544b9bf5"
    assert rc4(bytes(32), bytes.fromhex("0102030405")).hex() == (
        "b2396305f03dc027ccc3524a0a1118a8" "6982944f18fc82d589c403a47a0d0919")
    assert md5_text(b"abc") == "900150983cd24fb0d6963f7d28e17f72"
    assert to_base(int("f" * 32, 16), 22) == "8H8B5GHEH7LEGF73FB0HAD7BHD3DD"


def main():
    check_published_vectors()
    print("# EncryptBytes, algorithm 1: data | key text | result")
    for data, key in [(b"rowan", FIXED_KEY_TEXT), (b"a", FIXED_KEY_TEXT),
                      (b"Hello, world", b"key"), (b"twenty bytes of text", b"0123456789A"),
                      (b"abc", b"")]:
        result = encrypt_framed(data, key)
        assert decrypt_framed(result, key) == data
        print(f"{data!r} | {key!r} | {result.hex()}")
    print("# RC4: data | key | result")
    long_key = bytes(range(256)) + b"tail bytes past 256 never count"
    for data, key in [(b"abc", b""), (b"Plaintext", long_key[:300])]:
        print(f"{data!r} | {key[:12]!r}.. ({len(key)} bytes) | {rc4(data, key).hex()}")
    print("# The access password")
    cipher = bytes.fromhex("dda20753bf31a288471b8a")
    print(rc4(cipher, FIXED_KEY_TEXT))
    salt_material = encrypt_framed(CREDIT_TEXT, FIXED_KEY_TEXT)
    print("# SaltMaterial (credit text", CREDIT_TEXT.hex() + ")")
    print(salt_material.hex())
    print("# PasswordDigest: password | digest")
    for password in [b"rowan", b"", b"Rowan", "青松".encode("gbk")]:
        print(f"{password.hex() or '(empty)'} | {password_digest(password, salt_material)}")
    print("# PasswordDigest without salt material: rowan |", password_digest(b"rowan", b""))


if __name__ == "__main__":
    main()

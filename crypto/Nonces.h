#pragma once
// The nonces of sealing: 12 random bytes each, taken from a block of the
// system's random bytes that is drawn once for a few hundred nonces rather
// than once per seal. Each thread draws its own blocks, and a byte is handed
// out once only, so two nonces come from different draws of the system's
// random source or from different bytes of one draw.
//
// The block lives in memory that a fork() hands to the child wiped, count
// of bytes left included: a child process draws a block of its own before
// its first nonce instead of reusing what its parent had left. Where the
// system cannot wipe memory on fork, every nonce is drawn by itself.
#include <cstddef>
#include <cstdint>

namespace qs {

inline constexpr std::size_t kNonceBytes = 12;

void NextNonce(std::uint8_t (&nonce)[kNonceBytes]);

} // namespace qs

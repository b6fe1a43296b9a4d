// The C library's 48-bit linear congruential generator, reproduced so that a
// seed gives the same sequence on every machine. Starts in the C library's
// unseeded state.
//
// srand48 sets only 32 bits of the state, and the low bits of a draw (what a
// draw modulo 4 or 8 reads) then depend on the seed's lowest three bits
// alone. seedRand48 sets all 48 bits from a seed through a strong integer
// mix, so that nearby seeds (consecutive seconds) start far apart.
#pragma once
#include <cstdint>

namespace engine {

// The C library's state before anything seeds it.
inline constexpr uint64_t kUnseededRand48State = 0x1234ABCD330EULL;

void srand48(long seed);
// All 48 bits of the state from `seed` (any value; the same seed gives the
// same sequence).
void seedRand48(uint64_t seed);
// Non-negative 31-bit values, as lrand48.
long lrand48();
// The generator's whole state, for tests that set it directly.
uint64_t rand48State();
void setRand48State(uint64_t state);

}  // namespace engine

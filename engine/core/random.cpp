/*
 * Keeps one process-wide 48-bit state that seeding replaces and each draw advances.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
uint64_t state = kUnseededRand48State;

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

void srand48(long seed) {
    // The seed's low 32 bits sit above a fixed low 16: seed 1 gives 0x1330E.
    state = ((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330E) & kMask;
}

void seedRand48(uint64_t seed) {
    // mix64 maps zero to zero, so the added constant keeps seed 0 from giving an all-zero state.
    state = mix64(seed + 0x9E3779B97F4A7C15ULL) & kMask;
}

long lrand48() {
    state = (kMultiplier * state + kIncrement) & kMask;
    // Dropping 17 of 48 bits leaves 31, so the result is never negative.
    return static_cast<long>(state >> 17);
}

uint64_t rand48State() { return state; }

void setRand48State(uint64_t s) { state = s & kMask; }

}  // namespace engine

// The C library's 48-bit linear congruential generator, reproduced so that a
// seed gives the same sequence on every machine. Starts in the C library's
// unseeded state.
#pragma once
#include <cstdint>

namespace engine {

void srand48(long seed);
// Non-negative 31-bit values, as lrand48.
long lrand48();
// The generator's whole state, for tests that set it directly.
uint64_t rand48State();
void setRand48State(uint64_t state);

}  // namespace engine

// The particle classes' random source: 15-bit numbers (0 to 32767) taken
// from the high bits of the simulation's shared generator (RUDOMath's, which
// scripts seed with RUDOMath.seedSFMT), so a seeded run repeats itself.
// Programs, states, emitters and plugins all draw from it.
#pragma once

#include <cstdint>

// One draw, 0 to 32767.
uint32_t RUDOParticleRand();
// a when a equals b (nothing drawn), else r / 32767 × (b − a) + a: both
// ends reachable, a need not be below b.
float RUDOParticleRandomInRange(float a, float b);
// Seeds the shared generator (tests and benches).
void RUDOParticleSeedRandom(uint32_t seed);

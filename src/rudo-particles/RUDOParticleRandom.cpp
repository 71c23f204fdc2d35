/*
 * Draws and seeds one shared generator, so an added or skipped draw shifts the later values of a
 * seeded run.
 */
#include "rudo-particles/RUDOParticleRandom.h"

#include "rudo-datautil/RUDOMath.h"

uint32_t RUDOParticleRand() {
    RUDOMath* math = RUDOMath::Affirm();
    // Without the math object each draw is 0, so a range yields its first end.
    if (!math) return 0;
    return math->GetGenerator().Next() >> 17;
}

float RUDOParticleRandomInRange(float a, float b) {
    if (a == b) return a;
    return static_cast<float>(RUDOParticleRand()) / 32767.0f * (b - a) + a;
}

void RUDOParticleSeedRandom(uint32_t seed) {
    if (RUDOMath* math = RUDOMath::Affirm()) math->GetGenerator().Seed(seed);
}

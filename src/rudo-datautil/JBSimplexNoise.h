// JBSimplexNoise: OpenSimplex gradient noise in 2, 3 and 4 dimensions (the
// published constants, gradient sets and permutation set-up), in a small
// context made per seed.
#pragma once

#include <cstdint>

struct JBSimplexNoise {
    int16_t* perm;
    int16_t* permGradIndex3D;

    // The largest coordinate magnitude the noise takes: the lattice cells
    // of the stretched coordinates, and their sum, stay within an int.
    static constexpr double kMaxCoordinate = 268435456.0;  // 2^28

    // 0, or -12 when an allocation fails (then *out stays null).
    static int Create(uint64_t seed, JBSimplexNoise** out);
    static void Destroy(JBSimplexNoise* context);  // null is ignored

    double Noise2(double x, double y) const;
    double Noise3(double x, double y, double z) const;
    double Noise4(double x, double y, double z, double w) const;
};

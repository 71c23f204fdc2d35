// Influence map updates and the walker's scores and steps.
#include "rudo-path/PWInfluenceMap.h"

#include <cmath>

#include "rudo-grid/RUDOGridSpace.h"

// Spreads cell values over a grid and steers a walker by a weighted blend of such grids. Update
// reads one value buffer and writes the other, so the order in which cells are visited cannot
// affect the result, and readers follow the same flag through Current. Init has to succeed before
// there are cells to read or spread. The walker scores maps through GetCell, which puts constants
// before values.
void PWInfluenceMap::Fill(JBLeanArray<float>& a, float v) {
    for (uint64_t i = 0; i < a.Size(); ++i) a[i] = v;
}

bool PWInfluenceMap::Init(uint32_t width, uint32_t height, uint32_t decayMode, float decayFactor, float fifth) {
    if (!RUDOGridSpace::IsAcceptableSize(width, height)) return false;
    const uint64_t n = uint64_t(width) * height;
    for (JBLeanArray<float>* a : {&mDiffusion, &mConstants, &mValuesA, &mValuesB})
        if (a->Resize(n) != 0) {
            // A partial failure empties the four arrays and zeroes the size, so that IsCell
            // refuses every cell.
            for (JBLeanArray<float>* b : {&mDiffusion, &mConstants, &mValuesA, &mValuesB}) b->Resize(0);
            mWidth = mHeight = 0;
            return false;
        }
    mWidth = int32_t(width);
    mHeight = int32_t(height);
    Fill(mValuesA, 0);
    Fill(mValuesB, 0);
    Fill(mConstants, NO_CONSTANT);
    Fill(mDiffusion, 1);
    mDecayMode = decayMode;
    mDecayFactor = decayFactor;
    mFifth = fifth * 0.125f;
    return true;
}

float PWInfluenceMap::GetCell(int32_t c, int32_t r) const {
    if (!IsCell(c, r)) return 0;
    const uint64_t i = Index(c, r);
    return mConstants[i] != NO_CONSTANT ? mConstants[i] : Current()[i];
}

void PWInfluenceMap::Update() {
    // The source is taken before the flag flips and the target after it. With decay 0.5 and
    // diffusion 1, an 8 among zeros becomes 8 * 4 / 8 * 0.5 = 2 and gives 0.5 to a side neighbour.
    const float* v = Current();
    mCurrentB = !mCurrentB;
    float* out = Current();
    const float* d = mDiffusion.Data();
    const int64_t w = mWidth;
    for (int32_t r = 1; r + 1 < mHeight; ++r)
        for (int32_t c = 1; c + 1 < mWidth; ++c) {
            const int64_t i = c + r * w;
            const float k = mConstants[uint64_t(i)];
            if (k != NO_CONSTANT) {  // a NaN constant counts as one
                out[i] = k;
                continue;
            }
            const float e =
                (d[i - w] * v[i - w] + 4 * v[i] + d[i + w] * v[i + w] + d[i - 1] * v[i - 1] + d[i + 1] * v[i + 1]) *
                0.125f * mDecayFactor;
            if (e > mEpsilon || e < -mEpsilon) out[i] = e;
        }
}

float PWInfluenceMapWalker::Score(int32_t c, int32_t r) const {
    if (mConfigs.empty()) return 0;
    float total = 0, weights = 0;
    const uint32_t uc = uint32_t(c), ur = uint32_t(r);
    for (const PWInfluenceMapWalkerConfig& k : mConfigs) {
        const PWInfluenceMap* map = k.map.Get();
        if (!map) continue;
        // The weight counts even when the cell is off this map: with two maps of weight 1 and a
        // score of 4 on one alone, the blend is 2.
        weights += k.weight;
        if (uc >= 1 && int64_t(uc) < int64_t(map->mWidth) - 1 && ur >= 1 && int64_t(ur) < int64_t(map->mHeight) - 1)
            total += (map->GetCell(c, r) + k.offset) * k.weight * k.scale;
    }
    return weights == 0 ? 0 : total / weights;
}

void PWInfluenceMapWalker::BestDirection(int32_t c, int32_t r, int32_t& dc, int32_t& dr) const {
    const int32_t ox[9] = {0, 1, 0, -1, 0, 1, -1, -1, 1}, oy[9] = {0, 0, 1, 0, -1, 1, 1, -1, -1};
    float best = 0;
    dc = dr = 0;
    for (int i = 0; i < 9; ++i) {
        // Unsigned addition wraps where signed addition would overflow.
        float s = Score(int32_t(uint32_t(c) + uint32_t(ox[i])), int32_t(uint32_t(r) + uint32_t(oy[i])));
        // Diagonals are a longer step: their score counts for less. A
        // negative score is divided instead, so that the penalty still
        // lowers it (multiplying would raise it and pull walkers diagonally
        // across flat negative fields).
        if (i >= 5) s = s >= 0 ? s * 0.707f : s / 0.707f;
        // Staying put seeds the comparison, so negative fields work, and ties keep the earlier
        // entry: stay, then straight, then diagonal. A diagonal 1 counts 0.707 and loses to a
        // straight 0.8.
        if (i == 0 || s > best) {
            best = s;
            dc = ox[i];
            dr = oy[i];
        }
    }
}

bool PWInfluenceMapWalker::SetMap(uint64_t index, PWInfluenceMap* map, float weight, float offset, float scale) {
    if (index >= mConfigs.size()) return false;
    PWInfluenceMapWalkerConfig& k = mConfigs[index];
    k.map.Set(this, map);
    k.weight = weight;
    k.offset = offset;
    k.scale = scale;
    return true;
}

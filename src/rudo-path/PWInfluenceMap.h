// A grid of float values that spread to their neighbours and fade, one
// "update" at a time: two value buffers swapped by a flag, per-cell
// diffusion factors (how much of a cell its neighbours take in) and
// constant sources. The walker stands on a cell and moves towards the
// best-scoring neighbour of a weighted blend of maps.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class PWInfluenceMap : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(PWInfluenceMap)
    PWInfluenceMap() { JB_RTTI_INIT(RUDOLuaObject); }

    enum : uint32_t { DECAY_LINEAR = 0, DECAY_EXPONENTIAL = 1 };
    static constexpr float NO_CONSTANT = FLT_MAX;

    // False (nothing changed) for a size no grid may have.
    bool Init(uint32_t width, uint32_t height, uint32_t decayMode, float decayFactor, float fifth);
    void Update();
    bool IsCell(int32_t c, int32_t r) const { return c >= 0 && r >= 0 && c < mWidth && r < mHeight; }
    uint64_t Index(int32_t c, int32_t r) const { return uint64_t(c) + uint64_t(r) * uint64_t(mWidth); }
    // The constant when the cell has one, else its current value; 0 outside.
    float GetCell(int32_t c, int32_t r) const;
    float* Current() { return mCurrentB ? mValuesB.Data() : mValuesA.Data(); }
    const float* Current() const { return mCurrentB ? mValuesB.Data() : mValuesA.Data(); }
    void Fill(JBLeanArray<float>& a, float v);

    int32_t mWidth = 0, mHeight = 0;
    uint32_t mDecayMode = 0;
    float mEpsilon = 0;
    float mDecayFactor = 0.7f;
    float mFifth = 0.8f * 0.125f;  // stored by "init"; no operation reads it
    bool mCurrentB = false;
    JBLeanArray<float> mDiffusion, mConstants, mValuesA, mValuesB;
};

struct PWInfluenceMapWalkerConfig {
    RUDOLuaSharedPtr<PWInfluenceMap> map;
    float weight = 0, scale = 0, offset = 0;
};

class PWInfluenceMapWalker : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(PWInfluenceMapWalker)
    PWInfluenceMapWalker() { JB_RTTI_INIT(RUDOLuaObject); }

    // Configurations beyond this many are refused.
    static constexpr uint32_t MAX_CONFIGS = 1024;

    // Cell (c, r) taken as unsigned: -1 is outside every map. Configurations
    // without a map are skipped.
    float Score(int32_t c, int32_t r) const;
    // The step (-1, 0 or 1 each) towards the best of the nine cells around.
    void BestDirection(int32_t c, int32_t r, int32_t& dc, int32_t& dr) const;
    // Configuration `index` (0-based) scores `map` (null: none) by weight,
    // offset and scale; false, and nothing changed, past the last.
    bool SetMap(uint64_t index, PWInfluenceMap* map, float weight, float offset, float scale);

    std::vector<PWInfluenceMapWalkerConfig> mConfigs;
    int32_t mCol = 0, mRow = 0;
    float mEpsilon = 0.1f;  // stored; no operation reads it
};

// DQMiasmaFieldRenderer: the miasma, a sparse grid of cells over the world,
// each holding a few spores drawn as small spheres. A graphics prop (its
// draw animates and draws the spores of the cells in view and decides which
// targets stand inside a live cell) and an action (its update runs the
// field's clock, fades cells being cleaned and raises EVENT_ENTER_MIASMA /
// EVENT_EXIT_MIASMA when a target's inside flag has changed).
//
//     field->Seed(1234);                        // reproducible spores
//     field->SetCell({2, 3}, 1, 0.0f);          // zero-based key
//     field->ReserveTargets(1);
//     field->SetTarget(0, player);
//     field->Start(nullptr, false);
//
// Every random number comes from the field's own SFMT generator, in a fixed
// order (setCell's spores, then the draw's cleaning jitter), and cells are
// visited in key order, so a seeded field evolves the same way every run.
//
// Threads: scripts and the update run on the simulation thread, the draw on
// the render thread. The field's cells, spores, targets and generator are
// guarded by the field's own lock; target locations and the clock are
// copied at the render-state hand-over when rendering runs on its own
// thread. Listeners are called with the lock released.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-datautil/JBSfmt.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOTransformBase.h"

class DQMiasmaSporeMesh;
struct DQMiasmaCell;

struct DQMiasmaSpore {
    DQMiasmaCell* mCell = nullptr;
    float mPos[2] = {0, 0};  // field-local
    float mSize = 0;         // [0.5, 1]
    float mScale = 0;        // eased by the draw
    float mPhase = 0;        // [0, 3.1415]
    float mLevel = 0;        // eased reaction level
    float mBirthTime = 0;    // field clock
};

// Zero-based column and row.
using DQMiasmaCellKey = std::pair<int32_t, int32_t>;

struct DQMiasmaCell {
    DQMiasmaCellKey mKey{0, 0};
    float mCentre[2] = {0, 0};
    uint8_t mLocked = 0;
    int32_t mValue = 0;     // above 0: live
    float mCleanTimer = 0;  // above 0: being cleaned
    JBLeanArray<DQMiasmaSpore> mSpores;
};

struct DQMiasmaFieldTarget {
    RUDOLuaSharedPtr<RUDOTransformBase> mTransform;
    uint8_t mInside = 0;
    uint8_t mWasInside = 0;
    float mLocalPos[2] = {0, 0};
    // The transform's world location at the last hand-over (drawn from
    // when rendering runs on its own thread).
    float mRenderWorld[3] = {0, 0, 0};
};

// One spore the draw shows: its model-to-world matrix.
struct DQMiasmaDrawnSpore {
    const DQMiasmaSpore* mSpore;
    JBMetaAffine3D<float> mMtx;
};

class DQMiasmaFieldRenderer : public RUDOGraphicsProp, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(DQMiasmaFieldRenderer)
    enum : uint32_t { EVENT_ENTER_MIASMA = 7, EVENT_EXIT_MIASMA = 8 };
    // The draw's fixed numbers.
    static constexpr float kInsideRadius = 20.0f;
    static constexpr float kReactionCutOff = 100.0f;
    static constexpr float kDrawThreshold = 0.2f;

    DQMiasmaFieldRenderer();
    ~DQMiasmaFieldRenderer() override;

    // --- overrides --------------------------------------------------------------------------
    void CaptureRenderState() override;
    JBBounds GetModelBounds() override;
    void OnUpdate(double step) override;
    bool IsDone() override { return false; }
    void Draw(int32_t subPrimID) override;

    // --- cells ------------------------------------------------------------------------------
    // Reseeds the generator (construction seeds it from the calendar time).
    void Seed(uint32_t seed);
    DQMiasmaCell& AffirmCell(DQMiasmaCellKey key);
    DQMiasmaCell* FindCell(DQMiasmaCellKey key);
    void SetCell(DQMiasmaCellKey key, int32_t value, float delay);
    void CleanCell(DQMiasmaCellKey key, float duration);
    void LockCell(DQMiasmaCellKey key, bool lock);
    void RemoveCell(DQMiasmaCellKey key);
    // Zero-based column (or row): every cell in it.
    void RemoveCol(int32_t column) { RemoveLine(true, column); }
    void RemoveRow(int32_t row) { RemoveLine(false, row); }
    // Value of the cell; false when there is none.
    bool GetCellValue(DQMiasmaCellKey key, int32_t& value);
    size_t CountCells();

    // --- targets ----------------------------------------------------------------------------
    void ReserveTargets(uint32_t count);
    // Targets a field may follow.
    static constexpr uint32_t kMaxTargets = 1u << 16;
    // Zero-based index; out of range: ignored.
    void SetTarget(uint32_t index, RUDOTransformBase* transform);
    uint32_t CountTargets();

    // --- random numbers ---------------------------------------------------------------------
    // The next output over 2^32 - 1: [0, 1] with both ends possible.
    double NextUnit() { return JBSfmt::GenRand32(*mRandom) / 4294967295.0; }
    float RandomRange(float a, float b);
    void RandomOffset(float width, float height, float& dx, float& dy);

    // --- the draw's animation ---------------------------------------------------------------
    // The draw without the device (the caller holds the lock). Brings the
    // targets with a transform into local space (from the locations of the
    // last hand-over when rendering runs on its own thread) and clears every
    // inside flag:
    void PlaceTargets(const JBMetaAffine3D<float>& worldToLocal);
    // then, for the cells strictly inside `rect` (field-local, already
    // grown), sets inside flags, eases spore levels and scales and appends
    // the matrices of the spores big enough to draw.
    void AnimateSpores(const JBMetaRect<float>& rect, float renderTime, const JBMetaAffine3D<float>& localToWorld,
                       std::vector<DQMiasmaDrawnSpore>& drawn);
    // The spore's world matrix: T(loc + (x, y, -y)) * Rz(age / 2) * Ry(45) * Rx(0) * S(scale).
    static JBMetaAffine3D<float> BuildSporeMatrix(const DQMiasmaSpore& spore, float age, const float loc[3]);

    std::mutex& GetLock() { return mLock; }

    // The settings scripts set as one table, by their names there.
    struct Params {
        float cellWidth, cellHeight, density, reactionRangeMin, reactionRangeMax, cleanFadeSpeed, minCellStrength;
    };
    Params GetParams() const;
    // All of them at once, under the lock (the draw reads them on its own
    // thread); false, and nothing changed, for a density outside 0 to
    // kMaxDensity (spores per cell follow it) or none a number can say.
    bool SetParams(const Params& params);
    // Null until the first cell is made.
    DQMiasmaSporeMesh* GetSporeMesh() const { return mSporeMesh.Get(); }
    const std::map<DQMiasmaCellKey, std::unique_ptr<DQMiasmaCell>>& GetCells() const { return mCells; }
    const std::vector<DQMiasmaFieldTarget>& GetTargets() const { return mTargets; }

    // --- fields, in order -------------------------------------------------------------------
    std::unique_ptr<JBSfmtState> mRandom;
    // Ordered by key: the draw visits cells, and draws random numbers for
    // them, in key order.
    std::map<DQMiasmaCellKey, std::unique_ptr<DQMiasmaCell>> mCells;
    // A vector: its elements hold shared references, which move but do not copy.
    std::vector<DQMiasmaFieldTarget> mTargets;
    JBStrongPtr<DQMiasmaSporeMesh> mSporeMesh;
    JBStrongPtr<RUDOVertexBuffer> mSporeVertices;
    JBStrongPtr<RUDOIndexBuffer> mSporeIndices;
    float mCellWidth = 50.0f;
    float mCellHeight = 50.0f;
    float mTime = 0.0f;
    float mRenderTime = 0.0f;
    float mPulsePeriod = 3.0f;
    float mDensity = 1.0f;
    // A cell has 2 to 5 spores per unit of density.
    static constexpr float kMaxDensity = 256.0f;
    float mReactionRangeMin = 50.0f;
    float mReactionRangeMax = 100.0f;
    float mMinCellStrength = 0.0f;
    float mCleanFadeSpeed = 0.25f;

private:
    void BuildSporeMesh();
    void RemoveLine(bool columns, int32_t index);
    bool BindSporeMesh();
    std::vector<DQMiasmaDrawnSpore> mDrawn;  // the draw's scratch
    std::mutex mLock;
};

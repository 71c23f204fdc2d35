// The miasma field's draw: the cells in view, the targets brought into the
// field's space and tested against live cells, each spore's reaction,
// pulse, growth and cleaning jitter eased into its level and scale, and one
// sphere per spore big enough to see.
#include <algorithm>
#include <cmath>

#include "jb-geometry/JBFrustum.h"
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "kesp-miasma/DQMiasmaSporeMesh.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

namespace {

constexpr float kMiasmaPi = 3.1415927f;
constexpr float kSporeTurnY = 45.0f;  // radians, as the spores have always turned

}  // namespace

// Only the field's world translation enters through loc, so a rotation or scale of the field does
// not reach the spores. The age turns the spore about z at half a radian per unit of the field
// clock.
JBMetaAffine3D<float> DQMiasmaFieldRenderer::BuildSporeMatrix(const DQMiasmaSpore& spore, float age,
                                                              const float loc[3]) {
    JBMetaAffine3D<float> m;
    // T * Rz * Ry * Rx * S; the spore's y goes into y and, negated, into z.
    m.ScaleRotateTranslate(spore.mScale, spore.mScale, spore.mScale, 0.0f, kSporeTurnY, age * 0.5f,
                           loc[0] + spore.mPos[0], loc[1] + spore.mPos[1], loc[2] - spore.mPos[1]);
    return m;
}

// Must run before AnimateSpores and under the same hold of the lock. Every flag is cleared here
// and set again there, so an update that got in between would see targets as outside and raise
// false exit events.
void DQMiasmaFieldRenderer::PlaceTargets(const JBMetaAffine3D<float>& worldToLocal) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    for (DQMiasmaFieldTarget& target : mTargets) {
        if (RUDOTransformBase* transform = target.mTransform.Get()) {
            JBMetaVec3D<float> p;
            if (captured) {
                // With captured state the simulation may be moving the transform right now, so the
                // location copied by CaptureRenderState is used.
                p = {target.mRenderWorld[0], target.mRenderWorld[1], target.mRenderWorld[2]};
            } else {
                const JBMetaAffine3D<float>& m = transform->GetLocalToWorldMtx();
                p = {m.m[9], m.m[10], m.m[11]};
            }
            worldToLocal.Transform(p);
            target.mLocalPos[0] = p.x;
            target.mLocalPos[1] = p.y;
        }
        target.mInside = 0;
    }
}

void DQMiasmaFieldRenderer::AnimateSpores(const JBMetaRect<float>& rect, float renderTime,
                                          const JBMetaAffine3D<float>& localToWorld,
                                          std::vector<DQMiasmaDrawnSpore>& drawn) {
    const float loc[3] = {localToWorld.m[9], localToWorld.m[10], localToWorld.m[11]};
    // The squared sine below repeats each time t grows by pi, so one pulse lasts twice
    // mPulsePeriod: 6 units of the clock at the default 3.
    const float t = renderTime / mPulsePeriod * kMiasmaPi * 0.5f;
    const float reactionSpan = mReactionRangeMax - mReactionRangeMin;
    for (auto& entry : mCells) {
        DQMiasmaCell& cell = *entry.second;
        const float cx = cell.mCentre[0], cy = cell.mCentre[1];
        // A cell out of view is skipped whole: its spores do not ease, it takes no random numbers
        // and it cannot mark a target as inside.
        if (!(rect.xMin < cx && cx < rect.xMax && rect.yMin < cy && cy < rect.yMax)) continue;
        const bool cleaning = cell.mCleanTimer > 0.0f;
        const bool fading = cleaning && static_cast<double>(cell.mCleanTimer) < 0.2;
        const bool live = !cleaning && cell.mValue > 0;
        // Negative stands for no distance yet, so the first target measured is always taken.
        float nearest = -1.0f;
        for (DQMiasmaFieldTarget& target : mTargets) {
            if (!target.mTransform.Get()) continue;
            const float dx = cx - target.mLocalPos[0], dy = cy - target.mLocalPos[1];
            const float d = std::sqrt(dx * dx + dy * dy);
            if (nearest < 0.0f || d < nearest) nearest = d;
            // One live cell is enough, and later cells cannot clear the flag. The distance is to
            // the cell's centre: in a 50 by 50 cell a target at the corner is about 35 away and
            // does not count as inside.
            if (live && !target.mInside) target.mInside = d < kInsideRadius ? 1 : 0;
        }
        for (uint64_t i = 0; i < cell.mSpores.Size(); ++i) {
            DQMiasmaSpore& spore = cell.mSpores[i];
            const float s = std::sin(t + spore.mPhase);
            const float pulse = s * s;
            float reaction = 0.0f;
            if (nearest < kReactionCutOff) {
                // An empty range (min equal to max) is a step at its distance.
                const float over = std::max(0.0f, nearest - mReactionRangeMin);
                // With the default range of 50 to 100, a target 75 away gives 25 / 50 and a
                // reaction of 0.5; at 50 or nearer the reaction is 1.
                const float ratio = reactionSpan > 0.0f ? over / reactionSpan : (over > 0.0f ? 1.0f : 0.0f);
                reaction = 1.0f - std::min(ratio, 1.0f);
            }
            const float goal = std::max(mMinCellStrength, reaction);
            // Rises fast and falls slowly, by a share per draw and not per second: towards a goal
            // of 1 the level goes 0, 0.5, 0.75, and back towards 0 it goes 1, 0.95, 0.9025.
            if (goal > spore.mLevel) spore.mLevel = 0.5f * spore.mLevel + 0.5f * goal;
            else spore.mLevel = 0.05f * goal + 0.95f * spore.mLevel;
            float intensity = 0.3f * pulse + 0.7f * spore.mLevel;
            // Takes one random number for each spore of a fading cell in view, also for spores too
            // small to be drawn, and flickers between 0.01 and 0.4 of the intensity.
            if (fading) intensity = static_cast<float>(intensity * (0.01 + 0.39 * NextUnit()));
            else if (cleaning) intensity *= 0.02f;
            const float age = renderTime - spore.mBirthTime;
            float wanted = 0.0f;
            if (age > 0.0f) {
                // Growth starts at age 0.2 and is complete at 0.6. The bump below peaks at age 1
                // and is gone by 2, so a spore swells to 1.5 times its size and then settles. The
                // added 0.5 keeps a grown spore heading for a scale above kDrawThreshold even at
                // zero intensity.
                const float grow = std::min(std::max(0.0f, age - 0.2f) / 0.4f, 1.0f);
                const float a1 = age - 1.0f;
                const float bump = std::max(0.0f, 1.0f - a1 * a1);
                wanted = (intensity * spore.mSize * 20.0f + 0.5f) * (0.5f * bump + grow);
            }
            // The linear ease at 0.3.
            spore.mScale = spore.mScale + (wanted - spore.mScale) * 0.3f;
            // Tested after the easing, so a spore too small to show still keeps growing from draw
            // to draw.
            if (spore.mScale < kDrawThreshold) continue;
            drawn.push_back({&spore, BuildSporeMatrix(spore, age, loc)});
        }
    }
}

// False until the first cell has built the mesh. A failure at the index buffer leaves the vertex
// array set, which Draw undoes on its failure path.
bool DQMiasmaFieldRenderer::BindSporeMesh() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    DQMiasmaSporeMesh* mesh = mSporeMesh.Get();
    if (!gfx || !mesh) return false;
    RUDOGfxState& state = gfx->GetGfxState();
    if (!state.SetVertexArray(mesh)) return false;
    if (RUDOIndexBuffer* ib = mesh->GetIndexBuffer()) return state.SetIndexBuffer(ib);
    return true;
}

void DQMiasmaFieldRenderer::Draw(int32_t) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!IsVisible() || !gfx || !materials) return;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    const JBMetaAffine3D<float>& localToWorld = GetDrawingLocalToWorldMtx();
    const JBMetaAffine3D<float>& worldToLocal = captured ? RenderRecord().mWorldToLocalMtx : GetWorldToLocalMtx();
    RUDOGfxState& state = gfx->GetGfxState();

    // Held to the end of the draw: mDrawn points at spores inside the cells, and the inside flags
    // are cleared and set again on the way.
    std::lock_guard<std::mutex> hold(mLock);
    JBMetaRect<float> rect;
    // Leaves before PlaceTargets, so the targets keep the inside flags of the last draw that got
    // further.
    if (!state.GetViewVolume().GetXYSectRect(worldToLocal, rect)) return;
    // AnimateSpores tests cell centres only, so half a cell is added on each side. With the view
    // ending at x 100, a 50 wide cell centred at 120 reaches back to 95 and is still taken, as 120
    // is below 125.
    rect.xMin -= mCellWidth / 2;
    rect.xMax += mCellWidth / 2;
    rect.yMin -= mCellHeight / 2;
    rect.yMax += mCellHeight / 2;

    // From here on each way out has to call PopGfxState.
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    mDrawn.clear();
    PlaceTargets(worldToLocal);
    if (!BindSporeMesh()) {
        // Nothing drawn: every target reads as outside for this frame.
        state.SetVertexArray(nullptr);
        PopGfxState();
        return;
    }
    materials->Push(GetMaterial(0, true));
    materials->SetShaderById(RUDOShaderMgr::MESH_SHADER);
    materials->LoadGfxState();
    AnimateSpores(rect, captured ? mRenderTime : mTime, localToWorld, mDrawn);
    const uint32_t elements = mSporeMesh->mTotalElements;
    for (const DQMiasmaDrawnSpore& spore : mDrawn) {
        state.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, spore.mMtx);
        state.RefreshShader();
        state.DrawPrims(mSporeMesh->mPrimType, 0, elements);
    }
    state.SetVertexArray(nullptr);
    state.SetIndexBuffer(nullptr);
    materials->Pop();
    PopGfxState();
}

// The miasma field: construction with its generator and spore mesh, the
// cells and their spores, targets, random numbers, the update and the
// hand-over. The draw is in DQMiasmaFieldDraw.cpp.
#include "kesp-miasma/DQMiasmaFieldRenderer.h"

#include <ctime>
#include <new>

#include "jb-gfx/JGLEnum.h"
#include "kesp-miasma/DQIcoSphere.h"
#include "kesp-miasma/DQMiasmaSporeMesh.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

// --- construction ------------------------------------------------------------------------

DQMiasmaFieldRenderer::DQMiasmaFieldRenderer() : mRandom(new JBSfmtState()) {
    JB_RTTI_INIT(RUDOGraphicsProp, RUDOAction);
    // The time counts whole seconds, so fields made within the same second start with the same
    // random sequence unless Seed is called again.
    Seed(static_cast<uint32_t>(std::time(nullptr)));
    // The sphere is made with the first cell (BuildSporeMesh): the class's
    // registration builds a field of its own only to read its class, and a
    // field with no cells draws no spore.
}

DQMiasmaFieldRenderer::~DQMiasmaFieldRenderer() {
    std::lock_guard<std::mutex> hold(mLock);
    mTargets.clear();
    mCells.clear();
}

// Takes the lock, which is not recursive: calling this with GetLock() already held would deadlock.
void DQMiasmaFieldRenderer::Seed(uint32_t seed) {
    std::lock_guard<std::mutex> hold(mLock);
    JBSfmt::InitGenRand(*mRandom, seed);
}

// Called by AffirmCell for every cell, but does its work only once. The caller holds the lock.
void DQMiasmaFieldRenderer::BuildSporeMesh() {
    if (mSporeMesh) return;
    DQIcoSphere sphere(2);
    // Has to be a level the constructor already made. Asking for level 2 would add vertices
    // without UVs, and the loop below would read past the end of mUVs.
    const std::vector<uint32_t>& triangles = sphere.GetLevel(1);
    RUDOVertexFormat* format = RUDOVertexFormatMgr::Affirm()->GetFormat(RUDOVertexFormatMgr::XYZWUVC);
    mSporeIndices = JBStrongPtr<RUDOIndexBuffer>(new RUDOIndexBuffer());
    mSporeVertices = JBStrongPtr<RUDOVertexBuffer>(new RUDOVertexBuffer());
    mSporeMesh = JBStrongPtr<DQMiasmaSporeMesh>(new DQMiasmaSporeMesh());

    mSporeIndices->SetIndexSize(4);
    mSporeIndices->Reserve(triangles.size() * 4);
    mSporeIndices->SetCursor(0);
    mSporeIndices->WriteBytes(triangles.data(), triangles.size() * 4);

    const uint32_t white = 0xFFFFFFFFu;
    // Each vertex is written as six floats and a four-byte colour, 28 bytes, which is also the
    // fallback size when there is no format. The 42 vertices take 1176 bytes.
    mSporeVertices->Reserve(sphere.mVertices.size() * (format ? format->mVertexSize : 28));
    mSporeVertices->SetCursor(0);
    for (size_t i = 0; i < sphere.mVertices.size(); ++i) {
        const JBMetaVec3D<float>& p = sphere.mVertices[i];
        const float words[6] = {p.x, p.y, p.z, 1.0f, sphere.mUVs[i].x, sphere.mUVs[i].y};
        mSporeVertices->WriteBytes(words, sizeof(words));
        mSporeVertices->WriteBytes(&white, sizeof(white));
    }

    mSporeMesh->SetVertexBuffer(0, mSporeVertices, format);
    mSporeMesh->SetIndexBuffer(mSporeIndices);
    JBBox box;
    box.mMin = {-1, -1, -1};
    box.mMax = {1, 1, 1};
    mSporeMesh->SetBounds(box);
    mSporeMesh->mPrimType = JGL_PRIM_TRIANGLES;
    // The number of indices, not of triangles: 80 triangles give 240, which Draw passes to
    // DrawPrims for each spore.
    mSporeMesh->mTotalElements = static_cast<uint32_t>(triangles.size());
    mSporeMesh->FinishInit();
}

// --- overrides ---------------------------------------------------------------------------

void DQMiasmaFieldRenderer::CaptureRenderState() {
    RUDOGraphicsProp::CaptureRenderState();
    // The lock keeps a draw from reading the clock or a location halfway through the copy.
    std::lock_guard<std::mutex> hold(mLock);
    mRenderTime = mTime;
    for (DQMiasmaFieldTarget& target : mTargets) {
        if (RUDOTransformBase* transform = target.mTransform.Get()) {
            const JBMetaAffine3D<float>& m = transform->GetLocalToWorldMtx();
            target.mRenderWorld[0] = m.m[9];
            target.mRenderWorld[1] = m.m[10];
            target.mRenderWorld[2] = m.m[11];
        }
    }
}

JBBounds DQMiasmaFieldRenderer::GetModelBounds() {
    // Never culled by its bounds: the draw picks the cells in view itself.
    return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
}

// Turns the inside flags left by the last draw into events. A target that enters and leaves
// between two updates raises none, and without draws the flags do not change through movement.
void DQMiasmaFieldRenderer::OnUpdate(double step) {
    std::unique_lock<std::mutex> hold(mLock);
    mTime = static_cast<float>(static_cast<double>(mTime) + step);
    // The list is read afresh for every target: a listener may resize it.
    for (size_t i = 0; i < mTargets.size(); ++i) {
        DQMiasmaFieldTarget& target = mTargets[i];
        if (target.mInside == target.mWasInside) continue;
        // Stored before the lock is released, as the listener may resize the list and leave this
        // reference dangling. It is also stored for a target without a transform, so that change
        // is dropped and not reported later.
        target.mWasInside = target.mInside;
        RUDOTransformBase* transform = target.mTransform.Get();
        if (!transform) continue;
        const uint32_t event = target.mInside ? EVENT_ENTER_MIASMA : EVENT_EXIT_MIASMA;
        // Held through the call: the listener may let the target go.
        transform->Retain();
        // A listener may call SetCell, SetTarget and the like, which take this same lock and would
        // deadlock if it were still held.
        hold.unlock();
        FireListenerWithSelf(event, static_cast<RUDOLuaObject*>(transform));
        transform->Release();
        hold.lock();
    }
    // At a speed of 0 or less the timers stand still and a clean does not end by itself.
    if (mCleanFadeSpeed > 0.0f) {
        const float d = static_cast<float>(mCleanFadeSpeed * step);
        for (auto& entry : mCells) {
            DQMiasmaCell& cell = *entry.second;
            if (cell.mCleanTimer > 0.0f) cell.mCleanTimer -= d;
        }
    }
}

// --- random numbers ----------------------------------------------------------------------

float DQMiasmaFieldRenderer::RandomRange(float a, float b) {
    // Uses exactly one random number, and b itself can come out because NextUnit can return 1.
    const float span = b - a;
    return static_cast<float>(a + static_cast<double>(span) * NextUnit());
}

void DQMiasmaFieldRenderer::RandomOffset(float width, float height, float& dx, float& dy) {
    // Two separate statements fix which number goes to x and which to y; as arguments of one call
    // their order would be unspecified. A width of 50 gives offsets from -25 to 25.
    const double u1 = NextUnit();
    const double u2 = NextUnit();
    dx = static_cast<float>((u1 - 0.5) * width);
    dy = static_cast<float>((u2 - 0.5) * height);
}

// --- cells -------------------------------------------------------------------------------

DQMiasmaCell& DQMiasmaFieldRenderer::AffirmCell(DQMiasmaCellKey key) {
    BuildSporeMesh();
    std::unique_ptr<DQMiasmaCell>& slot = mCells[key];
    if (!slot) {
        slot.reset(new DQMiasmaCell());
        slot->mKey = key;
        // Placed once: later cell sizes do not move the cell.
        slot->mCentre[0] = static_cast<float>(key.first) * mCellWidth;
        slot->mCentre[1] = static_cast<float>(key.second) * mCellHeight;
    }
    return *slot;
}

DQMiasmaCell* DQMiasmaFieldRenderer::FindCell(DQMiasmaCellKey key) {
    auto it = mCells.find(key);
    return it == mCells.end() ? nullptr : it->second.get();
}

DQMiasmaFieldRenderer::Params DQMiasmaFieldRenderer::GetParams() const {
    // The values are matched by position, so their order must follow the declaration of Params.
    return {mCellWidth, mCellHeight, mDensity, mReactionRangeMin, mReactionRangeMax, mCleanFadeSpeed, mMinCellStrength};
}

bool DQMiasmaFieldRenderer::SetParams(const Params& p) {
    // Written as a negated range because a NaN fails both comparisons and is refused too. A new
    // density does not touch existing spores; it counts from the next SetCell that changes a
    // value.
    if (!(p.density >= 0.0f && p.density <= kMaxDensity)) return false;
    std::lock_guard<std::mutex> hold(mLock);
    mCellWidth = p.cellWidth;
    mCellHeight = p.cellHeight;
    mDensity = p.density;
    mReactionRangeMin = p.reactionRangeMin;
    mReactionRangeMax = p.reactionRangeMax;
    mCleanFadeSpeed = p.cleanFadeSpeed;
    mMinCellStrength = p.minCellStrength;
    return true;
}

void DQMiasmaFieldRenderer::SetCell(DQMiasmaCellKey key, int32_t value, float delay) {
    std::lock_guard<std::mutex> hold(mLock);
    DQMiasmaCell& cell = AffirmCell(key);
    // Every call stops a running clean, also one that changes nothing else.
    cell.mCleanTimer = -1.0f;
    // A new cell has value 0, so setting 0 on a missing cell creates it without spores.
    if (cell.mLocked || value == cell.mValue) return;
    cell.mValue = value;
    // Truncated: a density of 1 gives 2 to 4 spores, and 5 only at the very top of the range. A
    // small density can give 0, and the cell then has its value but nothing to draw.
    const int32_t n = static_cast<int32_t>(RandomRange(2.0f, 5.0f) * mDensity);
    cell.mSpores.Resize(0);
    // If the array cannot grow, the cell keeps its new value and stays without spores.
    if (n <= 0 || cell.mSpores.Resize(static_cast<uint64_t>(n)) != JB_LEAN_OK) return;
    for (int32_t i = 0; i < n; ++i) {
        DQMiasmaSpore& spore = cell.mSpores[i];
        // Clears the scale and level the slot may still hold, so the spore grows from nothing.
        spore = DQMiasmaSpore();
        float dx, dy;
        // Each spore takes five random numbers in this order: x, y, size, phase and birth.
        // Reordering these lines changes what a given seed produces.
        RandomOffset(mCellWidth, mCellHeight, dx, dy);
        spore.mPos[0] = cell.mCentre[0] + dx;
        spore.mPos[1] = cell.mCentre[1] + dy;
        spore.mSize = RandomRange(0.5f, 1.0f);
        spore.mPhase = RandomRange(0.0f, 3.1415f);
        // Staggers the births by up to half a unit of the field clock after the delay; until then
        // the age is not above 0 and the wanted scale stays 0.
        spore.mBirthTime = RandomRange(0.0f, 0.5f) + mTime + delay;
        spore.mCell = &cell;
    }
}

void DQMiasmaFieldRenderer::CleanCell(DQMiasmaCellKey key, float duration) {
    std::lock_guard<std::mutex> hold(mLock);
    DQMiasmaCell* cell = FindCell(key);
    // Only an existing cell with a value above 0 is cleaned, locked or not. The duration is not in
    // clock units: a duration of 1 sets the timer to 2, which at the default fade speed of 0.25
    // runs for 8 units, the last 0.8 of them flickering.
    if (cell && cell->mValue > 0) cell->mCleanTimer = duration + 1.0f;
}

void DQMiasmaFieldRenderer::LockCell(DQMiasmaCellKey key, bool lock) {
    std::lock_guard<std::mutex> hold(mLock);
    // Creates the cell if there is none, so a place can be locked before it has a value; SetCell
    // then leaves it at 0.
    AffirmCell(key).mLocked = lock ? 1 : 0;
}

void DQMiasmaFieldRenderer::RemoveCell(DQMiasmaCellKey key) {
    std::lock_guard<std::mutex> hold(mLock);
    mCells.erase(key);
}

void DQMiasmaFieldRenderer::RemoveLine(bool columns, int32_t index) {
    std::lock_guard<std::mutex> hold(mLock);
    for (auto it = mCells.begin(); it != mCells.end();) {
        // Goes on from the iterator erase returns, since the erased one is no longer valid. All
        // cells are walked because the map is sorted by column first and a row's cells lie
        // scattered.
        if ((columns ? it->first.first : it->first.second) == index) it = mCells.erase(it);
        else ++it;
    }
}

bool DQMiasmaFieldRenderer::GetCellValue(DQMiasmaCellKey key, int32_t& value) {
    std::lock_guard<std::mutex> hold(mLock);
    DQMiasmaCell* cell = FindCell(key);
    // Leaves value untouched, so a missing cell can be told from one whose value is 0.
    if (!cell) return false;
    value = cell->mValue;
    return true;
}

size_t DQMiasmaFieldRenderer::CountCells() {
    std::lock_guard<std::mutex> hold(mLock);
    return mCells.size();
}

// --- targets -----------------------------------------------------------------------------

void DQMiasmaFieldRenderer::ReserveTargets(uint32_t count) {
    std::lock_guard<std::mutex> hold(mLock);
    // Out of memory: the list stays as it was.
    try {
        // Entries below the new count keep their transforms and flags, and a smaller count drops
        // the rest. Added entries have no transform and are passed over until SetTarget gives them
        // one.
        mTargets.resize(count);
    } catch (const std::bad_alloc&) {}
}

void DQMiasmaFieldRenderer::SetTarget(uint32_t index, RUDOTransformBase* transform) {
    std::lock_guard<std::mutex> hold(mLock);
    if (index >= mTargets.size()) return;
    DQMiasmaFieldTarget& target = mTargets[index];
    target.mTransform.Set(this, transform);
    target.mInside = 0;
}

uint32_t DQMiasmaFieldRenderer::CountTargets() {
    std::lock_guard<std::mutex> hold(mLock);
    return static_cast<uint32_t>(mTargets.size());
}

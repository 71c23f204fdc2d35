// Material batches and switches.
//
// Sections: the base; the batch of materials; the switch.
#include "rudo-gfx/materials/RUDOMaterialBatch.h"

#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-lua/RUDOLogReport.h"

// ---------------------------------------------------------------------------
// The base

bool RUDOMaterialBatchBase::SetParent(RUDOMaterialBatchBase* parent) {
    // The walk starts at the proposed parent itself, so a batch cannot become its own parent
    // either. Null skips the loop and clears the parent.
    for (RUDOMaterialBatchBase* b = parent; b; b = b->GetParent()) {
        if (b == this) {
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "%s: a parent batch whose parents lead back to it is refused\n",
                                  TypeName());
            return false;
        }
    }
    mParent.Set(this, parent);
    return true;
}

RUDOMaterialBatchBase* RUDOMaterialBatchBase::CaptureDrawnCopy() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return mDrawn.Capture(
        this, render ? render->GetHandOverCount() : 0, [this] { return NewDrawnCopy(); },
        [this](RUDOMaterialBatchBase& copy, bool changed) {
            CopyDrawn(copy, changed);
            // The parent link is renewed whatever `changed` says, because an edit to the parent
            // does not mark this batch. Capturing the parent in turn carries the copy up the whole
            // chain.
            RUDOMaterialBatchBase* parent = mParent.Get();
            copy.mParent.Set(&copy, parent ? parent->CaptureDrawnCopy() : nullptr);
        });
}

// ---------------------------------------------------------------------------
// The batch of materials

RUDOMaterial* RUDOMaterialBatch::GetMaterial(uint32_t index) {
    const uint32_t count = Size();
    if (!count) return nullptr;
    // A run length of 0 must be caught here, before the division below.
    if (!mIndexBatchSize) return &mMaterials[0];
    // With runs of 2 and three materials, indices 4 and 5 give material 2, and index 6 wraps round
    // to material 0.
    return &mMaterials[(index / mIndexBatchSize) % count];
}

bool RUDOMaterialBatch::Reserve(uint32_t n) {
    if (n > MAX_MATERIALS) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "RUDOMaterialBatch: %u materials is more than a batch holds (%u)\n",
                              n, MAX_MATERIALS);
        return false;
    }
    // Without the clear, resize would keep the state of the materials already there. Material
    // pointers handed out earlier are invalid from here on.
    mMaterials.clear();
    mMaterials.resize(n);
    MarkChanged();
    return true;
}

RUDOMaterial* RUDOMaterialBatch::Affirm(uint32_t index) {
    if (index >= MAX_MATERIALS) {
        // Lua indices are 1-based: report the one the script gave.
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "RUDOMaterialBatch: material %u is out of range (1 to %u)\n",
                              static_cast<uint32_t>(index + 1), MAX_MATERIALS);
        return nullptr;
    }
    // Any gap is filled with default materials: index 4 on a batch of two adds materials 2, 3 and
    // 4. Growing may move the array, so earlier material pointers must not be kept across this
    // call.
    if (index >= mMaterials.size()) mMaterials.resize(size_t(index) + 1);
    MarkChanged();
    return &mMaterials[index];
}

void RUDOMaterialBatch::CopyDrawn(RUDOMaterialBatchBase& copy, bool changed) {
    // The parent link is handled by CaptureDrawnCopy, so an unchanged batch has nothing to copy.
    // The cast below holds because NewDrawnCopy creates a RUDOMaterialBatch.
    if (!changed) return;
    RUDOMaterialBatch& to = static_cast<RUDOMaterialBatch&>(copy);
    to.mIndexBatchSize = mIndexBatchSize;
    to.mMaterials = mMaterials;  // the copies count the textures and shaders
}

void RUDOMaterialBatch::SetBlendMode(uint32_t index, const RUDOBlendMode& mode) {
    if (RUDOMaterial* m = Affirm(index)) m->SetBlendMode(mode);
}

void RUDOMaterialBatch::SetTexture(uint32_t index, RUDOTextureBase* texture) {
    if (RUDOMaterial* m = Affirm(index)) m->SetTexture(texture);
}

// ---------------------------------------------------------------------------
// The switch

uint32_t RUDOMaterialBatchSwitch::GetSwitchMask() const {
    // A separate flag is needed because 0 is a usable own mask: it matches no entry and so selects
    // the default sub-batch.
    if (mHasOwnMask) return mOwnMask;
    RUDOMaterialMgr* mgr = RUDOMaterialMgr::Get();
    return mgr ? mgr->GetSwitchMask() : 0xFFFFFFFFu;
}

RUDOMaterialBatchBase* RUDOMaterialBatchSwitch::GetActiveSubBatch() const {
    const uint32_t mask = GetSwitchMask();
    // Entry order decides between several matches: with entry masks 1, 3 and 2 and a switch mask
    // of 2, the second entry wins. Entries without a batch are passed over.
    for (const Entry& e : mEntries)
        if (e.mBatch && (e.mMask & mask)) return e.mBatch.Get();
    return mDefault.Get();
}

RUDOMaterial* RUDOMaterialBatchSwitch::GetMaterial(uint32_t index) {
    RUDOMaterialBatchBase* active = GetActiveSubBatch();
    return active ? active->GetMaterial(index) : nullptr;
}

// `changed` is ignored because the switch's setters do not call MarkChanged; going by it would
// leave old links and masks in the copy.
void RUDOMaterialBatchSwitch::CopyDrawn(RUDOMaterialBatchBase& copy, bool) {
    RUDOMaterialBatchSwitch& to = static_cast<RUDOMaterialBatchSwitch&>(copy);
    if (to.mEntries.size() != mEntries.size()) {
        to.mEntries.clear();
        to.mEntries.resize(mEntries.size());
    }
    for (size_t i = 0; i < mEntries.size(); ++i) {
        RUDOMaterialBatchBase* batch = mEntries[i].mBatch.Get();
        // Linking to the sub-batch's drawn copy rather than the live batch keeps script edits out
        // of the frame being drawn.
        to.mEntries[i].mBatch.Set(&to, batch ? batch->CaptureDrawnCopy() : nullptr);
        to.mEntries[i].mMask = mEntries[i].mMask;
    }
    RUDOMaterialBatchBase* fallback = mDefault.Get();
    to.mDefault.Set(&to, fallback ? fallback->CaptureDrawnCopy() : nullptr);
    to.mOwnMask = mOwnMask;
    to.mHasOwnMask = mHasOwnMask;
}

bool RUDOMaterialBatchSwitch::Consults(const RUDOMaterialBatchBase* batch) const {
    if (batch == this) return true;
    // Every entry is searched whatever its mask, since a later switch mask may select any of them.
    for (const Entry& e : mEntries)
        if (e.mBatch && e.mBatch->Consults(batch)) return true;
    return mDefault && mDefault->Consults(batch);
}

void RUDOMaterialBatchSwitch::ReserveSubBatches(uint32_t n) {
    // The default sub-batch and the own mask stay as they are.
    mEntries.clear();
    mEntries.resize(n);
}

namespace {
bool MaterialSwitchRefuses(const RUDOMaterialBatchSwitch* self, RUDOMaterialBatchBase* batch) {
    // Null always passes, as it is how a link is removed. Consults also answers true for the
    // switch itself, so it cannot hold itself.
    if (!batch || !batch->Consults(self)) return false;
    RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                          "RUDOMaterialBatchSwitch: a sub-batch that leads back to the switch is refused\n");
    return true;
}
}  // namespace

bool RUDOMaterialBatchSwitch::SetSubBatch(uint32_t entry, RUDOMaterialBatchBase* batch, uint32_t mask) {
    if (entry >= mEntries.size()) return true;
    Entry& e = mEntries[entry];
    // Leaves before the mask is stored, so a new mask takes effect only along with a different
    // batch. Null into an empty entry stops here too.
    if (e.mBatch.Get() == batch) return true;
    if (MaterialSwitchRefuses(this, batch)) return false;
    e.mBatch.Set(this, batch);
    e.mMask = mask;
    return true;
}

bool RUDOMaterialBatchSwitch::SetDefaultSubBatch(RUDOMaterialBatchBase* batch) {
    // The loop check comes before the link is changed, so a refused batch leaves the old default
    // in place.
    if (MaterialSwitchRefuses(this, batch)) return false;
    mDefault.Set(this, batch);
    return true;
}

/*
 * Packs vertex attributes one behind the other and describes them to the graphics interface.
 * DeclareAttribute appends at the current end of the vertex and files the attribute's position
 * under its use, where the lookups by use find it. Bind passes the total vertex size as the stride
 * of every attribute, so a format should be fully declared before it is bound.
 */
#include "rudo-gfx/RUDOVertexFormat.h"

#include <atomic>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"

namespace {
// Formats are made on both threads (scripts, and the predefined formats on
// first request): the serial numbers stay unique.
std::atomic<uint32_t> gVertexFormatSerial{0};
}  // namespace

RUDOVertexFormat::RUDOVertexFormat() {
    JB_RTTI_INIT(RUDOLuaObject);
    // Counting starts at 1, so the member's default of 0 is not handed out unless the counter
    // wraps.
    mId = ++gVertexFormatSerial;
}

uint32_t RUDOVertexFormat::TypeWidth(uint32_t type) {
    switch (type) {
        case JGL_TYPE_BYTE:
        case JGL_TYPE_UNSIGNED_BYTE: return 1;
        case JGL_TYPE_SHORT:
        case JGL_TYPE_UNSIGNED_SHORT: return 2;
        case JGL_TYPE_FLOAT: return 4;
        // An unknown type has no width, so its attribute adds nothing to the vertex size.
        default: return 0;
    }
}

void RUDOVertexFormat::DeclareAttribute(int32_t index, uint32_t type, uint32_t size, uint32_t use, bool normalized) {
    uint32_t p = mTotalAttributes;
    mTotalAttributes = p + 1;
    if (mAttributes.size() < mTotalAttributes) mAttributes.resize(mTotalAttributes);
    RUDOVertexAttribute& a = mAttributes[p];
    a.mIndex = index == -1 ? p : static_cast<uint32_t>(index);
    a.mSize = size;
    a.mType = type;
    a.mUse = use;
    a.mNormalized = normalized;
    // The size so far is the offset: 4 floats, 2 floats and 4 unsigned bytes land at 0, 16 and 24,
    // and the vertex ends up 28 bytes.
    a.mOffset = mVertexSize;
    a.mSizeInBytes = size * TypeWidth(type);
    mVertexSize += a.mSizeInBytes;
    if (use < TOTAL_ATTRIBUTE_USES) mAttributeUseTable[use].push_back(p);
}

void RUDOVertexFormat::Clear() {
    for (auto& list : mAttributeUseTable) list.clear();
    mAttributes.clear();
    mTotalAttributes = 0;
    mVertexSize = 0;
}

uint32_t RUDOVertexFormat::CountAttributesByUse(uint32_t use) const {
    if (use < TOTAL_ATTRIBUTE_USES) return static_cast<uint32_t>(mAttributeUseTable[use].size());
    // TOTAL_ATTRIBUTE_USES itself asks for the count over all uses, including attributes whose use
    // was out of range and not filed.
    return use == TOTAL_ATTRIBUTE_USES ? mTotalAttributes : 0;
}

const RUDOVertexAttribute* RUDOVertexFormat::GetAttributeByUse(uint32_t use, uint32_t n) const {
    if (use >= TOTAL_ATTRIBUTE_USES || n >= mAttributeUseTable[use].size()) return nullptr;
    // Points into mAttributes, so a later DeclareAttribute or Clear can invalidate it.
    return &mAttributes[mAttributeUseTable[use][n]];
}

void RUDOVertexFormat::Bind(JBSharedConstBuffer* buffer) const {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    for (uint32_t i = 0; i < mTotalAttributes; ++i) {
        const RUDOVertexAttribute& a = mAttributes[i];
        gfx->EnableVertexAttribArray(a.mIndex);
        gfx->VertexAttribPointer(a.mIndex, static_cast<int32_t>(a.mSize), a.mType, a.mNormalized,
                                 static_cast<int32_t>(mVertexSize), buffer, a.mOffset);
    }
}

void RUDOVertexFormat::Unbind() const {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    for (uint32_t i = 0; i < mTotalAttributes; ++i) gfx->DisableVertexAttribArray(mAttributes[i].mIndex);
}

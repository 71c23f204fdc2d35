// The mesh combiner's appends, conversion rules and buffer write.
#include "kesp-game/KESPMeshCombiner.h"

#include <cmath>
#include <cstring>

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDOSelectionMesh.h"

namespace {

float CombinerFloat(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void CombinerPutFloat(uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

// Two attributes that a copy rule may join: both present, of one type and
// one component count.
bool CombinerAlike(const RUDOVertexAttribute* s, const RUDOVertexAttribute* d) {
    return s && d && s->mType == d->mType && s->mSize == d->mSize;
}

}  // namespace

KESPMeshCombiner::KESPMeshCombiner() {
    JB_RTTI_INIT(RUDOLuaObject);
    mTransform.Ident();
    mColor.Set(1, 1, 1, 1);
}

void KESPMeshCombiner::AppendMesh(RUDOMesh& mesh, uint32_t slot, uint32_t start, int32_t count) {
    const uint32_t slots = mesh.GetVertexBufferCount();
    if (slots == 0) return;
    RUDOVertexBuffer* buffer = mesh.GetVertexBuffer(slot);
    RUDOVertexFormat* format = mesh.GetVertexFormat(slot);
    if (!format && buffer) format = buffer->GetVertexFormat();
    // Once per slot of the array, always from the chosen slot.
    for (uint32_t i = 0; i < slots; ++i) AppendVertices(buffer, format, start, count);
}

void KESPMeshCombiner::AppendSelectionMesh(RUDOSelectionMesh& selection, uint32_t set) {
    RUDOMesh* mesh = selection.GetMesh();
    const RUDOMeshSpan* span = selection.GetSetSpans(set);
    if (!mesh || !span) return;
    AppendMesh(*mesh, 0, static_cast<uint32_t>(span->mBase), static_cast<int32_t>(span->mTop - span->mBase));
}

void KESPMeshCombiner::AppendVertices(RUDOVertexBuffer* buffer, RUDOVertexFormat* format, uint32_t start,
                                      int32_t count) {
    RUDOVertexFormat* out = mVertexFormat.Get();
    if (!out || !buffer || !format) return;
    const uint64_t s = format->mVertexSize, d = out->mVertexSize;
    if (s == 0 || d == 0) return;
    const uint64_t length = buffer->GetLength();
    const uint64_t available = length / s;
    // The range is kept inside the buffer: vertices past its end would be
    // appended with bytes the source never held.
    uint64_t n;
    if (count < 0) n = start < available ? available - start : 0;
    else n = count;
    if (start >= available) n = 0;
    else if (n > available - start) n = available - start;
    if (n == 0) return;

    using F = RUDOVertexFormat;
    const Attr* sCoord = format->GetAttributeByUse(F::ATTRIBUTE_COORD, 0);
    const Attr* dCoord = out->GetAttributeByUse(F::ATTRIBUTE_COORD, 0);
    const Attr* sNormal = format->GetAttributeByUse(F::ATTRIBUTE_NORMAL, 0);
    const Attr* dNormal = out->GetAttributeByUse(F::ATTRIBUTE_NORMAL, 0);
    const Attr* sUV = format->GetAttributeByUse(F::ATTRIBUTE_TEX_COORD, 0);
    const Attr* dUV = out->GetAttributeByUse(F::ATTRIBUTE_TEX_COORD, 0);
    const Attr* sColor = format->GetAttributeByUse(F::ATTRIBUTE_COLOR, 0);
    const Attr* dColor = out->GetAttributeByUse(F::ATTRIBUTE_COLOR, 0);

    std::vector<uint8_t> src(s), dst(d, 0);
    buffer->SetCursor(start * s);
    for (uint64_t v = 0; v < n; ++v) {
        const JBStreamResult read = buffer->ReadBytes(src.data(), s);
        if (read.size < s) std::memset(src.data() + read.size, 0, s - read.size);
        // Bytes no rule writes stay zero, not the previous vertex's.
        std::memset(dst.data(), 0, d);
        CopyCoord(sCoord, dCoord, src.data(), dst.data());
        CopyAttribute(sNormal, dNormal, src.data(), dst.data());
        CopyAttribute(sUV, dUV, src.data(), dst.data());
        CopyColor(sColor, dColor, src.data(), dst.data());
        mVertices.WriteBytes(dst.data(), d);
    }
}

void KESPMeshCombiner::CopyCoord(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst) const {
    if (!s || !d || s->mType != d->mType || s->mType != JGL_TYPE_FLOAT || s->mSize < 2 || d->mSize < 2) return;
    const float x = CombinerFloat(src + s->mOffset), y = CombinerFloat(src + s->mOffset + 4);
    const float z = s->mSize >= 3 ? CombinerFloat(src + s->mOffset + 8) : 0.0f;
    const float* m = mTransform.m;
    CombinerPutFloat(dst + d->mOffset, m[0] * x + m[3] * y + m[6] * z + m[9]);
    CombinerPutFloat(dst + d->mOffset + 4, m[1] * x + m[4] * y + m[7] * z + m[10]);
    if (d->mSize >= 3) CombinerPutFloat(dst + d->mOffset + 8, m[2] * x + m[5] * y + m[8] * z + m[11]);
}

void KESPMeshCombiner::CopyAttribute(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst) {
    if (CombinerAlike(s, d)) std::memcpy(dst + d->mOffset, src + s->mOffset, s->mSizeInBytes);
}

void KESPMeshCombiner::CopyColor(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst) const {
    if (!CombinerAlike(s, d)) return;
    const float tint[4] = {mColor.mR, mColor.mG, mColor.mB, mColor.mA};
    // Four components are read and written whatever the declared count;
    // fewer than four are copied as they are, so the tint never reaches
    // past the attribute.
    if (s->mType == JGL_TYPE_FLOAT && s->mSize >= 4) {
        for (int c = 0; c < 4; ++c)
            CombinerPutFloat(dst + d->mOffset + 4 * c, CombinerFloat(src + s->mOffset + 4 * c) * tint[c]);
    } else if (s->mType == JGL_TYPE_UNSIGNED_BYTE && s->mSize >= 4) {
        for (int c = 0; c < 4; ++c) {
            const float v = static_cast<float>(src[s->mOffset + c]) / 255.0f * tint[c] * 255.0f;
            // The low 8 bits of the product cut toward zero (a product no
            // integer holds gives 0).
            const int64_t whole = std::fabs(v) < 9.0e18f ? static_cast<int64_t>(v) : 0;
            dst[d->mOffset + c] = static_cast<uint8_t>(whole & 0xFF);
        }
    } else {
        CopyAttribute(s, d, src, dst);
    }
}

uint64_t KESPMeshCombiner::WriteVertexBuffer(RUDOVertexBuffer& buffer) {
    if (!mVertexFormat.Get()) return 0;
    const uint64_t cursor = mVertices.GetCursor();
    mVertices.SetCursor(0);
    const uint64_t length = mVertices.GetLength();
    buffer.CopyFromStream(mVertices, length);
    mVertices.SetCursor(cursor);
    return length;
}

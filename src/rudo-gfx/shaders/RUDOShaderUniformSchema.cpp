// Uniform handles and their conversions, the schema helpers (array items,
// values from Lua) and the default-uniform value block.
//
// Sections: handle writes; schema; value blocks.
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"

#include <cstring>

#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix3x3.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaState.h"

// ---------------------------------------------------------------------------
// Handle writes

RUDOShaderUniformHandle RUDOShaderUniformHandle::Element(uint64_t k) const {
    // Works on a copy. One element spans column stride times column count: with four 16-byte
    // columns, element 2 starts 128 bytes on. k is not checked against the array length here; the
    // three-argument GetUniformHandle does that.
    RUDOShaderUniformHandle h = *this;
    if (h.mData) h.mData += mColumnSize * mColumns * k;
    return h;
}

void RUDOShaderUniformHandle::Touch() const {
    if (mOwner) mOwner->SetDirty(true);
}

// Component `at` of the element (columns are contiguous within a column).
void RUDOShaderUniformHandle::StoreComponent(uint64_t at, float x) const {
    if (mType == RUDOShaderUniform::UNIFORM_TYPE_INT) {
        // Converted before the copy, since an integer uniform holds int32 bits: 2.7 is stored as 2
        // and -2.7 as -2.
        const int32_t n = static_cast<int32_t>(x);  // truncation toward zero
        std::memcpy(mData + at * 4, &n, 4);
    } else {
        std::memcpy(mData + at * 4, &x, 4);
    }
}

void RUDOShaderUniformHandle::SetValue(float x) const {
    Touch();
    StoreComponent(0, x);
}

void RUDOShaderUniformHandle::SetValue(int32_t n) const {
    Touch();
    if (mType == RUDOShaderUniform::UNIFORM_TYPE_INT) {
        // An integer uniform takes n bit for bit without a trip through float, which would turn
        // 16777217 into 16777216.
        std::memcpy(mData, &n, 4);
    } else {
        const float x = static_cast<float>(n);
        std::memcpy(mData, &x, 4);
    }
}

void RUDOShaderUniformHandle::SetValue(const float v[4]) const {
    Touch();
    // Components past the declared width are dropped, so a vec2 gets only v[0] and v[1] and its
    // neighbour's bytes stay untouched.
    const uint32_t n = mWidth >= 4 ? 4 : mWidth;
    for (uint32_t i = 0; i < n; ++i) StoreComponent(i, v[i]);
}

void RUDOShaderUniformHandle::SetValue(const JBColorVec& c) const {
    // A scalar uniform receives the alpha of the colour, not its red.
    if (mWidth == 1) {
        Touch();
        StoreComponent(0, c.mA);
        return;
    }
    const float v[4] = {c.mR, c.mG, c.mB, c.mA};
    SetValue(v);
}

void RUDOShaderUniformHandle::SetValue(const JBMatrix3x3& m) const {
    Touch();
    if (mWidth == 9) {
        SetArray(m.m, 3, 3);
    } else if (mWidth == 16) {
        // Widening pads each column with a zero and adds (0, 0, 0, 1) as the last. A width other
        // than 9 or 16 writes nothing, yet the block is already marked dirty.
        const float f[16] = {m.m[0], m.m[1], m.m[2], 0, m.m[3], m.m[4], m.m[5], 0,
                             m.m[6], m.m[7], m.m[8], 0, 0,      0,      0,      1};
        SetArray(f, 4, 4);
    }
}

void RUDOShaderUniformHandle::SetValue(const JBMatrix4x4& m) const {
    Touch();
    if (mWidth == 9) {
        // Keeps the upper-left 3x3; a translation in the last column is lost.
        const float f[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
        SetArray(f, 3, 3);
    } else if (mWidth == 16) {
        SetArray(m.m, 4, 4);
    }
}

void RUDOShaderUniformHandle::SetValue(const JBMetaAffine2D<float>& a) const {
    Touch();
    const float* s = a.m;  // (a00, a10), (a01, a11), (tx, ty)
    if (mWidth == 9) {
        const float f[9] = {s[0], s[1], 0, s[2], s[3], 0, s[4], s[5], 1};
        SetArray(f, 3, 3);
    } else if (mWidth == 16) {
        // The translation moves to the fourth column, and the third, (0, 0, 1, 0), lets z through
        // unchanged.
        const float f[16] = {s[0], s[1], 0, 0, s[2], s[3], 0, 0, 0, 0, 1, 0, s[4], s[5], 0, 1};
        SetArray(f, 4, 4);
    }
}

void RUDOShaderUniformHandle::SetValue(const JBMetaAffine3D<float>& a) const {
    Touch();
    const float* s = a.m;  // three axes, then the translation
    if (mWidth == 9) {
        SetArray(s, 3, 3);
    } else if (mWidth == 16) {
        const float f[16] = {s[0], s[1], s[2], 0, s[3], s[4], s[5], 0, s[6], s[7], s[8], 0, s[9], s[10], s[11], 1};
        SetArray(f, 4, 4);
    }
}

void RUDOShaderUniformHandle::SetArray(const float* floats, uint64_t perColumn, uint64_t columns) const {
    Touch();
    if (mType == RUDOShaderUniform::UNIFORM_TYPE_INT) {
        int32_t ints[16];
        // ints holds 16 values, so the count is capped there, and the copy below then writes whole
        // columns only; 4 by 4 fills it exactly.
        const uint64_t n = perColumn * columns < 16 ? perColumn * columns : 16;
        for (uint64_t i = 0; i < n; ++i) ints[i] = static_cast<int32_t>(floats[i]);
        for (uint64_t i = 0; i < columns && (i + 1) * perColumn <= n; ++i)
            std::memcpy(mData + i * mColumnSize, ints + i * perColumn, perColumn * 4);
        return;
    }
    // Source columns are tightly packed while targets sit mColumnSize apart: a 3x3 with a 16-byte
    // stride reads from floats 0, 3 and 6 and writes at bytes 0, 16 and 32, leaving the padding
    // alone.
    for (uint64_t i = 0; i < columns; ++i) std::memcpy(mData + i * mColumnSize, floats + i * perColumn, perColumn * 4);
}

float RUDOShaderUniformHandle::GetFloat() const {
    float x;
    std::memcpy(&x, mData, 4);
    return x;
}

int32_t RUDOShaderUniformHandle::GetInt() const {
    int32_t n;
    // The stored bits are taken as they are, with no conversion: a float uniform holding 1.0 reads
    // as 1065353216.
    std::memcpy(&n, mData, 4);
    return n;
}

// ---------------------------------------------------------------------------
// Schema

RUDOShaderUniformHandle RUDOShaderUniformSchema::GetUniformHandle(uint32_t, uint32_t) {
    return RUDOShaderUniformHandle();
}

RUDOShaderUniformHandle RUDOShaderUniformSchema::GetUniformHandle(uint32_t block, uint32_t uniform, uint32_t item) {
    RUDOShaderUniformHandle h = GetUniformHandle(block, uniform);
    if (!h.IsValid()) return h;
    RUDOShaderUniformBufferBase* owner = h.mOwner;
    // The array length lives in the format, so a handle without an owner or a format cannot be
    // range-checked and is answered as empty. With mCount 4, items 0 to 3 pass.
    const RUDOShaderUniform* u = owner && owner->GetFormat() ? owner->GetFormat()->GetUniform(uniform) : nullptr;
    if (!u || item >= u->mCount) return RUDOShaderUniformHandle();
    return h.Element(item);
}

void RUDOShaderUniformSchema::SetUniformFromLua(RUDOLuaState& state, int first, uint32_t block, uint32_t uniform,
                                                uint32_t item) {
    const RUDOShaderUniformHandle h = GetUniformHandle(block, uniform, item);
    if (!h.IsValid()) return;
    const int n = state.GetTop() - first + 1;
    // Missing numbers read as 0, so two arguments on a vec4 write (a, b, 0, 0); the declared width
    // then decides how many are stored.
    if (n <= 4) {
        const float v[4] = {state.GetValue<float>(first, 0.0f), state.GetValue<float>(first + 1, 0.0f),
                            state.GetValue<float>(first + 2, 0.0f), state.GetValue<float>(first + 3, 0.0f)};
        h.SetValue(v);
    } else if (n == 6) {
        JBMetaAffine2D<float> a;
        a.Ident();
        h.SetValue(state.GetValue<JBMetaAffine2D<float>>(first, a));
    } else if (n == 9) {
        JBMatrix3x3 m;
        m.Ident();
        h.SetValue(state.GetValue<JBMatrix3x3>(first, m));
    } else if (n == 12) {
        JBMetaAffine3D<float> a;
        a.Ident();
        h.SetValue(state.GetValue<JBMetaAffine3D<float>>(first, a));
    } else if (n == 16) {
        JBMatrix4x4 m;
        m.Ident();
        h.SetValue(state.GetValue<JBMatrix4x4>(first, m));
    } else {
        RUDOLogReporter::LogF(&state, LOG_ERROR,
                              "Error setting matrix. Did not recognize number of paramaters (6, 9, 12 or 16).");
    }
}

// ---------------------------------------------------------------------------
// Value blocks

void RUDOShaderUniformBufferBase::SetFormat(RUDOShaderUniformFormat* format) {
    mFormat = format;
    if (!format) return;
    // The layout must come before the memory, because InitMemory sizes it from GetTotalSize.
    format->ComputeLayout();
    InitMemory(*format);
}

RUDOShaderUniformHandle RUDOShaderProgramUniformBuffer::GetUniformHandle(uint32_t, uint32_t uniform) {
    if (!mFormat || mMemory.Size() == 0) return RUDOShaderUniformHandle();
    RUDOShaderUniformHandle h = mFormat->GetUniformHandle(mMemory.Data(), uniform);
    // Without an owner, writes through the handle would not mark this buffer dirty, and the
    // overload with an item would reject it.
    h.mOwner = this;
    return h;
}

void RUDOShaderProgramUniformBuffer::InitMemory(RUDOShaderUniformFormat& format) {
    mMemory.Resize(0);
    // Filled with 0xFF, an untouched float component reads as NaN and an integer one as -1. An
    // empty layout or a refused Resize skips the fill.
    if (mMemory.Resize(format.GetTotalSize()) == JB_LEAN_OK && mMemory.Size())
        std::memset(mMemory.Data(), 0xFF, mMemory.Size());
}

void RUDOShaderProgramUniformBuffer::UploadUniforms() {
    if (mFormat && mMemory.Size()) {
        for (uint64_t i = 0; i < mFormat->GetUniformCount(); ++i) {
            const RUDOShaderUniformHandle h = GetUniformHandle(0, static_cast<uint32_t>(i));
            if (h.IsValid()) mFormat->GetUniform(i)->Bind(h.mData);
        }
    }
    // Asking for handles above marks nothing dirty; only writes do. The flag is cleared even when
    // there was no format to send.
    mDirty = 0;
}

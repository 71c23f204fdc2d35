// The vertex cache.
//
// Sections: buffers per format; primitives; quads; transforms; flushing.
#include "rudo-gfx/state/RUDOGfxStateVertexCache.h"

#include <algorithm>
#include <cmath>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"

// Collects small primitives into a CPU-side vertex stream and a 16-bit index stream, then draws
// the pile with one call. BeginPrim (which the quad writers call themselves) settles format, state
// and room; the write methods then copy bytes at the cursors through raw pointers, without
// checking bounds. A primitive becomes drawable once mPrimCount is raised, by EndPrim or by the
// quad writers. FlushToGPU uploads and draws the batch, then takes the cursors back from the
// streams and drops the write pointers, so writing again needs another BeginPrim.
RUDOGfxStateVertexCache::RUDOGfxStateVertexCache() {
    mVertexTransform.Ident();
    mUVTransform.Ident();
}

RUDOGfxStateVertexCache::~RUDOGfxStateVertexCache() {
    mIndexBuffer.Release();
    mFormatBuffers.clear();
}

// ---------------------------------------------------------------------------
// Buffers per format

void RUDOGfxStateVertexCache::SyncCursors() {
    // The null checks cover the time before the first format has been seen, when there are no
    // buffers yet.
    if (mVertexBuffer) mVertexBuffer->SetCursor(mVtxCursor);
    if (mIndexBuffer) mIndexBuffer->SetCursor(mIdxCursor);
}

void RUDOGfxStateVertexCache::AffirmFormatBuffers(RUDOVertexFormat* format) {
    // With the format unchanged the cursors and write pointers stay as they are, so the running
    // batch simply goes on.
    if (format == mCurrentFormat) return;
    // Must run before the vertex buffer is switched: the old stream keeps its write position, and
    // the cursor is read back from it when that format returns.
    SyncCursors();
    mCurrentFormat = format;
    auto found = mFormatBuffers.find(format->mId);
    if (found != mFormatBuffers.end()) {
        mVertexArray = found->second.mVertexArray;
        mVertexBuffer = found->second.mVertexBuffer;
    } else {
        FormatBuffers& entry = mFormatBuffers[format->mId];
        RUDOVertexBuffer* vb = new RUDOVertexBuffer();
        entry.mVertexBuffer = vb;
        vb->SetFormat(format);
        vb->Reserve(VERTEX_BUFFER_SIZE);
        vb->SetUsageHint(JGL_BUFFER_USAGE_STREAM_DRAW);
        RUDOVertexArray* va = new RUDOVertexArray();
        entry.mVertexArray = va;
        va->ReserveVertexBuffers(1);
        va->SetVertexBuffer(0, vb, format);
        RUDOIndexBuffer* ib = new RUDOIndexBuffer();
        entry.mIndexBuffer = ib;
        ib->SetIndexSize(2);
        // 65536 bytes hold 4096 vertices of 16 bytes, or 1024 quads; at 6 indices of 2 bytes that
        // gives 12288 bytes.
        ib->Reserve(INDEX_BUFFER_SIZE);
        ib->SetUsageHint(JGL_BUFFER_USAGE_STREAM_DRAW);
        mVertexArray = va;
        mVertexBuffer = vb;
        mIndexBuffer = ib;
    }
    mVtxCursor = static_cast<uint32_t>(mVertexBuffer->GetCursor());
    mVtxLength = static_cast<uint32_t>(mVertexBuffer->GetLength());
    mIdxCursor = static_cast<uint32_t>(mIndexBuffer->GetCursor());
    mIdxLength = static_cast<uint32_t>(mIndexBuffer->GetLength());
    // These pointed into the buffers in use before; AffirmWritePointers fetches new ones before
    // the next write.
    mVtxData = mIdxData = nullptr;
}

void RUDOGfxStateVertexCache::AffirmWritePointers() {
    if (!mVtxData) mVtxData = static_cast<uint8_t*>(mVertexBuffer->GetBufferMutable());
    if (!mIdxData) mIdxData = static_cast<uint8_t*>(mIndexBuffer->GetBufferMutable());
}

// Makes room for one primitive, flushing and rewinding if the rest of the buffers is too small.
// With 28-byte vertices a quad takes 112 bytes: 585 quads end at 65520, and the next would end at
// 65632, past 65536, so it causes a flush. The byte counts are 64-bit so that a large vertex count
// cannot wrap and seem to fit.
uint32_t RUDOGfxStateVertexCache::Reserve(uint32_t vtxCount, uint32_t idxCount) {
    const uint64_t vBytes = static_cast<uint64_t>(vtxCount) * mVertexSize;
    const uint64_t iBytes = static_cast<uint64_t>(idxCount) * 2;
    // Measured against the whole buffers, not the space left: flushing would not help such a
    // request, so the pending batch is left alone.
    if (mVtxLength < vBytes || mIdxLength < iBytes) return RESERVE_NEVER_FITS;
    if (mVtxCursor + vBytes <= mVtxLength && mIdxCursor + iBytes <= mIdxLength) return RESERVE_FITS;
    FlushToGPU();
    mVtxCursor = mIdxCursor = 0;
    SyncCursors();
    mVertexBase = mIndexBase = 0;
    return RESERVE_FLUSHED;
}

// Rewinds without drawing. Vertices written but not yet flushed are given up, so a caller that
// wants them drawn flushes first.
void RUDOGfxStateVertexCache::ResetBuffers() {
    mVtxCursor = mIdxCursor = 0;
    SyncCursors();
    mVertexBase = mIndexBase = 0;
}

void RUDOGfxStateVertexCache::ReleaseBuffers() {
    mVertexArray = nullptr;
    mVertexBuffer = nullptr;
    mIndexBuffer.Release();
    mCurrentFormat = nullptr;
    mVtxData = mIdxData = nullptr;
    mVtxCursor = mIdxCursor = mVtxLength = mIdxLength = 0;
}

// ---------------------------------------------------------------------------
// Primitives

bool RUDOGfxStateVertexCache::BeginPrim(uint32_t primType, uint32_t vtxCount, uint32_t idxCount) {
    RUDOGfxStateGPUCache& gpu = GetGPUCache();
    RUDOVertexFormat* format = gpu.GetPendingVertexFormat();
    // Refused before any state is touched. The size check also keeps the divisions by mVertexSize
    // below from dividing by zero.
    if (!format || format->mVertexSize == 0) return false;
    const bool indexed = idxCount > 0;
    // One draw call has one primitive type, one format and one way of indexing. The old batch has
    // to go out here, while the members still describe it and its buffers are current.
    if (primType != mPrimType || format != mCurrentFormat || indexed != mIndexed) FlushToGPU();
    // Separate lines, points and triangles can follow one another in a single draw. Any other
    // type, such as a strip, would join up with the next primitive, so EndPrim draws it at once.
    mFlushEachPrim = primType != JGL_PRIM_LINES && primType != JGL_PRIM_POINTS && primType != JGL_PRIM_TRIANGLES;
    gpu.SetIndexBuffer(nullptr);
    gpu.SetVertexBuffer(nullptr);
    gpu.SetVertexArray(nullptr);
    AffirmFormatBuffers(format);
    // Applying a change can call back into FlushToGPU for the batch drawn under the old state.
    // That flush reads mIndexed, mPrimType and mVertexSize and moves the cursors, so those members
    // are set, and the base worked out, after this call.
    gpu.ApplyStateChanges();
    mIndexed = indexed;
    mPrimType = primType;
    mVertexSize = format->mVertexSize;
    if (indexed) {
        // Rounds up to the next whole vertex: with 28-byte vertices a cursor at 100 gives base 4
        // and moves to 112. This precedes Reserve, which sets base and cursor to zero together if
        // it has to flush.
        mVertexBase = (mVtxCursor + mVertexSize - 1) / mVertexSize;
        // Vertices start on a whole vertex, where the indices point.
        mVtxCursor = mVertexBase * mVertexSize;
    }
    const uint32_t room = Reserve(vtxCount, idxCount);
    if (room == RESERVE_NEVER_FITS) return false;
    AffirmWritePointers();
    return mVtxData && mIdxData;
}

// The position is transformed here on the CPU, in a local copy, and stored as 16 bytes. Room must
// already have been made by BeginPrim with a sufficient vertex count.
void RUDOGfxStateVertexCache::WriteVtx(float x, float y, float z, float w) {
    float v[4] = {x, y, z, w};
    if (mUseVertexTransform) mVertexTransform.Transform(v);
    Put(v, 16);
}

void RUDOGfxStateVertexCache::WriteUV(float u, float v) {
    float t[2] = {u, v};
    if (mUseUVTransform) {
        const float* m = mUVTransform.m;
        // The point (u, v, 0, 1) times the matrix, keeping two components. With m[0] = 0.5, m[12]
        // = 0.25 and v = 0, a u of 1 becomes 0.75.
        t[0] = u * m[0] + v * m[4] + m[12];
        t[1] = u * m[1] + v * m[5] + m[13];
    }
    Put(t, 8);
}

void RUDOGfxStateVertexCache::EndPrim() {
    // Counted at the end because FlushToGPU ignores a batch with a count of zero; the flush below
    // would otherwise do nothing for a lone strip.
    ++mPrimCount;
    if (mFlushEachPrim) FlushToGPU();
}

// ---------------------------------------------------------------------------
// Quads

void RUDOGfxStateVertexCache::WriteQuad(const float* xyzw, const float* uv) {
    float p[16];
    std::memcpy(p, xyzw, sizeof(p));
    float t[8];
    std::memcpy(t, uv, sizeof(t));
    if (mUseVertexTransform) {
        for (int i = 0; i < 4; ++i) mVertexTransform.Transform(p + 4 * i);
    }
    if (mUseUVTransform) {
        const float* m = mUVTransform.m;
        for (int i = 0; i < 4; ++i) {
            const float u = t[2 * i], v = t[2 * i + 1];
            t[2 * i] = u * m[0] + v * m[4] + m[12];
            t[2 * i + 1] = u * m[1] + v * m[5] + m[13];
        }
    }
    // Tested on the transformed corners, and before BeginPrim, so that the earlier quads are drawn
    // and this one opens the new batch.
    if (mInsideQuadBatchLimit != 0 && BreaksInsideBatch(p)) FlushToGPU();
    if (!BeginPrim(JGL_PRIM_TRIANGLES, 4, 6)) return;
    const uint32_t color = GetFinalColor32();
    // The vertex layout is fixed: 16 bytes of position, 8 of texture coordinates, 4 of colour, 28
    // in all.
    uint8_t* out = mVtxData + mVtxCursor;
    for (int i = 0; i < 4; ++i) {
        std::memcpy(out, p + 4 * i, 16);
        std::memcpy(out + 16, t + 2 * i, 8);
        std::memcpy(out + 24, &color, 4);
        out += 28;
    }
    mVtxCursor += 4 * 28;
    const uint16_t b = static_cast<uint16_t>(mVertexBase);
    // Two triangles sharing the diagonal from corner 0 to corner 2. With base 4 the indices are 4,
    // 7, 6 and 4, 6, 5.
    const uint16_t idx[6] = {b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2),
                             b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1)};
    std::memcpy(mIdxData + mIdxCursor, idx, sizeof(idx));
    mIdxCursor += sizeof(idx);
    // Stands in for EndPrim: triangles never set mFlushEachPrim, so there is nothing more to do.
    ++mPrimCount;
}

void RUDOGfxStateVertexCache::WriteQuads(const float* xyzw, const float* uv, const JBColorVec* pens, uint32_t count) {
    // Needed for the last line too, which reads pens[count - 1].
    if (count == 0) return;
    float t[8];
    std::memcpy(t, uv, sizeof(t));
    if (mUseUVTransform) {
        const float* m = mUVTransform.m;
        for (int i = 0; i < 4; ++i) {
            const float u = t[2 * i], v = t[2 * i + 1];
            t[2 * i] = u * m[0] + v * m[4] + m[12];
            t[2 * i + 1] = u * m[1] + v * m[5] + m[13];
        }
    }
    const JBColorVec ambient = mState.mAmbientColor;
    uint32_t room = 0;  // quads that still fit the batch after the one BeginPrim made room for
    for (uint32_t q = 0; q < count; ++q, xyzw += 16) {
        float p[16];
        std::memcpy(p, xyzw, sizeof(p));
        if (mUseVertexTransform) {
            // JBMatrix4x4::Transform, the same sums in the same order, here
            // where the compiler can keep the matrix at hand.
            const float* m = mVertexTransform.m;
            for (int i = 0; i < 4; ++i) {
                float* v = p + 4 * i;
                float r[4];
                for (int row = 0; row < 4; ++row)
                    r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
                for (int k = 0; k < 4; ++k) v[k] = r[k];
            }
        }
        if (mInsideQuadBatchLimit != 0 && BreaksInsideBatch(p)) {
            FlushToGPU();
            // The flush has unbound the buffers and may have moved the cursors, so the next quad
            // must go through BeginPrim again.
            room = 0;
        }
        if (room > 0) {
            // The state BeginPrim set for the previous quad holds: nothing
            // was changed in between, and the batch has room.
            --room;
            // The division is exact: room is above zero only for 28-byte vertices, and the
            // previous quad ended on a whole vertex.
            mVertexBase = mVtxCursor / mVertexSize;
        } else {
            // The state applied here may read the pen colour (a shader's
            // global), so it is the quad's own, as for WriteQuad.
            SetPenColorVec(pens[q]);
            // A refused quad is skipped; room is still 0, so the next one asks again.
            if (!BeginPrim(JGL_PRIM_TRIANGLES, 4, 6)) continue;
            const uint32_t quadBytes = 4 * 28;
            // In empty buffers this is 65536 - 112 = 65424, enough for 584 more quads, while the
            // indices would allow 1023; room becomes 584. With 28-byte vertices BeginPrim has
            // already secured this quad's bytes, so the subtractions cannot wrap; with another
            // size the results go unused.
            const uint32_t vertexRoom = mVtxLength - mVtxCursor - quadBytes;
            const uint32_t indexRoom = mIdxLength - mIdxCursor - 12;
            // Later quads start where this one ends, on a whole vertex,
            // as BeginPrim would start them.
            room = mVertexSize == 28 ? std::min(vertexRoom / quadBytes, indexRoom / 12) : 0;
        }
        JBColorVec c = pens[q];
        c.Modulate(ambient);
        const uint32_t color = c.PackRGBA();
        uint8_t* out = mVtxData + mVtxCursor;
        for (int i = 0; i < 4; ++i) {
            std::memcpy(out, p + 4 * i, 16);
            std::memcpy(out + 16, t + 2 * i, 8);
            std::memcpy(out + 24, &color, 4);
            out += 28;
        }
        mVtxCursor += 4 * 28;
        const uint16_t b = static_cast<uint16_t>(mVertexBase);
        const uint16_t idx[6] = {b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2),
                                 b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1)};
        std::memcpy(mIdxData + mIdxCursor, idx, sizeof(idx));
        mIdxCursor += sizeof(idx);
        ++mPrimCount;
    }
    // Quads on the short path never set the pen, so it is brought to the last colour here.
    SetPenColorVec(pens[count - 1]);
}

bool RUDOGfxStateVertexCache::BreaksInsideBatch(const float* corners) {
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
        const float* v = corners + 4 * i;
        // Clip space test on x and y; z is not looked at. With w = 1 a corner at x = -1 is inside
        // and one at 1.2 is outside; a negative w always counts as outside.
        inside = inside && std::fabs(v[0]) <= v[3] && std::fabs(v[1]) <= v[3];
    }
    const bool otherSide = inside != mBatchInside;
    // Stored before the early return, so the first quad of a batch decides its side.
    mBatchInside = inside;
    if (mPrimCount == 0) return false;
    // The batch's indices so far (BeginPrim flushes a batch of another kind).
    const uint32_t indices = mIdxCursor / 2 - mIndexBase;
    // With a limit of 12, two quads fill a batch and a third would make 18. Under a limit below 6
    // each quad still gets drawn, alone in its batch.
    return otherSide || indices + 6 > mInsideQuadBatchLimit;
}

void RUDOGfxStateVertexCache::WriteQuad(const JBQuad& corners, const JBQuad& uvs) {
    float p[16], t[8];
    for (int i = 0; i < 4; ++i) {
        p[4 * i] = corners.mV[i].x;
        p[4 * i + 1] = corners.mV[i].y;
        p[4 * i + 2] = 0.0f;
        p[4 * i + 3] = 1.0f;
        t[2 * i] = uvs.mV[i].x;
        t[2 * i + 1] = uvs.mV[i].y;
    }
    WriteQuad(p, t);
}

void RUDOGfxStateVertexCache::WriteQuad(const JBQuad& corners, const JBQuad& uvs, float xOff, float yOff, float z,
                                        float xScale, float yScale, float uOff, float vOff, float uScale,
                                        float vScale) {
    float p[16], t[8];
    for (int i = 0; i < 4; ++i) {
        // Scale first, then offset: x = 3 with scale 2 and offset 10 gives 16. The vertex
        // transform, if in use, comes after this.
        p[4 * i] = xScale * corners.mV[i].x + xOff;
        p[4 * i + 1] = yScale * corners.mV[i].y + yOff;
        p[4 * i + 2] = z;
        p[4 * i + 3] = 1.0f;
        t[2 * i] = uScale * uvs.mV[i].x + uOff;
        t[2 * i + 1] = vScale * uvs.mV[i].y + vOff;
    }
    WriteQuad(p, t);
}

// ---------------------------------------------------------------------------
// Transforms

bool RUDOGfxStateVertexCache::SetVertexTransformMtx(const JBMatrix4x4& mtx) {
    // No flush is needed: vertices already in the batch were transformed when written and keep the
    // old matrix.
    mVertexTransform = mtx;
    const bool identity = mtx.IsIdentity();
    mUseVertexTransform = !identity;
    return identity;
}

bool RUDOGfxStateVertexCache::SetUVTransformMtx(const JBMatrix4x4& mtx) {
    mUVTransform = mtx;
    const bool identity = mtx.IsIdentity();
    mUseUVTransform = !identity;
    return identity;
}

// ---------------------------------------------------------------------------
// Flushing

void RUDOGfxStateVertexCache::FlushToGPU() {
    if (mPrimCount == 0) return;
    RUDOGfxStateGPUCache& gpu = GetGPUCache();
    gpu.SuspendChanges();
    // Binding the buffers below goes through the GPU cache, which can call this method again. The
    // nested call then draws nothing but still pairs its suspend with a resume.
    if (!mFlushing) {
        mFlushing = true;
        // The streams have to know how far they were written before the upload of the written
        // bytes is scheduled.
        SyncCursors();
        uint32_t count, base;
        if (mIndexed) {
            // The indices since the last flush: a cursor at 24 bytes with base 0 gives 12. Moving
            // the base on keeps them out of the next draw if the stream is not rewound.
            count = mIdxCursor / 2 - mIndexBase;
            base = mIndexBase;
            mIndexBase += count;
        } else {
            count = mVertexSize ? mVtxCursor / mVertexSize : 0;
            base = 0;
        }
        if (count != 0) {
            // Each batch is written from the start of the buffers: only
            // what it wrote is sent, into new storage (no wait for the
            // draws still reading the old).
            mVertexBuffer->ScheduleWrittenUpload();
            mIndexBuffer->ScheduleWrittenUpload();
            mVertexBuffer->Affirm();
            gpu.ApplyVertexArray(mVertexArray);
            if (mIndexed) {
                mIndexBuffer->Affirm();
                gpu.ApplyIndexBuffer(mIndexBuffer);
            }
            gpu.DrawPrims(mPrimType, base, count);
            gpu.ApplyIndexBuffer(nullptr);
            gpu.ApplyVertexArray(nullptr);
        }
        mFlushing = false;
        mPrimCount = 0;
        RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
        JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
        // An immediate interface has carried out the draw by now, so writing can restart at the
        // beginning.
        if (gfx && gfx->IsImmediate()) {
            mVertexBuffer->SetCursor(0);
            mIndexBuffer->SetCursor(0);
            mVertexBase = mIndexBase = 0;
        }
        // The upload may have reset the streams' cursors; their bytes may
        // now be shared with a recording (written next time into a copy).
        mVtxCursor = static_cast<uint32_t>(mVertexBuffer->GetCursor());
        mIdxCursor = static_cast<uint32_t>(mIndexBuffer->GetCursor());
        if (mIdxCursor == 0) mIndexBase = 0;
        mVtxData = mIdxData = nullptr;
    }
    gpu.ResumeChanges();
}

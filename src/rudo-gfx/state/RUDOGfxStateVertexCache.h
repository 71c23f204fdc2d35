// RUDOGfxStateVertexCache: batches small primitives (quads, lines,
// triangles, points written one by one) into one stream vertex buffer and
// one 16-bit stream index buffer per vertex format, and draws a batch with
// one call when something forces it: another primitive type, format or
// indexing, full buffers, a GPU state change (the GPU cache flushes before
// every change it applies), or the end of the frame; on a driver that draws
// quads wholly inside the clip volume as rectangles, also a batch of quads
// at the driver's size or a quad on the other side of the volume's edge.
//
// The writes go straight into the current buffers' bytes; the cursors are
// kept here while a batch is written and handed to the streams when the
// batch is uploaded. The buffers are sized for a few draws a frame: 64 KiB
// of vertices (585 textured quads), and indices for a full vertex buffer of
// quads of the smallest predefined vertex, so the vertex buffer fills
// first. Each batch sends only the bytes it wrote, into new storage.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "jb-core/JBStrongPtr.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBQuad.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"

class RUDOGfxStateVertexCache : public RUDOGfxStateCPUCache, public RUDOGfxPrimWriter {
public:
    enum : uint32_t { VERTEX_BUFFER_SIZE = 65536, INDEX_BUFFER_SIZE = VERTEX_BUFFER_SIZE / 16 / 4 * 6 * 2 };
    enum : uint32_t { RESERVE_FITS = 0, RESERVE_FLUSHED = 1, RESERVE_NEVER_FITS = 2 };

    RUDOGfxStateVertexCache();
    ~RUDOGfxStateVertexCache() override;

    // RUDOGfxPrimWriter
    bool BeginPrim(uint32_t primType, uint32_t vtxCount, uint32_t idxCount) override;
    void WriteVtx(float x, float y, float z, float w) override;
    uint32_t GetFinalColor32() const override { return RUDOGfxStateCPUCache::GetFinalColor32(); }
    void WriteColor32(uint32_t rgba) override { Put(&rgba, 4); }
    void EndPrim() override;

    void WriteUV(float u, float v);
    void WriteIndex(uint16_t index) {
        const uint16_t i = static_cast<uint16_t>(index + mVertexBase);
        std::memcpy(mIdxData + mIdxCursor, &i, 2);
        mIdxCursor += 2;
    }
    // One textured quad: corners (x, y, z, w) and texture coordinates (u, v).
    void WriteQuad(const float* xyzw, const float* uv);
    void WriteQuad(const JBQuad& corners, const JBQuad& uvs);
    void WriteQuad(const JBQuad& corners, const JBQuad& uvs, float xOff, float yOff, float z, float xScale,
                   float yScale, float uOff, float vOff, float uScale, float vScale);
    // `count` textured quads as that many WriteQuad calls would write them,
    // each with its own pen colour set first: corners 16 floats a quad, one
    // set of texture coordinates for all of them. The pen colour is left at
    // the last quad's. For many small quads in a row (particles): the state
    // is looked at once for as many quads as the batch has room for.
    void WriteQuads(const float* xyzw, const float* uv, const JBColorVec* pens, uint32_t count);

    bool SetVertexTransform(uint32_t id) { return SetVertexTransformMtx(GetMtx(id)); }
    bool SetVertexTransformMtx(const JBMatrix4x4& mtx);
    bool SetUVTransform(uint32_t id) { return SetUVTransformMtx(GetMtx(id)); }
    bool SetUVTransformMtx(const JBMatrix4x4& mtx);
    const JBMatrix4x4& GetVertexTransformMtx() const { return mVertexTransform; }
    const JBMatrix4x4& GetUVTransformMtx() const { return mUVTransform; }

    void FlushToGPU();
    // Batches of quads of at most `indices` indices, each either wholly
    // inside the clip volume or made of quads that reach past it (see
    // JBGfxDevice::GetInsideQuadBatchLimit); 0, the default: batches as
    // large as the buffers.
    void SetInsideQuadBatchLimit(uint32_t indices) { mInsideQuadBatchLimit = indices; }
    uint32_t GetInsideQuadBatchLimit() const { return mInsideQuadBatchLimit; }
    void ResetBuffers();
    void ReleaseBuffers();
    uint32_t Reserve(uint32_t vtxCount, uint32_t idxCount);

    // For diagnostics and tests.
    RUDOVertexBuffer* GetCurrentVertexBuffer() const { return mVertexBuffer; }
    RUDOIndexBuffer* GetCurrentIndexBuffer() const { return mIndexBuffer; }
    uint32_t GetPrimCount() const { return mPrimCount; }
    uint32_t GetVertexCursor() const { return mVtxCursor; }
    uint32_t GetIndexCursor() const { return mIdxCursor; }
    uint32_t GetVertexBase() const { return mVertexBase; }

private:
    struct FormatBuffers {
        JBStrongPtr<RUDOVertexArray> mVertexArray;
        JBStrongPtr<RUDOVertexBuffer> mVertexBuffer;
        JBStrongPtr<RUDOIndexBuffer> mIndexBuffer;
    };
    void AffirmFormatBuffers(RUDOVertexFormat* format);
    // Write pointers into the current buffers' bytes (copies of shared
    // bytes are made here, once per batch).
    void AffirmWritePointers();
    void SyncCursors();
    // Whether the quad with these corners (after the vertex transform) must
    // start a batch of its own under the inside-quad limit: the batch has
    // no room for it, or it lies on the other side of the clip volume's
    // edge than the batch's quads.
    bool BreaksInsideBatch(const float* corners);
    void Put(const void* bytes, uint32_t size) {
        std::memcpy(mVtxData + mVtxCursor, bytes, size);
        mVtxCursor += size;
    }

    bool mFlushing = false;
    uint32_t mVertexBase = 0;
    uint32_t mIndexBase = 0;
    uint32_t mVertexSize = 0;
    RUDOVertexFormat* mCurrentFormat = nullptr;
    uint32_t mPrimType = 0;
    bool mFlushEachPrim = false;
    bool mIndexed = false;
    uint32_t mPrimCount = 0;
    uint32_t mInsideQuadBatchLimit = 0;
    bool mBatchInside = true;  // the side of the edge the batch's quads are on
    bool mUseVertexTransform = false;
    JBMatrix4x4 mVertexTransform;
    bool mUseUVTransform = false;
    JBMatrix4x4 mUVTransform;
    RUDOVertexArray* mVertexArray = nullptr;
    RUDOVertexBuffer* mVertexBuffer = nullptr;
    JBStrongPtr<RUDOIndexBuffer> mIndexBuffer;
    std::map<uint32_t, FormatBuffers> mFormatBuffers;

    uint8_t* mVtxData = nullptr;
    uint32_t mVtxCursor = 0;
    uint32_t mVtxLength = 0;
    uint8_t* mIdxData = nullptr;
    uint32_t mIdxCursor = 0;
    uint32_t mIdxLength = 0;
};

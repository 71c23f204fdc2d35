// RUDODrawShapeRetained: the shape drawer that records. Every primitive and
// pen setting is appended to a memory stream; Replay plays the recording
// through the immediate-drawing singleton. Code that runs on the update
// thread describes debug geometry with it, the render thread draws it.
//
// The stream is a sequence of records, a u32 code then its operands, every
// value 4 bytes little-endian, no header and no padding:
//   1 line        x0 y0 z0 x1 y1 z1 (floats)   28 bytes
//   2 pen colour  packed RGBA (u32)            8 bytes
//   3 pen width   float                         8 bytes
//   4 point       x y z                         16 bytes
//   5 triangle    ax ay az bx by bz cx cy cz    40 bytes
// The cursor marks the end of the recording; Reset moves it to 0 and keeps
// the memory, so steady recording allocates nothing.
//
// Recording, Reset and Replay of one shape must not overlap: the owner
// separates them. In the two-thread loop the owner's step records on the
// update thread while the render thread draws: the hand-over copies the
// recording (CaptureRecording) and the frame plays the copy
// (ReplayCaptured).
#pragma once

#include <cstdint>
#include <vector>

#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/shapes/RUDOAbstractDrawShape.h"

class RUDODrawShapeRetained : public virtual RUDOAbstractDrawShape {
public:
    enum : uint32_t { CMD_LINE = 1, CMD_PEN_COLOR = 2, CMD_PEN_WIDTH = 3, CMD_POINT = 4, CMD_TRIANGLE = 5 };

    using RUDOAbstractDrawShape::DrawLine;

    void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) override;
    void DrawPoint(float x, float y, float z) override;
    void DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c) override;
    void SetPenColor(uint32_t color) override;
    void SetPenWidth(float width) override;

    void Reset();
    // Bytes recorded since the last Reset (0: nothing to draw).
    uint64_t GetRecordedSize() { return mStream.GetCursor(); }
    // Plays the recording through RUDODraw (bound first); nothing without it.
    void Replay();
    // The recording of now, for the frame (where the update thread waits),
    // and its replay (any time after, the recording going on meanwhile).
    void CaptureRecording();
    void ReplayCaptured();
    uint64_t GetCapturedSize() const { return mCaptured.size(); }

    // The stream itself, for tests that read the records.
    JBMemStream& GetStream() { return mStream; }

private:
    void WriteCode(uint32_t code) { mStream.WriteBytes(&code, 4); }
    void WritePoint(float x, float y, float z) {
        const float p[3] = {x, y, z};
        mStream.WriteBytes(p, 12);
    }

    // The recording's bytes into `out`; the cursor stays at the end.
    void CopyRecording(std::vector<uint8_t>& out);
    static void Play(const std::vector<uint8_t>& bytes);

    JBMemStream mStream;
    std::vector<uint8_t> mScratch;
    std::vector<uint8_t> mCaptured;
};

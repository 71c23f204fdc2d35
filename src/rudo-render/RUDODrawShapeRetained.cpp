// Recording and replay of the retained shape's command stream.
#include "rudo-render/RUDODrawShapeRetained.h"

#include <cstring>

#include "rudo-render/RUDODraw.h"

// Appends one record at the cursor: the 4-byte code, then the operands. Play reads them back in
// this same order, and nothing else in the stream marks where a record starts, so a change here
// needs the matching change there.
void RUDODrawShapeRetained::DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) {
    WriteCode(CMD_LINE);
    WritePoint(x0, y0, z0);
    WritePoint(x1, y1, z1);
}

void RUDODrawShapeRetained::DrawPoint(float x, float y, float z) {
    WriteCode(CMD_POINT);
    WritePoint(x, y, z);
}

void RUDODrawShapeRetained::DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                         const JBMetaVec3D<float>& c) {
    WriteCode(CMD_TRIANGLE);
    WritePoint(a.x, a.y, a.z);
    WritePoint(b.x, b.y, b.z);
    WritePoint(c.x, c.y, c.z);
}

void RUDODrawShapeRetained::SetPenColor(uint32_t color) {
    WriteCode(CMD_PEN_COLOR);
    mStream.WriteBytes(&color, 4);
}

void RUDODrawShapeRetained::SetPenWidth(float width) {
    WriteCode(CMD_PEN_WIDTH);
    mStream.WriteBytes(&width, 4);
}

void RUDODrawShapeRetained::Reset() { mStream.Seek(0, JB_SEEK_SET); }

namespace {

// Reads stop at the end of the recording.
struct DsrReader {
    const std::vector<uint8_t>& bytes;
    uint64_t at = 0;
    bool Read(void* out, uint64_t size) {
        // A failed read leaves `at` where it was. With 28 bytes and `at` at 24, a 4-byte read
        // succeeds and a 12-byte one fails.
        if (at + size > bytes.size()) return false;
        memcpy(out, bytes.data() + at, size);
        at += size;
        return true;
    }
    bool Point(JBMetaVec3D<float>& p) {
        float v[3];
        // All three floats or none: `p` keeps its value when fewer than 12 bytes remain.
        if (!Read(v, 12)) return false;
        p = JBMetaVec3D<float>{v[0], v[1], v[2]};
        return true;
    }
};

}  // namespace

void RUDODrawShapeRetained::CopyRecording(std::vector<uint8_t>& out) {
    // Bytes past the cursor are left from an earlier, longer recording.
    const uint64_t end = mStream.GetCursor();
    out.resize(end);
    mStream.Seek(0, JB_SEEK_SET);
    // An empty recording skips the read. A short read empties `out`, so the replay draws nothing
    // instead of a partly filled copy.
    if (end > 0 && mStream.ReadBytes(out.data(), end).size != end) out.clear();
    // The read began at 0; without this the next record could land inside the recording instead of
    // after it.
    mStream.SetCursor(end);
}

void RUDODrawShapeRetained::CaptureRecording() { CopyRecording(mCaptured); }

void RUDODrawShapeRetained::ReplayCaptured() { Play(mCaptured); }

void RUDODrawShapeRetained::Replay() {
    if (!RUDODraw::Get()) return;
    // A buffer apart from mCaptured, so a direct replay leaves the captured recording intact.
    CopyRecording(mScratch);
    Play(mScratch);
}

void RUDODrawShapeRetained::Play(const std::vector<uint8_t>& bytes) {
    RUDODraw* draw = RUDODraw::Get();
    if (!draw) return;
    draw->Bind();
    RUDOAbstractDrawShape& shape = *draw;
    // A short record or an unknown code ends the replay.
    DsrReader in{bytes};
    // A pen colour followed by a line is 36 bytes: `at` goes 0, 4, 8 for the colour, then 12, 24,
    // 36 for the line, and the loop ends.
    while (in.at < bytes.size()) {
        uint32_t code = 0;
        if (!in.Read(&code, 4)) break;
        JBMetaVec3D<float> a, b, c;
        if (code == CMD_LINE) {
            if (!in.Point(a) || !in.Point(b)) break;
            shape.DrawLine(a, b);
        } else if (code == CMD_PEN_COLOR) {
            uint32_t color;
            if (!in.Read(&color, 4)) break;
            shape.SetPenColor(color);
        } else if (code == CMD_PEN_WIDTH) {
            float width;
            if (!in.Read(&width, 4)) break;
            shape.SetPenWidth(width);
        } else if (code == CMD_POINT) {
            if (!in.Point(a)) break;
            shape.DrawPoint(a.x, a.y, a.z);
        } else if (code == CMD_TRIANGLE) {
            if (!in.Point(a) || !in.Point(b) || !in.Point(c)) break;
            shape.DrawTriangle(a, b, c);
        } else {
            // The length of an unknown record cannot be told, so the next code cannot be found;
            // what was drawn before it stays drawn.
            break;
        }
    }
}

// Style records of the shape stream, in code order:
//   0 fill style u8            9 join style u8           18 light curve u8
//   1 fill colour rgba         10 cap style u8           19 shadow colour rgba
//   2 line style u8            11 miter limit f32        20 shadow curve u8
//   3 line colour rgba         12 winding rule u8        21 drawing transform 6 x f32
//   4 line width f32           13 circle resolution u16  22 fill extra i32
//   5 stroke style u8          14 extrude height f32     23 stroke extra i32
//   6 stroke colour rgba       15 extrude base f32       24 merge normals f32
//   7 stroke width f32         16 light vector 3 x f32
//   8 stroke depth bias f32    17 light colour rgba
// Colours are packed RGBA bytes (red lowest, component x 255 truncated). A
// value cut short by the end of the stream takes the field's default (the
// transform stays as it was).
#include "rudo-vector/RUDOVectorTesselatorWriter.h"

#include <cstring>

#include "jb-stream/JBStream.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-vector/RUDOVectorShape.h"

namespace {

// Floats compare by value; unordered values always differ.
bool Same(float a, float b) { return a == b; }
// Compares the components, not the packed form, so two colours that pack to the same four bytes
// can still count as different and cost a record.
bool Same(const JBColorVec& a, const JBColorVec& b) {
    return a.mR == b.mR && a.mG == b.mG && a.mB == b.mB && a.mA == b.mA;
}

// Takes the raw bytes of v in the machine's own layout. On false, fewer than sizeof v bytes were
// left and v must not be relied on, so each caller then sets a fallback or gives up.
template <class T>
bool ReadValue(JBStream& s, T& v) {
    return s.ReadBytes(&v, sizeof v).size == sizeof v;
}

// A record is one code byte and the value's raw bytes, with no length, so the type of the style
// member is part of the stream format. An array goes out whole: the light vector takes 1 + 12
// bytes.
template <class T>
void WriteRecord(JBStream& s, uint8_t code, const T& v) {
    s.WriteBytes(&code, 1);
    s.WriteBytes(&v, sizeof v);
}

// One style field: its code, how it is compared, written and read.
struct Field {
    // The index in the table is passed in as the code, so an entry does not know its own number.
    void (*write)(JBStream&, uint8_t, const RUDOVectorStyle&);
    bool (*same)(const RUDOVectorStyle&, const RUDOVectorStyle&);
    // Run right after write, so that the writer's own style holds what the stream last said about
    // this field.
    void (*copy)(RUDOVectorStyle&, const RUDOVectorStyle&);
    void (*read)(JBStream&, RUDOVectorStyle&);
};

// For integer members. The member's width sets the record size: the 16-bit circle resolution makes
// a 3-byte record.
#define JB_VECTOR_VALUE_FIELD(member, def)                                                           \
    Field {                                                                                          \
        [](JBStream& s, uint8_t c, const RUDOVectorStyle& st) { WriteRecord(s, c, st.member); },     \
            [](const RUDOVectorStyle& a, const RUDOVectorStyle& b) { return a.member == b.member; }, \
            [](RUDOVectorStyle& d, const RUDOVectorStyle& s) { d.member = s.member; },               \
            [](JBStream& s, RUDOVectorStyle& st) {                                                   \
                if (!ReadValue(s, st.member)) st.member = def;                                       \
            }                                                                                        \
    }
// For float members. A NaN is unequal even to itself, so it is written again with each shape; 0
// and -0 are equal, so a change between them writes nothing.
#define JB_VECTOR_FLOAT_FIELD(member, def)                                                               \
    Field {                                                                                              \
        [](JBStream& s, uint8_t c, const RUDOVectorStyle& st) { WriteRecord(s, c, st.member); },         \
            [](const RUDOVectorStyle& a, const RUDOVectorStyle& b) { return Same(a.member, b.member); }, \
            [](RUDOVectorStyle& d, const RUDOVectorStyle& s) { d.member = s.member; },                   \
            [](JBStream& s, RUDOVectorStyle& st) {                                                       \
                if (!ReadValue(s, st.member)) st.member = def;                                           \
            }                                                                                            \
    }
// The stream holds a packed 32-bit value, hence the local on reading. A component of 0.5 gives
// 127.5 and is stored as 127, but copy keeps the exact colour, so an unchanged colour is not
// written twice.
#define JB_VECTOR_COLOR_FIELD(member, def)                                                                  \
    Field {                                                                                                 \
        [](JBStream& s, uint8_t c, const RUDOVectorStyle& st) { WriteRecord(s, c, st.member.PackRGBA()); }, \
            [](const RUDOVectorStyle& a, const RUDOVectorStyle& b) { return Same(a.member, b.member); },    \
            [](RUDOVectorStyle& d, const RUDOVectorStyle& s) { d.member = s.member; },                      \
            [](JBStream& s, RUDOVectorStyle& st) {                                                          \
                uint32_t rgba;                                                                              \
                if (!ReadValue(s, rgba)) rgba = def;                                                        \
                st.member.SetRGBA(rgba);                                                                    \
            }                                                                                               \
    }

// The position in this table is the code in the stream: moving or inserting an entry changes the
// meaning of streams already written. A new field goes at the end, and the count 25 here and in
// both loops below must grow with it, staying clear of CODE_SHAPE and CODE_END.
const Field kFields[25] = {
    JB_VECTOR_VALUE_FIELD(mFillStyle, 1),
    JB_VECTOR_COLOR_FIELD(mFillColor, 0xFFFFFFFFu),
    JB_VECTOR_VALUE_FIELD(mLineStyle, 0),
    JB_VECTOR_COLOR_FIELD(mLineColor, 0xFFFFFFFFu),
    JB_VECTOR_FLOAT_FIELD(mLineWidth, 1.0f),
    JB_VECTOR_VALUE_FIELD(mStrokeStyle, 0),
    JB_VECTOR_COLOR_FIELD(mStrokeColor, 0xFFFFFFFFu),
    JB_VECTOR_FLOAT_FIELD(mStrokeWidth, 1.0f),
    JB_VECTOR_FLOAT_FIELD(mStrokeDepthBias, 0.0f),
    JB_VECTOR_VALUE_FIELD(mJoinStyle, 1),
    JB_VECTOR_VALUE_FIELD(mCapStyle, 0),
    JB_VECTOR_FLOAT_FIELD(mMiterLimit, 5.0f),
    JB_VECTOR_VALUE_FIELD(mWindingRule, 0),
    JB_VECTOR_VALUE_FIELD(mCircleResolution, 32),
    JB_VECTOR_FLOAT_FIELD(mExtrude, 0.0f),
    JB_VECTOR_FLOAT_FIELD(mZOffset, 0.0f),
    Field{
        [](JBStream& s, uint8_t c, const RUDOVectorStyle& st) { WriteRecord(s, c, st.mLightVec); },
        [](const RUDOVectorStyle& a, const RUDOVectorStyle& b) {
            // The three components share one record, so a change in one writes them all.
            return Same(a.mLightVec[0], b.mLightVec[0]) && Same(a.mLightVec[1], b.mLightVec[1]) &&
                   Same(a.mLightVec[2], b.mLightVec[2]);
        },
        [](RUDOVectorStyle& d, const RUDOVectorStyle& s) { std::memcpy(d.mLightVec, s.mLightVec, sizeof d.mLightVec); },
        [](JBStream& s, RUDOVectorStyle& st) {
            // A vector cut short is zeroed as a whole, so no mix of new and old components
            // remains.
            if (!ReadValue(s, st.mLightVec)) st.mLightVec[0] = st.mLightVec[1] = st.mLightVec[2] = 0.0f;
        }},
    JB_VECTOR_COLOR_FIELD(mLightColor, 0xFFFFFFFFu),
    JB_VECTOR_VALUE_FIELD(mLightCurve, 7),
    JB_VECTOR_COLOR_FIELD(mShadowColor, 0xFF000000u),
    JB_VECTOR_VALUE_FIELD(mShadowCurve, 7),
    Field{[](JBStream& s, uint8_t c, const RUDOVectorStyle& st) { WriteRecord(s, c, st.mDrawingToWorld.m); },
          [](const RUDOVectorStyle& a, const RUDOVectorStyle& b) {
              // Only the forward matrix is compared and stored; the inverse follows from it.
              for (int k = 0; k < 6; ++k)
                  if (!Same(a.mDrawingToWorld.m[k], b.mDrawingToWorld.m[k])) return false;
              return true;
          },
          [](RUDOVectorStyle& d, const RUDOVectorStyle& s) { d.mDrawingToWorld = s.mDrawingToWorld; },
          [](JBStream& s, RUDOVectorStyle& st) {
              // Read into a local first, so that a short read cannot leave a half-replaced matrix.
              float m[6];
              if (ReadValue(s, m)) std::memcpy(st.mDrawingToWorld.m, m, sizeof m);
              // The stream carries no inverse, so it has to be rebuilt before world-to-drawing
              // conversions can match the new transform.
              st.UpdateInverse();
          }},
    JB_VECTOR_VALUE_FIELD(mFillExtraID, 0),
    JB_VECTOR_VALUE_FIELD(mStrokeExtraID, 0),
    JB_VECTOR_FLOAT_FIELD(mMergeNormals, 0.0f),
};

#undef JB_VECTOR_VALUE_FIELD
#undef JB_VECTOR_FLOAT_FIELD
#undef JB_VECTOR_COLOR_FIELD

}  // namespace

// Writes the style fields that changed since the last shape, then the shape. If the second shape
// differs only in fill colour, it costs 5 bytes of style (code 1 and four colour bytes) and 2
// bytes of head before its own data.
void RUDOVectorTesselatorWriter::WriteShape(JBStream& stream, RUDOVectorShape& shape) {
    const bool all = mFirst;
    // Cleared before shape.Write gets this writer, so that any shape written through it from there
    // writes differences only.
    mFirst = false;
    for (uint8_t code = 0; code < 25; ++code) {
        const Field& f = kFields[code];
        // The first shape writes all 25 fields, because a reader cannot be assumed to start from
        // the same style.
        if (!all && f.same(shape.mStyle, mStyle)) continue;
        f.write(stream, code, shape.mStyle);
        f.copy(mStyle, shape.mStyle);
    }
    // The head follows the style records because ReadShape gives a shape the style gathered up to
    // this code.
    const uint8_t head[2] = {CODE_SHAPE, shape.GetType()};
    stream.WriteBytes(head, 2);
    shape.Write(stream, *this);
}

// Counts one more level of nesting, up to kMaxDepth. A refusal leaves mDepth as it was, so only a
// true result has a level to give back.
bool RUDOVectorTesselatorWriter::EnterCombo() {
    if (mDepth >= kMaxDepth) {
        // An error already reported is not followed by a second message.
        if (!mFailed)
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "vector shape stream: combos nested deeper than %u levels\n",
                                  unsigned(kMaxDepth));
        mFailed = true;
        return false;
    }
    ++mDepth;
    return true;
}

// Returns a new shape that the caller owns, or null. Null means either the end of the shapes or an
// error; mFailed tells them apart.
RUDOVectorShape* RUDOVectorTesselatorWriter::ReadShape(JBStream& stream) {
    // A failure is final for this object, since the cursor may stand in the middle of a record.
    if (mFailed) return nullptr;
    for (;;) {
        uint8_t code;
        // A stream that stops between records ends the shapes just as CODE_END does, without an
        // error.
        if (!ReadValue(stream, code)) return nullptr;
        if (code < 25) {
            // Changes gather in mStyle, which lasts from call to call, so a field without a record
            // keeps the value of the shape before.
            kFields[code].read(stream, mStyle);
            continue;
        }
        if (code == CODE_END) return nullptr;
        if (code != CODE_SHAPE) continue;
        uint8_t type = 4;
        if (!ReadValue(stream, type)) type = 4;
        RUDOVectorShape* shape = RUDOVectorShape::Create(type);
        if (!shape) {
            mFailed = true;
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "vector shape stream: shape type %d is not a shape\n", int(type));
            return nullptr;
        }
        const bool open = shape->mOpenGroup;
        // Copied before Read, because parts read through this same object can move mStyle on to
        // their own styles.
        shape->mStyle = mStyle;
        shape->mOpenGroup = open;
        if (!shape->Read(stream, *this)) {
            delete shape;
            // A nested read may have failed and logged already; the outer shapes then only clean
            // up and pass the null on.
            if (!mFailed)
                RUDOLogReporter::LogF(nullptr, LOG_ERROR, "vector shape stream: shape of type %d is cut short\n",
                                      int(type));
            mFailed = true;
            return nullptr;
        }
        return shape;
    }
}

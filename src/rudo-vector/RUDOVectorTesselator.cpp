// Sections: shapes and transforms; tesselation into streams, buffers and
// regions; shape streams; mesh emission (vertices, top faces, walls).
#include "rudo-vector/RUDOVectorTesselator.h"

#include <cmath>
#include <cstring>
#include <string>

#include "rudo-lua/RUDOLogReport.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/JBTesselator.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselatorWriter.h"

//----------------------------------------------------------------------------
// Shapes and transforms
//----------------------------------------------------------------------------

RUDOVectorTesselator::~RUDOVectorTesselator() {
    // The stack holds raw pointers that it owns, so they have to be deleted here.
    ClearShapes();
    mVertexExtras.clear();
    mVertexExtraSize = 0;
}

RUDOVectorShape* RUDOVectorTesselator::PushShape(uint32_t type) {
    RUDOVectorShape* shape = RUDOVectorShape::Create(type);
    // A type that Create makes no shape for leaves the stack unchanged and returns null.
    if (!shape) return nullptr;
    const bool open = shape->mOpenGroup;
    // The shape keeps its own copy, so later changes to the current style or transform affect only
    // shapes pushed afterwards.
    shape->mStyle = mStyle;
    shape->mOpenGroup = open;
    mShapes.push_back(shape);
    return shape;
}

int RUDOVectorTesselator::Finish() {
    // One call does one job: while points are pending it only hands them over, and closing a combo
    // takes a further call. Pending points with no shape to receive them are dropped.
    if (!mPending.empty()) {
        if (!mShapes.empty()) mShapes.back()->SetVertices(mPending.data(), uint32_t(mPending.size()), mPolyClosed);
        mPending.clear();
        return 0;
    }
    const size_t before = mShapes.size();
    if (mShapes.size() >= 2) {
        // The search starts just below the top, since a combo needs shapes above it to take. With
        // four shapes and an open combo at index 1, GroupShapes is offered the shapes at 2 and 3,
        // and the stack shrinks to two. A combo that declines is passed over for one further down.
        for (size_t j = mShapes.size() - 1; j-- > 0;) {
            RUDOVectorShape* s = mShapes[j];
            if (s->mOpenGroup && s->GroupShapes(&mShapes[j + 1], uint32_t(mShapes.size() - j - 1))) {
                // The pointers are cut off without a delete because the combo has taken the shapes
                // over.
                mShapes.resize(j + 1);
                break;
            }
        }
    }
    // When nothing was grouped, the running depth of top faces starts again from zero.
    if (mShapes.size() == before) mDepthOffset = 0.0f;
    return 0;
}

void RUDOVectorTesselator::PushPolygon(const std::vector<JBMetaVec2D<float>>& points, bool closed) {
    // Kept even when `points` is empty, because Finish reads it when it later hands the pending
    // vertices to this polygon.
    mPolyClosed = closed;
    RUDOVectorShape* poly = PushShape(RUDOVectorShape::TYPE_POLYGON);
    if (!points.empty()) poly->SetVertices(points.data(), uint32_t(points.size()), closed);
}

void RUDOVectorTesselator::PushRegion(const RUDORegion& region) {
    PushShape(RUDOVectorShape::TYPE_COMBO);
    for (uint64_t i = 0; i < region.GetSize(); ++i) {
        const JBPolygon2D& p = region.GetPolygon(i);
        mPolyClosed = true;
        PushShape(RUDOVectorShape::TYPE_POLYGON)->SetVertices(p.mVertices.data, uint32_t(p.mVertices.size), true);
    }
    // Folds the polygons just pushed into the combo below them. This relies on mPending being
    // empty, since Finish would otherwise deal with the pending points instead.
    Finish();
}

void RUDOVectorTesselator::ClearShapes() {
    // Style, transforms, vertex extras and the running depth are left as they are; only shapes and
    // pending points go.
    for (RUDOVectorShape* s : mShapes) delete s;
    mShapes.clear();
    mPending.clear();
}

void RUDOVectorTesselator::PushTransformStep(const JBMetaAffine2D<float>& s) {
    mTransforms.push_back(s);
    const float* t = mStyle.mDrawingToWorld.m;
    JBMetaAffine2D<float> r;
    // The new step is applied to a point first and the existing transform after it. With a move of
    // 10 in x already set, a scale by 2 takes (1, 0) to (2, 0) and then to (12, 0).
    r.Init(t[0] * s.m[0] + t[2] * s.m[1], t[1] * s.m[0] + t[3] * s.m[1], t[0] * s.m[2] + t[2] * s.m[3],
           t[1] * s.m[2] + t[3] * s.m[3], t[0] * s.m[4] + t[2] * s.m[5] + t[4], t[1] * s.m[4] + t[3] * s.m[5] + t[5]);
    mStyle.SetDrawingToWorld(r);
}

void RUDOVectorTesselator::ClearTransforms() {
    mTransforms.clear();
    JBMetaAffine2D<float> id;
    id.Ident();
    // Going through SetDrawingToWorld resets the inverse as well.
    mStyle.SetDrawingToWorld(id);
}

void RUDOVectorTesselator::ReserveVertexExtras(uint32_t count, uint32_t size) {
    mVertexExtraSize = size;
    // Replaces all earlier extras with zeroed blocks, so an extra that is never set writes zeros.
    mVertexExtras.assign(count, std::vector<uint8_t>(size, 0));
}

void RUDOVectorTesselator::SetVertexExtra(uint32_t index, const void* bytes, size_t length) {
    if (index >= mVertexExtras.size()) return;
    // Longer data is cut to the block size, and shorter data leaves the rest of the block as it
    // was. An index past the reserved count is ignored.
    const size_t n = length < mVertexExtraSize ? length : mVertexExtraSize;
    if (n) std::memcpy(mVertexExtras[index].data(), bytes, n);
}

//----------------------------------------------------------------------------
// Tesselation
//----------------------------------------------------------------------------

int RUDOVectorTesselator::TesselateToStreams(JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format,
                                             uint32_t flags) {
    if (Finish() != 0) return -1;
    // The stream may already hold indices, so the result is measured from here. Indices are
    // written as 4 bytes each: a triangle adds 12 bytes and counts as 3.
    const uint64_t start = indices.GetCursor();
    // Each tesselation starts its top faces at depth zero, so repeating a drawing gives the same
    // depths.
    mDepthOffset = 0.0f;
    for (RUDOVectorShape* s : mShapes)
        if (s->Tesselate(*this, vertices, indices, format, flags) != 0) return -1;
    return int((indices.GetCursor() - start) / 4);
}

int RUDOVectorTesselator::TesselateToBuffers(RUDOVertexBuffer& vertexBuffer, RUDOIndexBuffer& indexBuffer,
                                             const RUDOVertexFormat& format, uint32_t indexSize, uint32_t flags) {
    // The mesh is built in memory with 4-byte indices, and WriteBuffers receives the requested
    // index size. A failed or empty drawing returns before either buffer is touched.
    JBMemStream vertices, indices;
    const int result = TesselateToStreams(vertices, indices, format, flags);
    if (result <= 0) return result;
    return int(RUDOGeometryWriter::WriteBuffers(format, vertices, vertices.GetLength(), indices, indices.GetLength(),
                                                vertexBuffer, indexBuffer, indexSize));
}

RUDOVectorTesselator::IndexRun RUDOVectorTesselator::TesselateInto(RUDOVertexBuffer& vertexBuffer,
                                                                   RUDOIndexBuffer& indexBuffer,
                                                                   const RUDOVertexFormat* format, uint32_t indexSize,
                                                                   uint32_t flags) {
    if (indexSize != 2) indexSize = 4;
    IndexRun run;
    // Taken before tesselating, which moves the cursor. A cursor at byte 24 is index 12 with
    // 2-byte indices and index 6 with 4-byte ones.
    run.first = uint32_t(indexBuffer.GetCursor() / indexSize);
    if (format) run.count = TesselateToBuffers(vertexBuffer, indexBuffer, *format, indexSize, flags);
    return run;
}

RUDOVectorTesselator::IndexRun RUDOVectorTesselator::TesselateInto(JBStream& vertices, JBStream& indices,
                                                                   const RUDOVertexFormat& format, uint32_t flags) {
    IndexRun run;
    // Read before the call below advances the stream.
    run.first = uint32_t(indices.GetCursor() / 4);
    run.count = TesselateToStreams(vertices, indices, format, flags);
    return run;
}

int RUDOVectorTesselator::TesselateToRegion(RUDORegion& region, uint32_t flags) {
    region.Clear();
    // A lone shape is first asked to produce the region itself. If it declines, the region is
    // cleared again, as the attempt may have left something in it, and the general path runs.
    if (mShapes.size() == 1 && mShapes[0]->TesselateToRegion(*this, region, flags) == 0) return int(region.GetSize());
    region.Clear();
    // Clears the region on any exit before Release, so a caller gets either a finished region or
    // an empty one.
    JBCleanup<RUDORegion> cleanup(region, &RUDORegion::Clear);
    JBTesselator tess;
    Finish();
    for (RUDOVectorShape* s : mShapes)
        if (s->AddContours(*this, tess, flags) != 0) break;
    if (mShapes.empty()) return 0;
    // The contours of all shapes are resolved together, under the winding rule of the current
    // style and not that of each shape.
    tess.TesselateBoundaries(mStyle.mWindingRule);
    region.CopyFromTesselator(tess);
    // The region is transformed in place by the current style's drawing transform, once the
    // boundaries are settled.
    region.Transform(region, mStyle.mDrawingToWorld);
    region.Bless();
    cleanup.Release();
    return int(region.GetSize());
}

void RUDOVectorTesselator::WriteShapes(JBStream& stream, RUDOVectorTesselatorWriter& writer) {
    // One writer serves every shape, because each style is stored as its difference from the one
    // before.
    for (RUDOVectorShape* s : mShapes) writer.WriteShape(stream, *s);
    const uint8_t end = RUDOVectorTesselatorWriter::CODE_END;
    stream.WriteBytes(&end, 1);
}

void RUDOVectorTesselator::ReadShapes(JBStream& stream) {
    ClearShapes();
    RUDOVectorTesselatorWriter reader;
    // Style records are differences, so the reader needs a starting style, and the current one
    // serves. Reading stops at the first null from ReadShape, and the shapes read up to then stay.
    reader.mStyle = mStyle;
    while (RUDOVectorShape* s = reader.ReadShape(stream)) mShapes.push_back(s);
    mStyle = reader.mStyle;
}

//----------------------------------------------------------------------------
// Emission
//----------------------------------------------------------------------------

void RUDOVectorTesselator::WriteVertex(JBStream& stream, const RUDOVertexFormat& format, float x, float y, float z,
                                       float nx, float ny, float nz, uint32_t color, uint32_t extra) {
    // The vertex start is remembered because the writes below move the cursor and are placed
    // relative to it.
    const uint64_t h = stream.GetCursor();
    format.ClearVertex(stream);
    const uint32_t size = format.mVertexSize;
    // Extras fill the tail of the vertex: with 32-byte vertices and 8-byte extras they start at
    // byte 24. They are skipped when they would take up the whole vertex or more. Coordinates,
    // colour and normal are written afterwards, so they win where the two overlap.
    if (mVertexExtraSize != 0 && mVertexExtraSize < size && !mVertexExtras.empty()) {
        stream.SetCursor(h + size - mVertexExtraSize);
        // The extra number wraps round the reserved count, so with three extras number 4 uses
        // block 1 and no number can run out of range.
        stream.WriteBytes(mVertexExtras[extra % mVertexExtras.size()].data(), mVertexExtraSize);
        stream.SetCursor(h);
    }
    format.WriteCoord(stream, 0, x, y, z, 1.0f);
    format.WriteColor(stream, 0, color);
    format.WriteNormal(stream, 0, nx, ny, nz);
    format.SeekVertex(stream, h, 1);
}

void RUDOVectorTesselator::WriteTopFace(const JBTesselator& tess, JBStream& vertices, JBStream& indices,
                                        const RUDOVertexFormat& format, const RUDOVectorStyle& style, float z,
                                        uint32_t color, uint32_t extra) {
    const uint32_t size = format.mVertexSize;
    // Tesselator indices start at 0 for each face, so they are shifted by the number of vertices
    // already in the stream. The cursor has to be on a vertex boundary for this to come out right.
    const uint32_t base = size ? uint32_t(vertices.GetCursor() / size) : 0;
    // A z of zero stands for "no height given" and takes the running depth; any other z is used
    // unchanged.
    if (z == 0.0f) z = mDepthOffset;
    std::string text;
    if (mVerbose) text = "WRITING VERTICES:\n";
    const int n = tess.GetVertexCount();
    const float* v = tess.GetVertices();
    const float* m = style.mDrawingToWorld.m;
    char line[96];
    for (int i = 0; i < n; ++i) {
        const float x = v[2 * i], y = v[2 * i + 1];
        if (mVerbose) {
            snprintf(line, sizeof line, "%d: %f, %f\n", i, double(x), double(y));
            text += line;
        }
        // Points are moved to world space with the transform stored in the shape's style, and the
        // face normal points straight up in z.
        WriteVertex(vertices, format, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5], z, 0.0f, 0.0f, 1.0f,
                    color, extra);
    }
    if (mVerbose) {
        text += "\n";
        RUDOLogReporter::LogF(nullptr, LOG_REPORT, "%s", text.c_str());
        RUDOLogReporter::LogF(nullptr, LOG_REPORT, "WRITING INDICES:\n");
    }
    // Each face raises the depth for the next one, even if it had a z of its own. With a bias of
    // 0.01, flat faces land at 0, 0.01 and 0.02, so later shapes do not share a plane with earlier
    // ones.
    mDepthOffset += mDepthBias;
    const int triangles = tess.GetElementCount();
    const int* e = tess.GetElements();
    // Elements are read as index triples, so the tesselator must hold triangles here, unlike in
    // WriteWalls.
    for (int k = 0; k < triangles; ++k) {
        if (mVerbose)
            RUDOLogReporter::LogF(nullptr, LOG_REPORT, "%d: %d, %d, %d\n", k, e[3 * k], e[3 * k + 1], e[3 * k + 2]);
        const uint32_t idx[3] = {base + uint32_t(e[3 * k]), base + uint32_t(e[3 * k + 1]),
                                 base + uint32_t(e[3 * k + 2])};
        indices.WriteBytes(idx, sizeof idx);
    }
    if (mVerbose) RUDOLogReporter::LogF(nullptr, LOG_REPORT, "\n");
}

void RUDOVectorTesselator::WriteWalls(const JBTesselator& tess, JBStream& vertices, JBStream& indices,
                                      const RUDOVertexFormat& format, const RUDOVectorStyle& style,
                                      const JBColorVec& color, uint32_t extra) {
    using Vec = JBMetaVec2D<float>;
    const uint32_t size = format.mVertexSize;
    uint32_t base = size ? uint32_t(vertices.GetCursor() / size) : 0;
    const float zb = style.mZOffset, zt = style.mExtrude + style.mZOffset;
    const float lx = style.mLightVec[0], ly = style.mLightVec[1];
    // Only the xy direction of the light counts, since wall normals lie flat. It is scaled to unit
    // length so that the dot product in `shade` stays between -1 and 1.
    const float len = std::sqrt(lx * lx + ly * ly);
    const bool lit = len != 0.0f;
    const Vec L = lit ? Vec{lx / len, ly / len} : Vec{0.0f, 0.0f};
    const float merge = style.GetMergeCosine();
    const uint32_t c0 = color.PackRGBA();
    auto shade = [&](const Vec& n) {
        if (!lit) return c0;
        const float d = L.Dot(n);
        JBColorVec target, out;
        float t;
        uint32_t mode;
        // Walls facing the light blend towards the light colour and walls facing away towards the
        // shadow colour. The alpha of that colour is the strength of the blend: a dot product of
        // 0.5 with alpha 0.8 gives t = 0.4.
        if (d >= 0.0f) {
            target.Set(style.mLightColor.mR, style.mLightColor.mG, style.mLightColor.mB, 1.0f);
            t = d * style.mLightColor.mA;
            mode = style.mLightCurve;
        } else {
            target.Set(style.mShadowColor.mR, style.mShadowColor.mG, style.mShadowColor.mB, 1.0f);
            t = -d * style.mShadowColor.mA;
            mode = style.mShadowCurve;
        }
        out.Lerp(mode, color, target, t);
        return out.PackRGBA();
    };
    auto unit = [](Vec v) {
        v.Norm();
        return v;
    };
    // Elements are read as pairs of first vertex and vertex count, so the tesselator must hold
    // boundary contours and not triangles.
    const int contours = tess.GetElementCount();
    const int* e = tess.GetElements();
    const float* v = tess.GetVertices();
    const float* m = style.mDrawingToWorld.m;
    std::vector<Vec> P, N;
    for (int c = 0; c < contours; ++c) {
        const int first = e[2 * c], n = e[2 * c + 1];
        // A contour needs two points to have an edge to raise a wall on.
        if (n < 2) continue;
        P.resize(size_t(n));
        N.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const float x = v[2 * (first + i)], y = v[2 * (first + i) + 1];
            // Points are transformed before the normals are taken from them, so the normals stay
            // perpendicular to the walls under uneven scaling or shear.
            P[i] = Vec{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
        }
        for (int i = 0; i < n; ++i) {
            const Vec E = P[(i + 1) % n] - P[i];
            // The normal points to the left of the edge, (0, 1) for an edge along (1, 0), so the
            // direction of the contour decides which way a wall faces.
            N[i] = unit(Vec{-E.y, E.x});
        }
        for (int k = 0; k < n; ++k) {
            const int p = (k - 1 + n) % n, q = (k + 1) % n;
            Vec nA = N[k], nB = N[k];
            // Corners turning by less than the merge angle get the average of both wall normals.
            // At 60 degrees the threshold is 0.5: a 30 degree turn (0.866) is smoothed and a right
            // angle (0) stays hard. The neighbouring wall computes the same average for the shared
            // corner, so the shading meets without a seam.
            if (N[k].Dot(N[p]) > merge) nA = unit(N[k] + N[p]);
            if (N[k].Dot(N[q]) > merge) nB = unit(N[k] + N[q]);
            const uint32_t cA = shade(nA), cB = shade(nB);
            // Each wall has four vertices of its own, since normals and colours may differ between
            // neighbours. Their order is bottom start, bottom end, top start, top end, and the six
            // indices below depend on it.
            WriteVertex(vertices, format, P[k].x, P[k].y, zb, nA.x, nA.y, 0.0f, cA, extra);
            WriteVertex(vertices, format, P[q].x, P[q].y, zb, nB.x, nB.y, 0.0f, cB, extra);
            WriteVertex(vertices, format, P[k].x, P[k].y, zt, nA.x, nA.y, 0.0f, cA, extra);
            WriteVertex(vertices, format, P[q].x, P[q].y, zt, nB.x, nB.y, 0.0f, cB, extra);
            const uint32_t idx[6] = {base, base + 1, base + 3, base, base + 3, base + 2};
            indices.WriteBytes(idx, sizeof idx);
            // Must match the four vertices written above, or the indices of the next wall would
            // point into this one.
            base += 4;
        }
    }
}

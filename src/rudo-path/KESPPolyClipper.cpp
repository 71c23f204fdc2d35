// The clipper's operations: paths to Clipper's integers and back.
#include "rudo-path/KESPPolyClipper.h"

#include <polyclipping/clipper.hpp>

namespace {

// Every entry is dereferenced, so none may be null. Order and count are kept.
ClipperLib::Paths ClipperPathsOf(const KESPPolyClipper::Paths& in, float scale) {
    ClipperLib::Paths out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i]->ToClipperPath(scale, out[i]);
    return out;
}

// `scale` must be the one used on the way in, or the results change size.
KESPPolyClipper::Result ClipperResultOf(const ClipperLib::Paths& solution, float scale) {
    KESPPolyClipper::Result out;
    for (const ClipperLib::Path& p : solution) {
        JBStrongPtr<KESPPolyPath> path(new KESPPolyPath());
        path->FromClipperPath(scale, p);
        out.push_back(path);
    }
    return out;
}

}  // namespace

// The distance is scaled like the coordinates: 1 at scale 10 becomes 10 integer units.
KESPPolyClipper::Result KESPPolyClipper::Clean(const Paths& in, float distance) const {
    ClipperLib::Paths out;
    ClipperLib::CleanPolygons(ClipperPathsOf(in, mUnitScale), out, double(distance * mUnitScale));
    return ClipperResultOf(out, mUnitScale);
}

// Non-zero filling makes overlapping paths of the same direction within a set count as one area.
// The type is cast straight to the library's enum, so the CLIP_TYPE_ values must keep its order; a
// larger value leaves the result empty.
KESPPolyClipper::Result KESPPolyClipper::Boolean(const Paths& subject, const Paths& clip, uint32_t clipType) const {
    ClipperLib::Clipper c;
    c.AddPaths(ClipperPathsOf(subject, mUnitScale), ClipperLib::ptSubject, true);
    c.AddPaths(ClipperPathsOf(clip, mUnitScale), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    // Clip types beyond the four go to the library as they are; it answers
    // them as it answers an unknown type (no solution) rather than faulting.
    if (clipType <= CLIP_TYPE_XOR)
        c.Execute(ClipperLib::ClipType(clipType), solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return ClipperResultOf(solution, mUnitScale);
}

KESPPolyClipper::Result KESPPolyClipper::Offset(const Paths& in, float delta) const {
    // Mitres reaching beyond twice the delta are cut off square. The second value, the arc
    // tolerance, matters only for round joins.
    ClipperLib::ClipperOffset o(2.0, 0.25);
    o.AddPaths(ClipperPathsOf(in, mUnitScale), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    o.Execute(solution, double(delta * mUnitScale));
    return ClipperResultOf(solution, mUnitScale);
}

// All paths are filled together, so an area covered twice, even by two different paths, becomes
// empty.
KESPPolyClipper::Result KESPPolyClipper::Simplify(const Paths& in) const {
    ClipperLib::Paths out;
    ClipperLib::SimplifyPolygons(ClipperPathsOf(in, mUnitScale), out, ClipperLib::pftEvenOdd);
    return ClipperResultOf(out, mUnitScale);
}

/*
 * Measures a polyline and converts between positions and distances along it. Edits only mark the
 * segment table stale; GetLength, FindNearestPoint and FindPointOnPath each call UpdateSegments
 * before reading it, so a run of edits costs one rebuild.
 */
#include "rudo-steer/RUDOSteerPath.h"

#include <cfloat>
#include <cmath>

using RUDOPathVec = JBMetaVec3D<float>;

void RUDOSteerLinePath::ReservePoints(uint32_t count) {
    mPoints.resize(count, RUDOPathVec{0.0f, 0.0f, 0.0f});
    mSegments.resize(count);
    mSegmentsStale = true;
}

void RUDOSteerLinePath::SetPoint(uint32_t index, const RUDOPathVec& point) {
    if (index < mPoints.size()) mPoints[index] = point;
    mSegmentsStale = true;
}

void RUDOSteerLinePath::SetLoop(bool loop) {
    mLoop = loop;
    mSegmentsStale = true;
}

void RUDOSteerLinePath::UpdateSegments() {
    if (!mSegmentsStale) return;
    size_t n = mPoints.size();
    // Every entry is reset, so opening a loop also drops its closing segment: the last entry
    // returns to mStart -1.
    mSegments.assign(n, Segment{});
    float total = 0.0f;
    if (n >= 2) {
        for (size_t i = 0; i < n; ++i) {
            size_t next = i + 1 < n ? i + 1 : 0;
            if (next == 0 && !mLoop) break;  // the open path's empty last entry
            Segment& s = mSegments[i];
            s.mStart = static_cast<int32_t>(i);
            s.mEnd = static_cast<int32_t>(next);
            s.mLength = (mPoints[next] - mPoints[i]).Length();
            // A running sum: points (0,0), (100,0), (100,100) give 100 and 200, and closing the
            // loop adds about 141.4.
            s.mDistanceAtEnd = total + s.mLength;
            total = s.mDistanceAtEnd;
        }
    }
    mTotalLength = total;
    mSegmentsStale = false;
}

float RUDOSteerLinePath::GetLength() {
    UpdateSegments();
    return mTotalLength;
}

RUDOPathVec RUDOSteerLinePath::FindNearestPoint(const RUDOPathVec& q, float& distance) {
    UpdateSegments();
    distance = 0.0f;
    size_t n = mPoints.size();
    if (n < 2) return n ? mPoints[0] : RUDOPathVec{0.0f, 0.0f, 0.0f};
    // An open path's last entry holds index -1, which must not reach mPoints below.
    size_t candidates = mLoop ? n : n - 1;
    float best = FLT_MAX;
    RUDOPathVec kept = mPoints[0];
    for (size_t i = 0; i < candidates; ++i) {
        const Segment& s = mSegments[i];
        const RUDOPathVec& a = mPoints[s.mStart];
        const RUDOPathVec& b = mPoints[s.mEnd];
        RUDOPathVec d = b - a;
        float t = (q - a).Dot(d) / d.Dot(d);
        if (t < 0.0f) t = 0.0f;
        if (!(t <= 1.0f)) t = 1.0f;  // also the undefined t of a zero-length segment
        RUDOPathVec point = a + d * t;
        float d2 = (q - point).LengthSquared();
        // Strictly less, so an exact tie keeps the earlier segment: at a loop's first point the
        // distance is 0, not the whole length.
        if (d2 < best) {
            best = d2;
            kept = point;
            distance = s.mDistanceAtEnd - (point - b).Length();
        }
    }
    return kept;
}

RUDOPathVec RUDOSteerLinePath::FindPointOnPath(float s) {
    UpdateSegments();
    size_t n = mPoints.size();
    if (n < 2) return n ? mPoints[0] : RUDOPathVec{0.0f, 0.0f, 0.0f};
    float total = mTotalLength;
    if (!(total > 0.0f)) return mPoints[0];
    if (mLoop) {
        // fmod keeps the sign, hence the added total: on a loop of length 200, -30 becomes 170 and
        // 450 becomes 50.
        if (s < 0.0f)
            s = std::fmod(s, total) + total;
        else if (s > total)
            s = std::fmod(s, total);
    } else {
        s = s < 0.0f ? 0.0f : (s > total ? total : s);
    }
    const Segment* found = &mSegments[0];
    for (size_t i = 0; i < n; ++i) {
        if (mSegments[i].mDistanceAtEnd >= s) {
            found = &mSegments[i];
            break;
        }
    }
    if (found->mStart < 0) return mPoints[n - 1];  // the open path's empty entry (s = 0 on a zero-length start)
    const RUDOPathVec& a = mPoints[found->mStart];
    const RUDOPathVec& b = mPoints[found->mEnd];
    if (!(found->mLength > 0.0f)) return b;
    // Works back from the segment's end: for s = 150 on a segment of length 100 ending at 200, the
    // point lies halfway.
    return b + (a - b) * ((found->mDistanceAtEnd - s) / found->mLength);
}

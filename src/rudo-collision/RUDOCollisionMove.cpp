// The move solver: the constraint accumulator, the overlap resolver, and
// RUDOCollisionProp::CollisionMove with its debug lines.
//
// Sections: vector helpers; constraints; push-out; the move; debug lines.
#include "rudo-collision/RUDOCollisionMove.h"

#include <cmath>

#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-collision/RUDOCollisionShape.h"
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-render/RUDODebugLinesMgr.h"

// --- vector helpers -----------------------------------------------------------------------

namespace {

using CMVec = JBMetaVec2D<float>;

CMVec CMUnit(CMVec v) {
    v.Norm();
    return v;
}
CMVec CMRight(const CMVec& v) { return {v.y, -v.x}; }  // the outward normal of a CCW edge
// Points inwards for a counter-clockwise edge: direction (1, 0) gives (0, 1).
CMVec CMLeft(const CMVec& v) { return {-v.y, v.x}; }
CMVec CMNeg(const CMVec& v) { return {-v.x, -v.y}; }

// Both quads of a pair in world space; false unless both are quads.
bool CMWorldQuads(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b, const JBMetaAffine3D<float>& mtxA,
                  const JBMetaAffine3D<float>& mtxB, JBQuad& qa, JBQuad& qb) {
    if (a.mKind != RUDOCollisionPrim::QUAD || b.mKind != RUDOCollisionPrim::QUAD) return false;
    // Copies are transformed, so the stored primitives stay in local space. After a false answer
    // qa and qb hold nothing usable.
    qa = a.mQuad;
    qb = b.mQuad;
    qa.Transform(mtxA);
    qb.Transform(mtxB);
    return true;
}

// Half the thickness of the band round an edge's line; an end within 0.001 of the line counts as
// on it.
constexpr float kCMSlab = 0.001f;
// How near an edge's end, measured along the edge, a contact is treated as a corner contact.
constexpr float kCMCorner = 0.01f;
// Slack for dot products tested against zero, and the length below which a move counts as used up.
constexpr float kCMEpsilon = 1e-5f;
// Size of the stack arrays in AccumulateConstraints, which ignores a mover with more corners.
constexpr uint32_t kCMMaxCorners = 16;

}  // namespace

// --- constraints --------------------------------------------------------------------------

bool RUDOMoveConstraintAccumulator2D::Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b,
                                            const JBMetaAffine3D<float>& mtxA, const JBMetaAffine3D<float>& mtxB) {
    JBQuad qa, qb;
    if (!CMWorldQuads(a, b, mtxA, mtxB, qa, qb)) return false;
    AccumulateConstraints(qa.mV, 4, qb.mV, 4);
    // False whether or not constraints were added; the result is read through GetCount.
    return false;
}

// Reach is the distance from the contact to each end of the edge, measured along the tangent:
// point (5, 0) on an edge from (0, 0) to (8, 0) with tangent (1, 0) gives 5 back and 3 forward.
// When the array is full the constraint is dropped silently.
void RUDOMoveConstraintAccumulator2D::PushConstraint(const CMVec& point, const CMVec& tangent, const CMVec& normal,
                                                     const CMVec& e0, const CMVec& e1, uint32_t kind) {
    if (mCount >= mCapacity) return;
    RUDOMoveConstraint2D& c = mConstraints[mCount++];
    // Clears the corner fields too, since the array is reused on each pass of the move.
    c = RUDOMoveConstraint2D{};
    c.mKind = kind;
    c.mPoint = point;
    c.mTangent = tangent;
    c.mNormal = normal;
    // The absolute value hides the side, so callers must pass as e0 the end that limits travel
    // against the tangent.
    c.mReachBack = std::fabs((e0 - point).Dot(tangent));
    c.mReachForward = std::fabs((e1 - point).Dot(tangent));
}

void RUDOMoveConstraintAccumulator2D::PushCornerConstraint(const CMVec& point, const CMVec& tangent,
                                                           const CMVec& normal, const CMVec& e0, const CMVec& e1,
                                                           const CMVec& cornerEdgeNormal, const CMVec& cornerTangent) {
    // Tested here as well as in PushConstraint: with a full array nothing is appended, and the
    // lines below would overwrite the corner fields of the last stored constraint.
    if (mCount >= mCapacity) return;
    PushConstraint(point, tangent, normal, e0, e1, RUDOMoveConstraint2D::CORNER);
    RUDOMoveConstraint2D& c = mConstraints[mCount - 1];
    c.mCornerEdgeNormal = cornerEdgeNormal;
    c.mCornerTangent = cornerTangent;
}

// Compares each edge of A with each edge of B. A stored normal points the way A goes to get clear,
// so a move with a negative dot product presses in. Only edges that meet at the present position
// count; nothing is predicted along the move.
void RUDOMoveConstraintAccumulator2D::AccumulateConstraints(const CMVec* A, uint32_t n, const CMVec* B, uint32_t m) {
    if (n < 3 || m < 2 || n > kCMMaxCorners) return;
    CMVec D[kCMMaxCorners], N[kCMMaxCorners], C[kCMMaxCorners];
    // Wraps both ways round: -1 with n = 4 becomes (-1 + 4) % 4 = 3.
    auto at = [n](int64_t i) { return static_cast<uint32_t>(((i % n) + n) % n); };
    for (uint32_t i = 0; i < n; ++i) {
        D[i] = CMUnit(A[at(i + 1)] - A[i]);
        N[i] = CMRight(D[i]);
    }
    // The outward direction at corner i, midway between the normals of its two edges. It needs N
    // complete, hence a second loop.
    for (uint32_t i = 0; i < n; ++i) C[i] = CMUnit(N[at(int64_t(i) - 1)] + N[i]);

    for (uint32_t i = 0; i < n; ++i) {
        const CMVec P0 = A[i], P1 = A[at(i + 1)], Di = D[i], ni = N[i];
        // dE is the offset of the edge's line along its normal, t0 to t1 the edge's span along its
        // direction.
        const float dE = ni.Dot(P0), t0 = Di.Dot(P0), t1 = Di.Dot(P1);
        const float lo = dE - kCMSlab, hi = dE + kCMSlab;
        for (uint32_t j = 0; j < m; ++j) {
            const CMVec Q0 = B[j], Q1 = B[(j + 1) % m], e = Q1 - Q0;
            const float d0 = ni.Dot(Q0), d1 = ni.Dot(Q1);
            const float dmin = std::fmin(d0, d1), dmax = std::fmax(d0, d1);
            const CMVec Qfar = d1 < d0 ? Q0 : Q1;
            if (dmax < lo || dmin > hi) continue;
            const bool in0 = d0 >= lo && d0 <= hi, in1 = d1 >= lo && d1 <= hi;
            if (dmin < lo || dmax > hi) {
                // Crossing: B's edge reaches through A's edge line.
                const float u = -(d0 - dE) / e.Dot(ni);
                // u is the fraction of B's edge at which it meets A's line: dE = 0, d0 = -1 and d1
                // = 3 give 1 / 4. In this branch d0 and d1 differ, which keeps the divisor from
                // zero.
                const CMVec X = Q0 + e * u;
                const float s = Di.Dot(X);
                // A's line runs on past its edge; a meeting point beyond either end is no contact.
                if (!(t0 - kCMSlab <= s && s <= t1 + kCMSlab)) continue;
                const CMVec eN = CMUnit(e), nB = CMRight(eN);
                if (!in0 && !in1) {
                    PushConstraint(X, eN, nB, Q0, Q1, RUDOMoveConstraint2D::CROSSING);
                } else if (t0 + kCMCorner < s && s < t1 - kCMCorner) {
                    // An end of B's edge lies on A's edge, so A slides along its own edge. The
                    // tangent is reversed because moving A by -Di brings P1 towards the contact,
                    // which makes the distance to P1 the forward reach.
                    PushConstraint(X, CMNeg(Di), CMNeg(ni), P0, P1, RUDOMoveConstraint2D::LEAVING);
                } else if (dmin >= lo) {
                    // At a corner of A, B's edge leaving A's line outwards.
                    const bool nearP1 = s > t0 + kCMCorner;
                    // G is the direction of A's other edge at this corner and beyond is that
                    // edge's far end. T runs along it towards the corner, and W is the corner's
                    // tangent leaning the same way as T.
                    CMVec G, beyond, W, T;
                    if (nearP1) {
                        G = D[at(i + 1)];
                        beyond = A[at(i + 2)];
                        W = CMRight(C[at(i + 1)]);
                        T = CMNeg(G);
                    } else {
                        G = D[at(int64_t(i) - 1)];
                        beyond = A[at(int64_t(i) - 1)];
                        W = CMLeft(C[i]);
                        T = G;
                    }
                    // H is the inward normal of the other edge, so a negative f.Dot(H) means B's
                    // edge leaves the corner on the outer side of both of A's edges. A then slides
                    // along its other edge; in the remaining cases it slides along B's.
                    const CMVec H = CMLeft(G), f = Qfar - X;
                    if (!(f.Dot(ni) > -kCMEpsilon)) continue;
                    const float along = nearP1 ? f.Dot(CMNeg(G)) : f.Dot(G);
                    if (f.Dot(H) <= -kCMEpsilon) {
                        if (nB.Dot(ni) > -kCMEpsilon) PushCornerConstraint(X, T, H, X, beyond, T, W);
                    } else if (along < 0.0f) {
                        if (nB.Dot(ni) < kCMEpsilon) PushCornerConstraint(X, eN, nB, Q0, Q1, ni, W);
                    } else if (G.Dot(eN) <= 0.0f) {
                        PushCornerConstraint(X, eN, nB, Q0, Q1, ni, W);
                    }
                }
            } else if (e.Dot(Di) <= -kCMEpsilon) {
                // Parallel: both ends on A's edge line, the edges facing.
                const float s0 = Di.Dot(Q0), s1 = Di.Dot(Q1);
                const CMVec Qlo = s0 <= s1 ? Q0 : Q1, Qhi = s0 <= s1 ? Q1 : Q0;
                const float slo = std::fmin(s0, s1), shi = std::fmax(s0, s1);
                if (!(slo <= t1 + kCMSlab && shi >= t0 - kCMSlab)) continue;
                const CMVec T = CMNeg(Di), nn = CMNeg(ni);
                const CMVec tanAt0 = CMRight(C[i]), tanAt1 = CMLeft(C[at(i + 1)]);
                // The edges meet only near P0. With -Di as corner edge normal the constraint
                // counts for moves that way, while a move along Di parts the two.
                if (shi <= t0 + kCMCorner) {
                    PushCornerConstraint(Qhi, T, nn, P0, P1, CMNeg(Di), tanAt0);
                } else if (slo >= t1 - kCMCorner) {
                    PushCornerConstraint(Qlo, T, nn, P0, P1, Di, tanAt1);
                } else {
                    // On a longer shared stretch only ends that line up within 0.01 are stored
                    // here. Elsewhere neighbouring edges report the contact: a square from x = 0
                    // to 8 on a floor edge from (20, 0) to (-20, 0) gets a crossing at (8, 0) from
                    // its right side.
                    if (slo <= t0 && t0 <= slo + kCMCorner)
                        PushCornerConstraint(P0, T, nn, Qlo, Qhi, CMNeg(Di), tanAt0);
                    if (t1 <= shi && shi <= t1 + kCMCorner) PushCornerConstraint(P1, T, nn, Qlo, Qhi, Di, tanAt1);
                }
            }
        }
    }
}

// --- push-out -----------------------------------------------------------------------------

bool RUDOOverlapResolver::Visit(const RUDOCollisionPrim& a, const RUDOCollisionPrim& b,
                                const JBMetaAffine3D<float>& mtxA, const JBMetaAffine3D<float>& mtxB) {
    JBQuad qa, qb;
    if (!CMWorldQuads(a, b, mtxA, mtxB, qa, qb)) return false;
    ResolvePolygons(qa.mV, 4, qb.mV, 4);
    return false;
}

// Needs at least one corner, as p[0] seeds both ends of the span.
void RUDOOverlapResolver::ProjectPolygon(const CMVec& axis, const CMVec* p, uint32_t n, float& lo, float& hi) {
    lo = hi = axis.Dot(p[0]);
    for (uint32_t i = 1; i < n; ++i) {
        float d = axis.Dot(p[i]);
        lo = std::fmin(lo, d);
        hi = std::fmax(hi, d);
    }
}

// Tries only p's edge axes, so true is no proof of overlap until ResolvePolygons has asked again
// with the roles swapped. Axis times depth is the shift that takes p clear of q on that axis.
bool RUDOOverlapResolver::FindSeparation(const CMVec* p, uint32_t n, const CMVec* q, uint32_t m, CMVec& axis,
                                         float& depth) {
    bool first = true;
    for (uint32_t i = 0; i < n; ++i) {
        const CMVec edge = p[(i + 1) % n] - p[i];
        const CMVec ax = CMUnit(CMLeft(edge));
        float minP, maxP, minQ, maxQ;
        ProjectPolygon(ax, p, n, minP, maxP);
        ProjectPolygon(ax, q, m, minQ, maxQ);
        if (maxQ <= minP || maxP <= minQ) return false;  // touching counts as apart
        // The shorter way out, signed: p over 0 to 10 and q over 8 to 20 give -2 or 20, so p goes
        // back by 2.
        const float d = std::fabs(minQ - maxP) <= std::fabs(maxQ - minP) ? minQ - maxP : maxQ - minP;
        if (first || std::fabs(d) < std::fabs(depth)) {
            axis = ax;
            depth = d;
            first = false;
        }
    }
    return !first;
}

void RUDOOverlapResolver::ResolvePolygons(const CMVec* a, uint32_t n, const CMVec* b, uint32_t m) {
    CMVec axisA{0, 0}, axisB{0, 0};
    float da = 0, db = 0;
    if (!FindSeparation(a, n, b, m, axisA, da) || !FindSeparation(b, m, a, n, axisB, db)) return;
    // The second search yields a shift for b, so it is negated to move a instead. Equal depths go
    // to b's axis.
    if (std::fabs(da) < std::fabs(db)) AddPush(axisA.x * da, axisA.y * da, 0.0f);
    else AddPush(-axisB.x * db, -axisB.y * db, 0.0f);
}

void RUDOOverlapResolver::AddPush(float x, float y, float z) {
    mSum.x += x;
    mSum.y += y;
    mSum.z += z;
    mCount += 1.0f;
}

// The mean, not the sum: two floor pieces that each push up by 2 give 2, where the sum would lift
// the mover by 4.
JBMetaVec3D<float> RUDOOverlapResolver::GetResult() const {
    if (mCount > 0.0f) return {mSum.x / mCount, mSum.y / mCount, mSum.z / mCount};
    return {0, 0, 0};
}

// --- the move -----------------------------------------------------------------------------

void RUDOCollisionProp::CollisionMove(float x, float y, float z, uint32_t mode, uint32_t steps) {
    // Moves in the xy plane in at most the given number of steps: gather contacts, choose one
    // surface, go along it or freely, repeat with the distance left. The push-out at the end runs
    // even for a zero move or zero steps. Without a world nothing is gathered, so nothing hinders
    // the move.
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    const bool debug = lines && lines->IsVisible() && lines->SelectStyleSet(GetTypeID());
    RUDOMoveConstraint2D constraints[128];
    RUDOMoveConstraintAccumulator2D acc(constraints, 128);

    const CMVec move{x, y};
    const float len = std::sqrt(x * x + y * y);
    const CMVec dir = len != 0.0f ? CMVec{x / len, y / len} : CMVec{0, 0};
    float remaining = len;
    if (len > kCMEpsilon && steps != 0) {
        for (uint32_t iteration = 1;; ++iteration) {
            JBBox box = GetWorldBounds().mBox;
            box.Inflate(remaining * 1.5f);
            // Contacts hold only for the position they were gathered at, so each pass starts
            // afresh.
            acc.Clear();
            GatherOverlaps(acc, box);

            int32_t leave = -1, press = -1;
            // Dot products of unit vectors stay near 1 at most, so 2 lets the first candidate win.
            float leaveW = 2.0f, pressW = 2.0f;
            for (uint32_t k = 0; k < acc.GetCount(); ++k) {
                const RUDOMoveConstraint2D& c = constraints[k];
                // A corner is skipped when the move goes against either of its two directions.
                if (c.mKind == RUDOMoveConstraint2D::CORNER &&
                    !(dir.Dot(c.mCornerTangent) > -kCMEpsilon && dir.Dot(c.mCornerEdgeNormal) > -kCMEpsilon))
                    continue;
                // Above zero the move leaves the surface, and the one left at the flattest angle
                // is kept. Otherwise it presses in or runs along, and the most head-on one is
                // kept.
                const float w = dir.Dot(c.mNormal);
                if (w > kCMEpsilon) {
                    if (mode != SURFACE_MOVE_DETACH && w < leaveW) {
                        leave = static_cast<int32_t>(k);
                        leaveW = w;
                    }
                } else if (w < pressW) {
                    press = static_cast<int32_t>(k);
                    pressW = w;
                }
            }

            int32_t slide = -1;
            if (press >= 0) {
                // Within about a quarter of a degree of head-on, the projection below would leave
                // hardly any direction to slide in.
                if (pressW <= -0.99999f) break;  // straight into a surface
                slide = press;
            } else if (leave >= 0) {
                // Leaving at a slant still follows the surface. Straight off, SLIDE lets go and
                // moves freely while LOCK stays put; DETACH records no leaving surface and so
                // never gets here.
                if (leaveW < 0.99999f) slide = leave;
                else if (mode != SURFACE_MOVE_SLIDE) break;
            } else if (mode == SURFACE_MOVE_LOCK && acc.GetCount() > 0) {
                // There are contacts but the move suits none of them, so a locked mover stays.
                break;
            }

            CMVec direction = dir;
            float distance = remaining;
            if (slide >= 0) {
                const RUDOMoveConstraint2D& c = constraints[slide];
                // The whole requested move goes along the surface, not the remainder.
                const CMVec q = move - c.mNormal * c.mNormal.Dot(move);
                // Only the direction comes from the projection, not the length: move (3, -4) on
                // normal (0, 1) gives (1, 0), and with enough reach the mover travels 5, not 3.
                direction = CMUnit(q);
                const float reach = direction.Dot(c.mTangent) <= 0.0f ? c.mReachBack : c.mReachForward;
                // Stopping at the end of the reach lets the next pass choose a surface from there.
                distance = reach <= remaining ? reach : remaining;
            }
            mLoc.x += direction.x * distance;
            mLoc.y += direction.y * distance;
            // Calls the base directly, which skips MakeActive in the prop's own Update. The next
            // gather reads the matrix and world bounds, so both are refreshed in every pass.
            RUDOTransform::Update();
            UpdateWorldBounds();
            remaining -= distance;
            // A pass that covers no distance still uses up a step, so a zero reach can't loop
            // forever.
            if (remaining < kCMEpsilon || iteration == steps) break;
        }
    }
    // Shows the contacts of the last pass. If the loop was skipped the count is zero and the unset
    // array isn't read.
    if (debug && mWorld) RUDOCollisionDrawConstraints(*mWorld, constraints, acc.GetCount());

    // A free step goes its full length, even into an obstacle it wasn't touching before; the
    // overlap that results is pushed out here.
    RUDOOverlapResolver resolver;
    GatherOverlaps(resolver, GetWorldBounds().mBox);
    const JBMetaVec3D<float> push = resolver.GetResult();
    mLoc.x += push.x;
    mLoc.y += push.y;
    mLoc.z += push.z;
    ScheduleUpdate();

    if (debug && mWorld && lines->Bind(DEBUG_DRAW_COLLISION_MOVE_RETICLE, *mWorld) && (x * x + y * y + z * z) != 0.0f) {
        // Only the box's size is used, as the centre comes from mLoc, which already holds the
        // push. A 16 x 32 box gives a radius of 4.
        const JBBox& b = GetWorldBounds().mBox;
        const float r = 0.25f * std::fmin(std::fabs(b.mMax.x - b.mMin.x), std::fabs(b.mMax.y - b.mMin.y));
        const float full = std::sqrt(x * x + y * y + z * z);
        mWorld->DrawCircleOutline(mLoc.x, mLoc.y, r, 32);
        mWorld->DrawLine(mLoc.x, mLoc.y, mLoc.x + r * x / full, mLoc.y + r * y / full);
    }
}

// --- debug lines --------------------------------------------------------------------------

void RUDOCollisionDrawConstraints(RUDOAbstractDrawShape& shape, const RUDOMoveConstraint2D* constraints,
                                  uint32_t count) {
    using P = RUDOCollisionProp;
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(P::GetTypeID())) return;
    shape.SetPenWidth(1.0f);
    for (uint32_t k = 0; k < count; ++k) {
        const RUDOMoveConstraint2D& c = constraints[k];
        const float px = c.mPoint.x, py = c.mPoint.y;
        if (lines->Bind(P::DEBUG_DRAW_COLLISION_CONTACT_NORMAL, shape))
            shape.DrawLine(px, py, px + c.mNormal.x * 32.0f, py + c.mNormal.y * 32.0f);
        uint32_t style;
        switch (c.mKind) {
            case RUDOMoveConstraint2D::LEAVING: style = P::DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING; break;
            case RUDOMoveConstraint2D::CROSSING: style = P::DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING; break;
            case RUDOMoveConstraint2D::PARALLEL: style = P::DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL; break;
            case RUDOMoveConstraint2D::CORNER:
                if (lines->Bind(P::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL, shape))
                    shape.DrawLine(px, py, px + c.mCornerEdgeNormal.x * 32.0f, py + c.mCornerEdgeNormal.y * 32.0f);
                if (lines->Bind(P::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT, shape))
                    shape.DrawLine(px, py, px + c.mCornerTangent.x * 48.0f, py + c.mCornerTangent.y * 48.0f);
                style = P::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER;
                break;
            // An unknown kind gets no marker, so style is never read unset.
            default: continue;
        }
        if (lines->Bind(style, shape)) shape.DrawRectFill(px - 4.0f, py + 4.0f, px + 4.0f, py - 4.0f);
    }
}

/*
 * Keeps a node's world matrix and, once asked for, its inverse. An update has the subclass write
 * the local matrix, combines it in place with a matrix read through a parent link, then refreshes
 * the inverse if one is kept. Attribute reads answer from that same stored matrix, which is how a
 * child obtains its parent's, so the parent has to be updated first. In the array, m[0..2],
 * m[3..5] and m[6..8] are the x, y and z axes and m[9..11] is the location.
 */
#include "rudo-sim/RUDOTransformBase.h"

#include <cmath>

RUDOTransformBase::RUDOTransformBase() {
    JB_RTTI_INIT(RUDONode);
    mLocalToWorldMtx.Ident();
}

const JBMetaAffine3D<float>& RUDOTransformBase::MakeWorldToLocalMtx() const {
    mWorldToLocalMtx = std::make_unique<JBMetaAffine3D<float>>();
    JBMetaAffine3D<float>::Inverse(*mWorldToLocalMtx, mLocalToWorldMtx);
    return *mWorldToLocalMtx;
}

// Leaves the node unchanged: without a kept inverse, each call computes it afresh into `out`.
void RUDOTransformBase::CopyWorldToLocalMtx(JBMetaAffine3D<float>& out) const {
    if (mWorldToLocalMtx) out = *mWorldToLocalMtx;
    else JBMetaAffine3D<float>::Inverse(out, mLocalToWorldMtx);
}

void RUDOTransformBase::UpdateWorldToLocalMtx() {
    if (mWorldToLocalMtx) JBMetaAffine3D<float>::Inverse(*mWorldToLocalMtx, mLocalToWorldMtx);
}

// An inverse that already exists is overwritten in place, so references handed out by
// GetWorldToLocalMtx stay valid and see the new values.
void RUDOTransformBase::SetWorldToLocalMtx(const JBMetaAffine3D<float>& inverse) {
    if (!mWorldToLocalMtx) mWorldToLocalMtx = std::make_unique<JBMetaAffine3D<float>>();
    *mWorldToLocalMtx = inverse;
}

uint32_t RUDOTransformBase::Attr(uint32_t index) {
    return RUDOAttribute::Pack(JBLuaTypeID<RUDOTransformBase>::Get(), index);
}

JBMetaVec3D<float> RUDOTransformBase::GetWorldLoc() const {
    return {mLocalToWorldMtx.m[9], mLocalToWorldMtx.m[10], mLocalToWorldMtx.m[11]};
}

// Unlike Update, this does not test whether the link is readable, and a whole-transform link whose
// source is no transform falls through to the location link.
RUDOTransformBase* RUDOTransformBase::GetParent() {
    if (RUDONode* node = GetLinkedNode(AttrInheritTransform())) {
        if (RUDOTransformBase* parent = AsType<RUDOTransformBase>(node)) return parent;
    }
    if (RUDONode* node = GetLinkedNode(AttrInheritLoc())) {
        if (RUDOTransformBase* parent = AsType<RUDOTransformBase>(node)) return parent;
    }
    return nullptr;
}

void RUDOTransformBase::SetParent(RUDONode* parent) {
    SetAttrLink(AttrInheritTransform(), parent, AttrTransformTrait());
}

namespace {

float AxisLength(const float* m) { return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]); }

}  // namespace

bool RUDOTransformBase::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, JBLuaTypeID<RUDOTransformBase>::Get()))
        return RUDONode::ApplyAttrOp(attrID, attr, op);
    const float* m = mLocalToWorldMtx.m;
    // World attributes are derived from the matrix: reads answer, writes
    // are taken and change nothing.
    auto readOnly = [&](float value) {
        RUDOAttribute::ApplyFloat(attr, value, op == RUDOAttribute::GET ? op : RUDOAttribute::CHECK,
                                  RUDOAttribute::ATTR_READ);
        return true;
    };
    switch (RUDOAttribute::GetIndex(attrID)) {
        case ATTR_WORLD_X_LOC: return readOnly(m[9]);
        case ATTR_WORLD_Y_LOC: return readOnly(m[10]);
        case ATTR_WORLD_Z_LOC: return readOnly(m[11]);
        case ATTR_WORLD_Z_ROT: return readOnly(ToDegrees(std::atan2(m[0], m[1])));
        case ATTR_WORLD_X_SCL: return readOnly(AxisLength(m));
        case ATTR_WORLD_Y_SCL: return readOnly(AxisLength(m + 3));
        case ATTR_WORLD_Z_SCL: return readOnly(AxisLength(m + 6));
        case TRANSFORM_TRAIT:
            if (op == RUDOAttribute::GET) attr.SetAffine3D(mLocalToWorldMtx);
            attr.mFlags = RUDOAttribute::ATTR_READ;
            return true;
        default: return false;
    }
}

void RUDOTransformBase::Update() {
    BuildLocalToWorldMtx(mLocalToWorldMtx);

    // The parent: the first readable INHERIT_TRANSFORM link, else the first
    // readable INHERIT_LOC link, found in one walk over the inputs.
    const uint32_t whole = AttrInheritTransform(), locOnly = AttrInheritLoc();
    RUDONodeLink* found = nullptr;
    bool foundWhole = false;
    for (RUDONodeLink* link = mInputs; link; link = link->mNextInput) {
        if (!(link->mSourceAttrID & RUDOAttribute::ATTR_READ)) continue;
        if (RUDOAttribute::IsSameAttr(link->mDestAttrID, whole)) {
            found = link;
            foundWhole = true;
            break;
        }
        // Remembered, but the walk goes on, because a whole-transform link further down the list
        // still wins.
        if (!found && RUDOAttribute::IsSameAttr(link->mDestAttrID, locOnly)) found = link;
    }
    if (found) {
        RUDOAttribute attr;
        attr.Clear();
        found->mSourceNode->ApplyAttrOp(found->mSourceAttrID, attr, RUDOAttribute::GET);
        JBMetaAffine3D<float> identity;
        identity.Ident();
        JBMetaAffine3D<float> parent = attr.GetAffine3D(identity);
        // The local matrix applies first, then the parent's. Under a parent scaled by 2 at x = 10,
        // a child at x = 3 lands at 3 * 2 + 10 = 16 with either link, but the location-only link
        // leaves the child's axes unscaled.
        if (foundWhole) JBMetaAffine3D<float>::Multiply(mLocalToWorldMtx, mLocalToWorldMtx, parent);
        else parent.TransformPoint(mLocalToWorldMtx.m[9], mLocalToWorldMtx.m[10], mLocalToWorldMtx.m[11]);
    }

    // Comes last because the inverse has to match the matrix with the parent already applied.
    UpdateWorldToLocalMtx();
}

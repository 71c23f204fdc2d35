// The node that owns a world matrix: every positioned scene object derives
// from it. A subclass builds the local matrix; the update combines it with
// a parent taken through a link (the parent's whole matrix through
// INHERIT_TRANSFORM, or only its effect on the location through
// INHERIT_LOC). The inverse is made at its first read and from then on kept
// beside the matrix by each update: most nodes (sprites moved every step)
// never have theirs read, and then pay neither its 48 bytes nor its
// computation each update.
//
//     child->SetAttrLink(RUDOTransformBase::AttrInheritTransform(), parent,
//                        RUDOTransformBase::AttrTransformTrait());
//     child->ProcessUpdate();                 // parent first, then the child
//     child->GetLocalToWorldMtx().Transform(p);
//
// The world location, rotation, scale and the whole matrix are read-only
// attributes that other nodes can link to. The class has no script class of
// its own: scripts see its constants and methods through its subclasses.
#pragma once

#include <cstdint>
#include <memory>

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDONode.h"

class RUDOTransformBase : public virtual RUDONode {
public:
    RUDO_LUA_FACE_BASE(RUDOTransformBase)

    enum : uint32_t {
        ATTR_WORLD_X_LOC = 0,
        ATTR_WORLD_Y_LOC = 1,
        ATTR_WORLD_Z_LOC = 2,
        ATTR_WORLD_Z_ROT = 3,
        ATTR_WORLD_X_SCL = 4,
        ATTR_WORLD_Y_SCL = 5,
        ATTR_WORLD_Z_SCL = 6,
        TRANSFORM_TRAIT = 7,
        INHERIT_LOC = 9,
        INHERIT_TRANSFORM = 10,
    };

    RUDOTransformBase();

    // Attribute ids of this class's attributes (index in the low bits).
    static uint32_t Attr(uint32_t index);
    static uint32_t AttrTransformTrait() { return Attr(TRANSFORM_TRAIT); }
    static uint32_t AttrInheritTransform() { return Attr(INHERIT_TRANSFORM); }
    static uint32_t AttrInheritLoc() { return Attr(INHERIT_LOC); }

    // --- virtual operations, in slot order -------------------------------------------------
    // Writes the node's local matrix.
    virtual void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) = 0;

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

    // --- world matrices (neither updates the node) ----------------------------------------
    const JBMetaAffine3D<float>& GetLocalToWorldMtx() const { return mLocalToWorldMtx; }
    // The inverse; the first read makes it (from the matrix of now). Read
    // on the node's own thread, or where a read of the matrix could be:
    // once made it is only written by the node's update.
    const JBMetaAffine3D<float>& GetWorldToLocalMtx() const {
        return mWorldToLocalMtx ? *mWorldToLocalMtx : MakeWorldToLocalMtx();
    }
    // The inverse into `out` without making it (the kept one when made).
    void CopyWorldToLocalMtx(JBMetaAffine3D<float>& out) const;
    // Whether the inverse is kept (its first read came).
    bool KeepsWorldToLocalMtx() const { return mWorldToLocalMtx != nullptr; }
    // After a subclass wrote mLocalToWorldMtx outside Update: the inverse
    // follows, when it is kept.
    void UpdateWorldToLocalMtx();
    // An inverse known exactly by other means (made and kept from now on,
    // until the next update computes it again).
    void SetWorldToLocalMtx(const JBMetaAffine3D<float>& inverse);
    JBMetaVec3D<float> GetWorldLoc() const;
    // The source of the INHERIT_TRANSFORM link, else of the INHERIT_LOC
    // link, when that is a transform; otherwise null.
    RUDOTransformBase* GetParent();
    // Links the whole matrix to `parent`'s; a parent that is no transform
    // (or none) removes the link.
    void SetParent(RUDONode* parent);

    // Radians to degrees as scripts read them: in double, rounded back to float.
    static float ToDegrees(float radians) { return static_cast<float>(radians * 57.29577951308232); }

    // --- fields ---------------------------------------------------------------------------
    JBMetaAffine3D<float> mLocalToWorldMtx;

private:
    const JBMetaAffine3D<float>& MakeWorldToLocalMtx() const;
    mutable std::unique_ptr<JBMetaAffine3D<float>> mWorldToLocalMtx;
};

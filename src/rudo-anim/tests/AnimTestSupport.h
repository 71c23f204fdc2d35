// A context with a node manager, curve builders, and a target node with
// attributes of every kind an animation writes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "jb-core/JBContext.h"
#include "jb-math/JBInterpolate.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"

// F and G floats, V a vector, Q a quaternion, M an affine (SET and GET only).
class AnimTestNode : public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(AnimTestNode)
    enum : uint32_t { ATTR_F, ATTR_G, ATTR_V, ATTR_Q, ATTR_M };

    // The vector, quaternion and affine have no initialisers below, so they get their zero and
    // identity values here; tests rely on these as starting points for relative links.
    AnimTestNode() {
        JB_RTTI_INIT(RUDONode);
        v.Init(0, 0, 0);
        q.Ident();
        m.Ident();
    }
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    // Returns true for the five indexes above and false for another index under this class's type,
    // such as Attr(9); the link tests use that to offer an attribute the target lacks. Ids owned
    // by another class go on to RUDONode.
    bool ApplyAttrOp(uint32_t id, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOAttribute::IsOwnedBy(id, GetTypeID())) {
            const uint32_t rw = RUDOAttribute::ATTR_READ_WRITE;
            switch (RUDOAttribute::GetIndex(id)) {
                case ATTR_F: f = RUDOAttribute::ApplyFloat(attr, f, op, rw); return true;
                case ATTR_G: g = RUDOAttribute::ApplyFloat(attr, g, op, rw); return true;
                case ATTR_V: v = RUDOAttribute::ApplyVec3D(attr, v, op, rw); return true;
                case ATTR_Q: q = RUDOAttribute::ApplyQuaternion(attr, q, op, rw); return true;
                case ATTR_M:
                    // The affine is handled by hand: SET replaces m, GET reports it, and another
                    // operation leaves m alone but still returns true.
                    attr.mFlags = rw;
                    if (op == RUDOAttribute::SET) m = attr.GetAffine3D(m);
                    if (op == RUDOAttribute::GET) attr.SetAffine3D(m);
                    return true;
            }
            return false;
        }
        return RUDONode::ApplyAttrOp(id, attr, op);
    }
    // Counts calls, so a test can tell a node that is merely scheduled from one the manager has
    // updated.
    void Update() override { ++updates; }

    float f = 0, g = 0;
    JBMetaVec3D<float> v;
    JBQuaternion q;
    JBMetaAffine3D<float> m;
    int updates = 0;
};

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        mgr = RUDONodeMgr::Affirm();
    }
    void TearDown() override { JBContextMgr::Delete(context); }

public:
    // Key, Fill and K are public because AnimLuaTest, which has a different base class, uses them
    // too.
    struct Key {
        float time, value;
        uint32_t mode;
        float weight;
    };
    // Keys given as (time, value, mode = LINEAR, weight = 1).
    template <class C = RUDOAnimCurve>
    static void Fill(C& curve, std::initializer_list<Key> keys) {
        curve.ReserveKeys(static_cast<uint32_t>(keys.size()));
        uint32_t i = 0;
        for (const Key& k : keys) {
            curve.SetKey(i, k.time, k.mode, k.weight);
            curve.SetSample(i, k.value);
            ++i;
        }
    }
    // Supplies the default mode and weight, so a key list can be written as {K(0, 0), K(2, 10)}.
    static Key K(float time, float value, uint32_t mode = JBInterpolate::LINEAR, float weight = 1.0f) {
        return Key{time, value, mode, weight};
    }

protected:
    JBContext* context = nullptr;
    RUDONodeMgr* mgr = nullptr;
};

// A reference-counted object made for one test and released at its end.
template <class T>
struct Owned {
    // Holds one reference for the lifetime of the scope. Other holders may keep the object alive
    // after the destructor releases it.
    Owned() : p(new T) { p->Retain(); }
    ~Owned() { p->Release(); }
    // A copy would release the same reference a second time.
    Owned(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T* p;
};

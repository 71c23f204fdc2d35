// A context with a node manager, and a small node class with attributes of
// every routine's kind, for the simulation tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"

// Attributes: X and Y floats (read-write), RO a read-only float, I an
// integer, Q a quaternion, V a 3-vector, WO a write-only float.
class SimTestNode : public RUDONode {
public:
    // These values are the index part of the packed ids, and ApplyAttrOp switches on them.
    enum : uint32_t { ATTR_X, ATTR_Y, ATTR_RO, ATTR_I, ATTR_Q, ATTR_V, ATTR_WO };

    explicit SimTestNode(std::string nodeName = "") : name(std::move(nodeName)) {
        JB_RTTI_INIT(RUDONode);
        q.Ident();
        v.Init(0, 0, 0);
    }

    // The type id goes into the class part, so index 0 here is a different attribute from index 0
    // of another class.
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    // The apply routines return the field's new value, which for GET and CHECK is the old one, so
    // the result can be stored back whatever the operation. The operand receives the value on GET
    // and the access flags on every operation.
    bool ApplyAttrOp(uint32_t id, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOAttribute::IsOwnedBy(id, GetTypeID())) {
            switch (RUDOAttribute::GetIndex(id)) {
                case ATTR_X: x = RUDOAttribute::ApplyFloat(attr, x, op, RUDOAttribute::ATTR_READ_WRITE); return true;
                case ATTR_Y: y = RUDOAttribute::ApplyFloat(attr, y, op, RUDOAttribute::ATTR_READ_WRITE); return true;
                case ATTR_RO:
                    // Any operation except GET is turned into CHECK and the result is dropped, so
                    // a SET of 5 leaves ro at 7, while the caller still finds ATTR_READ in the
                    // operand's flags.
                    RUDOAttribute::ApplyFloat(attr, ro, op == RUDOAttribute::GET ? op : RUDOAttribute::CHECK,
                                              RUDOAttribute::ATTR_READ);
                    return true;
                case ATTR_I: i = RUDOAttribute::ApplyInt(attr, i, op, RUDOAttribute::ATTR_READ_WRITE); return true;
                case ATTR_Q:
                    q = RUDOAttribute::ApplyQuaternion(attr, q, op, RUDOAttribute::ATTR_READ_WRITE);
                    return true;
                case ATTR_V: v = RUDOAttribute::ApplyVec3D(attr, v, op, RUDOAttribute::ATTR_READ_WRITE); return true;
                case ATTR_WO:
                    // The mirror of ATTR_RO: GET becomes CHECK, so the operand is not filled with
                    // the field's value, while SET and ADD still reach wo.
                    wo = RUDOAttribute::ApplyFloat(attr, wo, op == RUDOAttribute::GET ? RUDOAttribute::CHECK : op,
                                                   RUDOAttribute::ATTR_WRITE);
                    return true;
            }
        }
        // Reached by ids of other classes and by indexes past ATTR_WO, which the switch lets
        // through.
        return RUDONode::ApplyAttrOp(id, attr, op);
    }

    void Update() override {
        ++updates;
        // Logged before the callback runs, so names pushed by updates that onUpdate triggers come
        // after this node's own.
        if (log) log->push_back(name);
        if (onUpdate) onUpdate(this);
    }

    std::string name;
    float x = 0, y = 0, ro = 7, wo = 0;
    int32_t i = 0;
    JBQuaternion q;
    JBMetaVec3D<float> v;
    int updates = 0;
    // Null unless Make sets it; a node constructed directly counts its updates but logs no name.
    std::vector<std::string>* log = nullptr;
    std::function<void(SimTestNode*)> onUpdate;
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        mgr = RUDONodeMgr::Affirm();
        group = mgr->GetUpdateGroup();
    }
    void TearDown() override {
        // The nodes go while their context still exists. mgr and group are not released, as the
        // fixture took no reference to them.
        for (SimTestNode* n : owned) n->Release();
        owned.clear();
        JBContextMgr::Delete(context);
    }

    // The extra reference keeps the pointer usable after the code under test has dropped its own,
    // so tests may inspect a node that has left its group. TearDown gives it back.
    SimTestNode* Make(const std::string& name = "") {
        SimTestNode* n = new SimTestNode(name);
        n->log = &order;
        n->Retain();  // the test's own reference
        owned.push_back(n);
        return n;
    }
    // The names of the listed nodes from the head, checking the back links.
    std::vector<std::string> Listed(RUDONodeGroup* g) {
        std::vector<std::string> names;
        RUDONode* prev = nullptr;
        for (RUDONode* n = g->mHead; n; n = n->mNext) {
            EXPECT_EQ(n->mPrev, prev);
            // Expects the group to hold SimTestNodes only.
            names.push_back(static_cast<SimTestNode*>(AsType<SimTestNode>(n))->name);
            prev = n;
            // Stops a cyclic list from hanging the test. With three nodes from Make, the walk
            // breaks off at the fifth name.
            if (names.size() > owned.size() + 1) {
                ADD_FAILURE() << "list loops";
                break;
            }
        }
        // For an empty list prev is still null, so this also checks that an empty head goes with
        // an empty tail.
        EXPECT_EQ(g->mTail, prev);
        return names;
    }

    JBContext* context = nullptr;
    RUDONodeMgr* mgr = nullptr;
    RUDONodeGroup* group = nullptr;
    std::vector<SimTestNode*> owned;
    // Shared by the nodes from Make, so it shows their update order relative to each other.
    std::vector<std::string> order;
};

using Names = std::vector<std::string>;

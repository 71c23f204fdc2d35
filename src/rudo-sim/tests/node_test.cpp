// Nodes, links, scheduling order and the update groups.
#include <vector>

#include "SimTestSupport.h"

namespace {

const uint32_t X = SimTestNode::ATTR_X;
// X is the bare index; A() packs an index into the full id that links and ApplyAttrOp take.
uint32_t A(uint32_t index) { return SimTestNode::Attr(index); }

// Writes the value and nothing more: a link on X stays and the node is not scheduled, so a test
// that wants the value passed on calls ScheduleUpdate itself.
void SetX(SimTestNode* n, float v) {
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(v);
    n->ApplyAttrOp(A(X), attr, RUDOAttribute::SET);
}

}  // namespace

// ---------------------------------------------------------------------------
// Order keys

struct KeyCase {
    const char* what;
    std::vector<uint32_t> keys;  // keys of the listed nodes, head first
    int insertAfter;             // index of the anchor; -1 puts the node at the head
    uint32_t expectNew;
    std::vector<uint32_t> expectKeys;  // the old nodes' keys afterwards
};

TEST_F(SimTest, OrderKeysByTable) {
    // In these rows a node put after the tail gets the tail's key plus 8, and one put between two
    // nodes the anchor's key plus 4. Followers whose keys are not larger than the one before them
    // move to that key plus 4, until one is large enough: after the 8 in 8, 9, 40 the new node
    // gets 12, 9 becomes 16 and 40 stays. Equal keys are allowed, as the new head's 8 before an
    // old 8 shows. Keys have 32 bits, so 0xFFFFFFFC + 8 wraps to 4.
    const KeyCase cases[] = {
        {"tail of one", {8}, 0, 16, {8}},
        {"between 8 and 16", {8, 16}, 0, 12, {8, 16}},
        {"between 8 and 9 renumbers followers", {8, 9, 10, 12, 16}, 0, 12, {8, 16, 20, 24, 28}},
        {"renumbering stops at a key already large enough", {8, 9, 40}, 0, 12, {8, 16, 40}},
        {"equal keys", {8, 8, 8}, 0, 12, {8, 16, 20}},
        {"head of a list starting at 8", {8, 16}, -1, 8, {8, 16}},
        {"head of an empty list", {}, -1, 8, {}},
        {"keys wrap modulo 2^32 at the tail", {0xFFFFFFFCu}, 0, 4, {0xFFFFFFFCu}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        RUDONodeGroup g;
        std::vector<SimTestNode*> nodes;
        for (uint32_t key : c.keys) {
            SimTestNode* n = Make();
            n->mNodeGroup = &g;
            g.Append(n);
            // Append hands out a key of its own, so the table's key has to be written after it.
            n->mOrderKey = key;
            nodes.push_back(n);
        }
        SimTestNode* added = Make();
        added->mNodeGroup = &g;
        if (c.insertAfter < 0) {
            if (nodes.empty()) g.Append(added);
            else g.InsertBefore(nodes[0], added);
        } else {
            g.InsertAfter(nodes[c.insertAfter], added);
        }
        EXPECT_EQ(added->mOrderKey, c.expectNew);
        std::vector<uint32_t> keys;
        for (SimTestNode* n : nodes) keys.push_back(n->mOrderKey);
        EXPECT_EQ(keys, c.expectKeys);
        g.Reset();
    }
}

TEST_F(SimTest, ScheduledNodesWithoutLinksGetKeys8Then16) {
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    a->ScheduleUpdate();
    b->ScheduleUpdate();
    EXPECT_EQ(a->mOrderKey, 8u);
    EXPECT_EQ(b->mOrderKey, 16u);
    SimTestNode* c = Make("c");
    group->InsertBefore(b, c);
    EXPECT_EQ(c->mOrderKey, 12u);
    EXPECT_EQ(Listed(group), (Names{"a", "c", "b"}));
}

// ---------------------------------------------------------------------------
// Scheduling and dependency order

TEST_F(SimTest, IdleSourceOfSameGroupIsListedActiveBeforeItsDependent) {
    SimTestNode* src = Make("src");
    SimTestNode* dst = Make("dst");
    RUDONodeGroup other;
    SimTestNode* far = Make("far");
    far->mNodeGroup = &other;
    dst->SetAttrLink(A(X), src, A(X));
    dst->SetAttrLink(A(SimTestNode::ATTR_Y), far, A(X));
    // SetAttrLink schedules its destination, so the list is emptied here to let the case start
    // from idle nodes.
    group->Reset();
    dst->ScheduleUpdate();
    EXPECT_EQ(Listed(group), (Names{"src", "dst"}));
    EXPECT_EQ(src->mState, RUDONode::STATE_ACTIVE);
    EXPECT_EQ(dst->mState, RUDONode::STATE_SCHEDULED);
    EXPECT_EQ(far->mState, RUDONode::STATE_IDLE);
    EXPECT_TRUE(Listed(&other).empty());
    group->Update();
    EXPECT_EQ(order, (Names{"dst"})) << "an ACTIVE source is listed for order only";
}

TEST_F(SimTest, ChainUpdatesInDependencyOrderInOnePassAndResets) {
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    SimTestNode* c = Make("c");
    // Links made back to front; scheduling the head lists everything after it.
    c->SetAttrLink(A(X), b, A(X));
    b->SetAttrLink(A(X), a, A(X));
    // Linking has already scheduled the destinations. This pass uses those updates up, and
    // clearing the log leaves only the pass under test in it.
    group->Update();
    order.clear();
    SetX(a, 5);
    a->ScheduleUpdate();
    EXPECT_EQ(Listed(group), (Names{"a", "b", "c"}));
    group->Update();
    EXPECT_EQ(order, (Names{"a", "b", "c"}));
    // A pull reads the source at the moment the dependent runs, so the 5 crosses both links in one
    // pass only because b runs before c.
    EXPECT_EQ(c->x, 5.0f);
    for (SimTestNode* n : {a, b, c}) {
        // A finished pass takes the nodes off the list and sets their keys back to 0, so the next
        // scheduling numbers them afresh.
        EXPECT_EQ(n->mState, RUDONode::STATE_IDLE);
        EXPECT_EQ(n->mOrderKey, 0u);
    }
    EXPECT_EQ(group->mHead, nullptr);
    EXPECT_FALSE(group->mDirty);
}

TEST_F(SimTest, DependentListedBeforeItsSourceMovesBehindIt) {
    SimTestNode* d = Make("d");
    SimTestNode* s = Make("s");
    d->ScheduleUpdate();
    s->ScheduleUpdate();
    // At this point d has key 8 and s has 16, so d would run first and pull an old value. Making
    // the link therefore has to reorder nodes that are already listed.
    d->SetAttrLink(A(X), s, A(X));
    EXPECT_EQ(Listed(group), (Names{"s", "d"}));
    EXPECT_GT(d->mOrderKey, s->mOrderKey);
}

TEST_F(SimTest, PullRunsScheduledSourcesOfAnotherGroupFirst) {
    RUDONodeGroup other;
    SimTestNode* s1 = Make("s1");
    SimTestNode* s2 = Make("s2");
    s1->mNodeGroup = s2->mNodeGroup = &other;
    SimTestNode* d = Make("d");
    d->SetAttrLink(A(X), s1, A(X));
    d->SetAttrLink(A(SimTestNode::ATTR_Y), s2, A(X));
    group->Update();
    order.clear();
    SetX(s1, 3);
    SetX(s2, 4);
    s1->ScheduleUpdate();  // listed in their own group; d scheduled here
    s2->ScheduleUpdate();
    EXPECT_EQ(d->mState, RUDONode::STATE_SCHEDULED);
    // Only this group is updated. s1 and s2 wait in the other one, so they run because d's pull
    // runs a scheduled source before reading it.
    group->Update();
    EXPECT_EQ(order, (Names{"s2", "s1", "d"})) << "pulled in input-list order (newest link first)";
    // The count of d includes the sources run by its pull: s2, s1 and d itself make 3.
    EXPECT_EQ(d->mUpdateCount, 3u);
    EXPECT_EQ(s1->mUpdateCount, 1u);
    EXPECT_EQ(d->x, 3.0f);
    EXPECT_EQ(d->y, 4.0f);
    // The pull ran s1 and s2 outside a pass of their own group, so its list is emptied here before
    // the group leaves scope.
    other.Reset();
}

TEST_F(SimTest, BothWayLinksRunOnceEachAndEnd) {
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    // The two links form a loop, so following them from either node leads back to it. Scheduling
    // and pulling must both stop at a node already reached.
    a->SetAttrLink(A(X), b, A(X));
    b->SetAttrLink(A(X), a, A(X));
    group->Update();
    order.clear();
    SetX(a, 2);
    a->ScheduleUpdate();
    group->Update();
    EXPECT_EQ(a->updates, 2);  // once while linking, once now
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(group->mHead, nullptr);
}

TEST_F(SimTest, ReaimingALinkPullsTheNewSource) {
    SimTestNode* s1 = Make("s1");
    SimTestNode* s2 = Make("s2");
    SimTestNode* d = Make("d");
    SetX(s1, 1);
    SetX(s2, 2);
    // A link is found by its destination attribute, so the second call changes this one and adds
    // none: s1 loses its output, and x becomes 2 and not 1.
    d->SetAttrLink(A(X), s1, A(X));
    d->SetAttrLink(A(X), s2, A(X));
    EXPECT_EQ(s1->mOutputs, nullptr);
    ASSERT_NE(d->mInputs, nullptr);
    EXPECT_EQ(d->mInputs->mNextInput, nullptr) << "one link, re-aimed";
    group->Update();
    EXPECT_EQ(d->x, 2.0f);
}

TEST_F(SimTest, StoredLinkIdsCarryEachSidesFlags) {
    SimTestNode* s = Make();
    SimTestNode* d = Make();
    d->SetAttrLink(A(X), s, A(X));
    RUDONodeLink* link = d->FindInputLink(A(X));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->mSourceAttrID, A(X) | 0xC0000000u);
    EXPECT_EQ(link->mDestAttrID, A(X) | 0xC0000000u);
    EXPECT_TRUE(link->mPull);
    EXPECT_EQ(d->FindInputLink(A(X) | 0x40000000u), link) << "flag bits do not change the attribute";

    // Read-only destination: stored without flags, never pulls; write-only source: no pull.
    d->SetAttrLink(A(SimTestNode::ATTR_RO), s, A(X));
    EXPECT_FALSE(d->FindInputLink(A(SimTestNode::ATTR_RO))->mPull);
    d->SetAttrLink(A(SimTestNode::ATTR_Y), s, A(SimTestNode::ATTR_WO));
    EXPECT_FALSE(d->FindInputLink(A(SimTestNode::ATTR_Y))->mPull);
    // A source that does not answer clears the destination's link.
    d->SetAttrLink(A(X), s, RUDOAttribute::Pack(SimTestNode::GetTypeID() + 1, 0));
    EXPECT_EQ(d->FindInputLink(A(X)), nullptr);

    RUDOAttribute value;
    value.Clear();
    SetX(s, 9);
    EXPECT_FALSE(d->GetLinkedValue(A(X), value));
    d->SetAttrLink(A(SimTestNode::ATTR_I), s, A(X));
    EXPECT_TRUE(d->GetLinkedValue(A(SimTestNode::ATTR_I), value));
    // No update runs between making the link and this read, so the 9 comes straight from the
    // source, still readable as a float although the destination is the integer attribute.
    EXPECT_EQ(value.GetFloat(0), 9.0f);
    EXPECT_EQ(d->GetLinkedNode(A(SimTestNode::ATTR_I)), s);
}

TEST_F(SimTest, SetOverALinkIsPulledBackUnlessTheLinkIsCleared) {
    SimTestNode* s = Make();
    SimTestNode* d = Make();
    SetX(s, 1);
    d->SetAttrLink(A(X), s, A(X));
    group->Update();
    // Without clearing (the unsafe setter): the next update pulls over the value.
    SetX(d, 50);
    d->ScheduleUpdate();
    group->Update();
    EXPECT_EQ(d->x, 1.0f);
    // Clearing first (the checked setter): the value stays.
    d->ClearAttrLink(A(X));
    SetX(d, 50);
    d->ScheduleUpdate();
    group->Update();
    EXPECT_EQ(d->x, 50.0f);
    EXPECT_EQ(s->mOutputs, nullptr);
}

TEST_F(SimTest, RemovalLeavesTheOtherLinksInReverseOrder) {
    SimTestNode* d = Make();
    SimTestNode* s[4] = {Make("s0"), Make("s1"), Make("s2"), Make("s3")};
    for (SimTestNode* n : s) d->SetNodeLink(n);
    d->SetNodeLink(s[0]);  // a second plain link from the same source is not made
    std::vector<RUDONode*> before;
    for (RUDONodeLink* l = d->mInputs; l; l = l->mNextInput) before.push_back(l->mSourceNode);
    EXPECT_EQ(before, (std::vector<RUDONode*>{s[3], s[2], s[1], s[0]}));
    d->ClearNodeLink(s[2]);
    std::vector<RUDONode*> after;
    for (RUDONodeLink* l = d->mInputs; l; l = l->mNextInput) after.push_back(l->mSourceNode);
    // Without s2 the old order s3 s2 s1 s0 would read s3 s1 s0; the removal also turns it round.
    // Sources are pulled in list order, so clearing one link can change the order in which the
    // others run.
    EXPECT_EQ(after, (std::vector<RUDONode*>{s[0], s[1], s[3]}));
    EXPECT_EQ(d->GetLinkedNode(RUDOAttribute::NULL_ATTR), s[0]);
}

TEST_F(SimTest, ClearAllLinksKeepsDependentsValuesAndDoesNotScheduleThem) {
    SimTestNode* s = Make();
    SimTestNode* d1 = Make();
    SimTestNode* d2 = Make();
    SetX(s, 4);
    d1->SetAttrLink(A(X), s, A(X));
    d2->SetAttrLink(A(X), s, A(X));
    d2->SetNodeLink(s);
    // This link sits in both the input and the output list of s, so emptying one list also changes
    // the other.
    s->SetAttrLink(A(SimTestNode::ATTR_Y), s, A(X));  // to itself
    group->Update();
    s->ClearAllLinks(false);
    EXPECT_EQ(s->mInputs, nullptr);
    EXPECT_EQ(s->mOutputs, nullptr);
    EXPECT_EQ(d1->mInputs, nullptr);
    EXPECT_EQ(d2->mInputs, nullptr);
    EXPECT_EQ(d1->mState, RUDONode::STATE_IDLE);
    EXPECT_EQ(d1->x, 4.0f);
}

TEST_F(SimTest, DestroyedSourceRemovesItsLinks) {
    SimTestNode* d = Make();
    SimTestNode* s = new SimTestNode;
    SetX(s, 6);
    d->SetAttrLink(A(X), s, A(X));
    group->Update();
    // s is listed when it is deleted, so its links and its list entry both have to go. An entry
    // left behind would be a dangling pointer in the group's next pass.
    s->ScheduleUpdate();
    delete s;
    EXPECT_EQ(d->mInputs, nullptr);
    // A node without a name is listed as "", so Names{""} stands for a list of one node and not
    // for an empty one.
    EXPECT_EQ(Listed(group), (Names{""})) << "only d stays listed";
    group->Update();
    EXPECT_EQ(d->x, 6.0f);
}

TEST_F(SimTest, FlushAndForceUpdate) {
    SimTestNode* n = Make();
    n->ProcessUpdate();
    EXPECT_EQ(n->updates, 0) << "not scheduled: nothing";
    // ForceUpdate runs a node that is not scheduled and leaves it ACTIVE; the pass that follows
    // does not run it again.
    n->ForceUpdate();
    EXPECT_EQ(n->updates, 1);
    EXPECT_EQ(n->mState, RUDONode::STATE_ACTIVE);
    group->Update();
    EXPECT_EQ(n->updates, 1);

    RUDONodeGroup* render = mgr->GetRenderGroup();
    n->SetNodeGroup(render);
    render->SetDeferring(true);
    n->ForceUpdate();
    EXPECT_EQ(n->updates, 1) << "a deferring group only queues";
    EXPECT_EQ(n->mDeferPending, 1u);
    mgr->SyncRenderGroup();
    EXPECT_EQ(n->updates, 2);
    EXPECT_TRUE(n->IsInRenderGroup());
}

// ---------------------------------------------------------------------------
// Groups

TEST_F(SimTest, DeferredNodeIsQueuedOnceAndFlushedOnce) {
    RUDONodeGroup* render = mgr->GetRenderGroup();
    SimTestNode* n = Make("n");
    n->SetNodeGroup(render);
    EXPECT_EQ(n->GetRetainCount(render), 1u) << "the node holds the group it was given";
    render->SetDeferring(true);
    // Taken before queueing: the three calls below make one queue entry and add one reference,
    // which the flush gives back. The node stays IDLE meanwhile because queueing does not list it.
    uint32_t count = n->GetRefCount();
    for (int i = 0; i < 3; ++i) n->ScheduleUpdate();
    EXPECT_EQ(render->mPending.Count(), 1u);
    EXPECT_EQ(n->mState, RUDONode::STATE_IDLE);
    EXPECT_EQ(n->GetRefCount(), count + 1);
    render->SetDeferring(false);
    render->FlushDeferred();
    EXPECT_EQ(n->updates, 1);
    EXPECT_EQ(n->mDeferPending, 0u);
    EXPECT_EQ(n->GetRefCount(), count);
    EXPECT_EQ(render->mPending.Count(), 0u);
}

TEST_F(SimTest, IterationLimitKeepsTheListForTheNextCall) {
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    b->SetNodeLink(a);
    group->Update();
    int rounds = 0;
    // The plain link puts a ahead of b, so the pass has already gone by a when this callback
    // schedules it. Running a takes another round over the list.
    b->onUpdate = [&](SimTestNode*) {
        if (rounds++ == 0) a->ScheduleUpdate();  // an ACTIVE node earlier in the list
    };
    order.clear();
    b->ScheduleUpdate();
    // One round runs b and stops with a still SCHEDULED. The list and the states are kept, so the
    // next call picks a up from there.
    group->mMaxIterations = 1;
    group->Update();
    EXPECT_EQ(order, (Names{"b"}));
    EXPECT_EQ(a->mState, RUDONode::STATE_SCHEDULED);
    EXPECT_EQ(Listed(group), (Names{"a", "b"}));
    group->Update();
    EXPECT_EQ(order, (Names{"b", "a"})) << "b was updating when a was scheduled: not scheduled again";
    EXPECT_EQ(group->mHead, nullptr);

    group->mMaxIterations = 0;
    a->ScheduleUpdate();
    group->Update();
    group->Update();
    EXPECT_EQ(order.size(), 2u) << "a limit of 0 updates nothing";
    EXPECT_EQ(Listed(group), (Names{"a", "b"}));
    group->Reset();
    EXPECT_EQ(a->mState, RUDONode::STATE_IDLE);
    EXPECT_EQ(group->mHead, nullptr);
}

TEST_F(SimTest, ListedNodeQueuedAgainAfterTheLimitIsNotListedTwice) {
    RUDONodeGroup* render = mgr->GetRenderGroup();
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    a->SetNodeGroup(render);
    b->SetNodeGroup(render);
    b->SetNodeLink(a);
    render->mMaxIterations = 1;
    mgr->SyncRenderGroup();
    int rounds = 0;
    b->onUpdate = [&](SimTestNode*) {
        if (rounds++ == 0) a->ScheduleUpdate();
    };
    order.clear();
    b->ScheduleUpdate();     // queued
    mgr->SyncRenderGroup();  // b runs, schedules a: the limit leaves the list
    EXPECT_EQ(Listed(render), (Names{"a", "b"}));
    a->ScheduleUpdate();  // queued while listed
    b->ScheduleUpdate();
    EXPECT_EQ(a->mState, RUDONode::STATE_SCHEDULED);
    // Both nodes are now in the list and in the queue. The sync must not insert them a second
    // time: a and b each run once here, after the b of the first sync.
    mgr->SyncRenderGroup();
    EXPECT_EQ(Listed(render), Names{});
    EXPECT_EQ(order, (Names{"b", "a", "b"}));
}

TEST_F(SimTest, NodeWithoutGroupCanBeScheduledAndForced) {
    SimTestNode* n = Make();
    n->SetNodeGroup(nullptr);
    // Without a group there is no list to join, yet the node still becomes SCHEDULED, which is
    // what lets ProcessUpdate run it.
    n->ScheduleUpdate();
    EXPECT_EQ(group->mHead, nullptr);
    n->ProcessUpdate();
    EXPECT_EQ(n->updates, 1);
    n->ForceUpdate();
    EXPECT_EQ(n->updates, 2);
}

TEST_F(SimTest, MovingAListedNodeToAnotherGroupTakesItOutOfTheOldList) {
    RUDONodeGroup* mine = new RUDONodeGroup;
    mine->Retain();
    SimTestNode* a = Make("a");
    SimTestNode* b = Make("b");
    a->ScheduleUpdate();
    b->ScheduleUpdate();
    b->SetNodeGroup(mine);
    EXPECT_EQ(Listed(group), (Names{"a"}));
    EXPECT_EQ(Listed(mine), (Names{"b"}));
    mine->Update();
    EXPECT_EQ(b->updates, 1);
    // The group lives while a node uses it.
    EXPECT_EQ(mine->GetRefCount(), 2u);
    b->SetNodeGroup(group);
    EXPECT_EQ(mine->GetRefCount(), 1u);
    mine->Release();
}

// ---------------------------------------------------------------------------
// Long chains: no recursion along links

TEST_F(SimTest, TenThousandLongChainSchedulesAndUpdatesWithoutDeepRecursion) {
    const int n = 10000;
    std::vector<SimTestNode*> chain;
    for (int i = 0; i < n; ++i) {
        chain.push_back(Make());
        chain.back()->log = nullptr;
    }
    // 10000 nodes make 9999 links, so a walk that called itself once per link would go that deep
    // on the stack.
    for (int i = 1; i < n; ++i) chain[i]->SetAttrLink(A(X), chain[i - 1], A(X));
    group->Update();

    // From the head: the walk over the dependents.
    SetX(chain[0], 1);
    chain[0]->ScheduleUpdate();
    group->Update();
    EXPECT_EQ(chain[n - 1]->x, 1.0f);

    // From the tail: every source activated ahead of it.
    SetX(chain[0], 2);
    chain[n - 1]->ScheduleUpdate();
    EXPECT_EQ(chain[0]->mState, RUDONode::STATE_ACTIVE);
    EXPECT_EQ(group->mHead, chain[0]);
    // An ACTIVE source is not run, so without this call the 2 would stay in the first node.
    // Scheduling it also has to turn its dependents SCHEDULED, although they are listed already.
    chain[0]->ScheduleUpdate();
    group->Update();
    EXPECT_EQ(chain[n - 1]->x, 2.0f);

    // Scheduled sources in a group nobody updates: the pull walks the whole chain.
    RUDONodeGroup* idle = new RUDONodeGroup;
    idle->Retain();
    for (SimTestNode* node : chain) node->SetNodeGroup(idle);
    SetX(chain[0], 3);
    for (int i = n - 1; i >= 0; --i) chain[i]->ScheduleUpdate();
    // Only the tail is processed and its group gets no update, so the pull has to reach back to
    // the first node and run the chain from there. The count of 10000 is 9999 sources plus the
    // tail.
    chain[n - 1]->ProcessUpdate();
    EXPECT_EQ(chain[n - 1]->x, 3.0f);
    EXPECT_EQ(chain[n - 1]->mUpdateCount, static_cast<uint32_t>(n));
    for (SimTestNode* node : chain) node->SetNodeGroup(group);
    idle->Release();
}

// ---------------------------------------------------------------------------
// Updates that change the list or the links they run on

// A node's own update moves it, resets its group or runs the group's update
// again: the pass goes on with the nodes after it (which a reset unlists, and
// a nested update runs once), and the node is left IDLE, so that scheduling
// it again lists and updates it in its (new) group.
TEST_F(SimTest, UpdateThatMovesOrResetsItsOwnNodeKeepsThePassAndTheNodeAlive) {
    struct Case {
        const char* what;
        std::function<void(SimTestNode*, RUDONodeGroup*, RUDONodeGroup*)> edit;
        bool movesToOther;
        int laterUpdates;  // of the node after the editing one, this call
    };
    const Case cases[] = {
        {"moved to another group", [](SimTestNode* n, RUDONodeGroup*, RUDONodeGroup* o) { n->SetNodeGroup(o); }, true,
         1},
        {"group reset", [](SimTestNode*, RUDONodeGroup* g, RUDONodeGroup*) { g->Reset(); }, false, 0},
        {"group updated again", [](SimTestNode*, RUDONodeGroup* g, RUDONodeGroup*) { g->Update(); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RUDONodeGroup* other = new RUDONodeGroup;
        other->Retain();
        SimTestNode* a = Make("a");
        SimTestNode* b = Make("b");
        SimTestNode* d = Make("d");
        bool once = true;
        b->onUpdate = [&](SimTestNode* n) {
            // The edit belongs to the first run only; b runs again further down, and the edit must
            // not be repeated there.
            if (!once) return;
            once = false;
            c.edit(n, group, other);
        };
        a->ScheduleUpdate();
        b->ScheduleUpdate();
        d->ScheduleUpdate();
        group->Update();
        EXPECT_EQ(a->updates, 1);
        EXPECT_EQ(b->updates, 1);
        EXPECT_EQ(d->updates, c.laterUpdates) << "the pass went on after the edited node";
        EXPECT_EQ(b->mState, RUDONode::STATE_IDLE);
        EXPECT_EQ(d->mState, RUDONode::STATE_IDLE);
        EXPECT_EQ(Listed(group), Names{});

        // Scheduled again, the node is listed and updated in its group.
        RUDONodeGroup* home = c.movesToOther ? other : group;
        b->ScheduleUpdate();
        EXPECT_EQ(Listed(home), (Names{"b"}));
        home->Update();
        EXPECT_EQ(b->updates, 2) << "not frozen";
        EXPECT_EQ(b->mState, RUDONode::STATE_IDLE);
        // The callback refers to locals of this iteration, so b must not run after it ends. b is
        // IDLE here and returns to the shared group before the test gives up its reference to the
        // other one.
        b->SetNodeGroup(group);
        other->Release();
    }
}

// A source's update deletes the link its dependent's pull is waiting on, or
// every link of the dependent: the pull goes on with the links left.
TEST_F(SimTest, LinksDeletedDuringThePullWalkAreNotFollowed) {
    struct Case {
        const char* what;
        std::function<void(SimTestNode* dest, SimTestNode* parent)> edit;
        float expectY;  // pulled from the second source unless its link went too
    };
    const Case cases[] = {
        {"the link being pulled", [](SimTestNode* dest, SimTestNode*) { dest->ClearAttrLink(A(X)); }, 5},
        {"the source's every link", [](SimTestNode*, SimTestNode* parent) { parent->ClearAllLinks(false); }, 5},
        {"the dependent's every link", [](SimTestNode* dest, SimTestNode*) { dest->ClearAllLinks(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimTestNode* parent = Make("parent");
        SimTestNode* second = Make("second");
        SimTestNode* dest = Make("dest");
        dest->SetAttrLink(A(SimTestNode::ATTR_Y), second, A(X));
        dest->SetAttrLink(A(X), parent, A(X));  // newest first: pulled first
        group->Update();
        SetX(second, 5);
        // The second source is scheduled too, so the pull still has an update to run after the
        // parent's, provided the edit leaves that link in place.
        second->ScheduleUpdate();
        SetX(parent, 3);
        bool once = true;
        parent->onUpdate = [&](SimTestNode*) {
            if (once) c.edit(dest, parent);
            once = false;
        };
        parent->ScheduleUpdate();
        // With y at 0, a 5 afterwards can only have come through the link to the second source.
        dest->y = 0;
        int parentUpdates = parent->updates, destUpdates = dest->updates;
        // Runs dest directly, so its sources run through the pull and not through their place in
        // the list. Scheduling the parent has already made dest SCHEDULED; otherwise this call
        // would do nothing.
        dest->ProcessUpdate();
        EXPECT_EQ(parent->updates, parentUpdates + 1);
        EXPECT_EQ(dest->updates, destUpdates + 1);
        EXPECT_EQ(dest->y, c.expectY);
        // A node run outside a pass ends ACTIVE and stays listed; the group's next pass takes it
        // off.
        EXPECT_EQ(dest->mState, RUDONode::STATE_ACTIVE);
        group->Update();
        EXPECT_EQ(Listed(group), Names{});
        // Unlinks what the edit left, so the next case starts without ties to these nodes and
        // nothing leads back to a callback whose locals are gone.
        dest->ClearAllLinks(false);
        second->ClearAllLinks(false);
    }
}

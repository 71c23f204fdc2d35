// Reference tables and the strong, weak and owned references.
#include "RudoLuaTestFixture.h"
#include "RudoTestThing.h"

// Checks how Lua values are stored under numeric ids, read back and given up. The runtime hands
// out the ids: strong ones count up from 1, weak ones carry the top bit, and an id given back goes
// on a free stack for reuse. The strong, weak and owned reference objects are then tested on top
// of that. A typical test pushes a value, makes a reference from stack index -1 and pops the
// value, so that from then on only the reference can keep it alive; a forced collection shows
// whether it does.
TEST_F(RudoLuaTest, IdsComeInBlocksOf1024LastGivenBackFirst) {
    RUDOLuaRefTable& strong = runtime->GetStrongTable();
    RUDOLuaState state(L);
    lua_pushboolean(L, 1);
    EXPECT_EQ(runtime->MakeRef(state, -1, false), 1) << "the first strong id";
    EXPECT_EQ((uint32_t)runtime->MakeRef(state, -1, true), 0x80000001u) << "the first weak id";
    // The same boolean is stored again under a new id each time, as equal values do not share one.
    // Ids 2 to 1024 use up the first block.
    for (int i = 2; i <= 1024; ++i) ASSERT_EQ(runtime->MakeRef(state, -1, false), i);
    EXPECT_EQ(strong.GetIssuedCount(), 1024u);
    runtime->ClearRef(7);
    EXPECT_EQ(runtime->MakeRef(state, -1, false), 7) << "an id given back is the next one handed out";
    // With 7 taken again the first block is full, so this call issues a second one: 2048 issued,
    // 1025 in use, 1023 free.
    EXPECT_EQ(runtime->MakeRef(state, -1, false), 1025);
    EXPECT_EQ(strong.GetIssuedCount(), 2048u);
    EXPECT_EQ(strong.GetFreeCount(), 1023u);
    lua_pop(L, 1);
}

TEST_F(RudoLuaTest, GivingBackAnUnusedIdDoesNothing) {
    RUDOLuaRefTable& strong = runtime->GetStrongTable();
    RUDOLuaState state(L);
    lua_pushstring(L, "v");
    int a = runtime->MakeRef(state, -1, false);
    int b = runtime->MakeRef(state, -1, false);
    lua_pop(L, 1);
    uint32_t freeBefore = strong.GetFreeCount();
    runtime->ClearRef(a);
    runtime->ClearRef(a);                 // already given back
    runtime->ClearRef(0);                 // never issued
    runtime->ClearRef(5000);              // beyond every issued id
    // The top bit sends this id to the weak side, so the strong free count must not move.
    runtime->ClearRef((int)0x80000005u);  // a weak id never issued
    EXPECT_EQ(strong.GetFreeCount(), freeBefore + 1) << "the free stack holds each id once";
    // So two new references never share an id.
    lua_pushstring(L, "w");
    // The id of a lies on top of the free stack, so c gets it. Had the double ClearRef stacked it
    // twice, d would get it too, and c and d would share one slot.
    int c = runtime->MakeRef(state, -1, false);
    int d = runtime->MakeRef(state, -1, false);
    lua_pop(L, 1);
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    ASSERT_TRUE(runtime->PushRef(state, b));
    EXPECT_STREQ(lua_tostring(L, -1), "v") << "b is untouched";
    lua_pop(L, 1);
}

TEST_F(RudoLuaTest, ScriptClearRefOfUnusedIdsIsHarmless) {
    RegisterCoreClasses();
    // If the repeated clearRef put id on the free stack twice, the two getRef calls would receive
    // the same number and the second table would replace the first.
    ASSERT_EQ(Run("local t = {}\n"
                  "local id = RUDOLuaRuntime.getRef(t)\n"
                  "RUDOLuaRuntime:clearRef(id)\n"
                  "RUDOLuaRuntime:clearRef(id)\n"
                  "RUDOLuaRuntime:clearRef()\n"
                  "RUDOLuaRuntime:clearRef(-5)\n"
                  "local a, b = RUDOLuaRuntime.getRef({1}), RUDOLuaRuntime.getRef({2})\n"
                  "assert(a ~= b, 'duplicate ids')\n"
                  "assert(RUDOLuaRuntime:deref(a)[1] == 1 and RUDOLuaRuntime:deref(b)[1] == 2)\n"),
              0);
}

TEST_F(RudoLuaTest, StrongAndWeakReferences) {
    RUDOLuaState state(L);
    RUDOLuaStrongRef strong;
    RUDOLuaWeakRef weak;
    Eval("return {}");
    EXPECT_TRUE(strong.SetRef(state, -1));
    EXPECT_TRUE(weak.SetRef(state, -1));
    EXPECT_TRUE(weak.IsWeak());
    EXPECT_FALSE(strong.IsWeak());
    // From here the strong reference alone keeps the table alive.
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_TRUE(weak.PushRef(state)) << "still held by the strong reference";
    lua_pop(L, 1);
    strong.Clear();
    EXPECT_TRUE(strong.IsEmpty());
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The top is noted first because a failed weak push still leaves a nil, which the caller has
    // to pop.
    int top = lua_gettop(L);
    EXPECT_FALSE(weak.PushRef(state)) << "collected";
    EXPECT_EQ(lua_gettop(L), top + 1) << "exactly one value pushed";
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_TRUE(weak.IsEmpty()) << "a weak reference that reads nil empties itself";

    lua_pushnil(L);
    EXPECT_FALSE(strong.SetRef(state, -1)) << "nil gives no id";
    lua_pop(L, 1);
    // Index 50 lies above the stack top. The reference was cleared earlier and has gained nothing
    // since, so the push below yields nil.
    EXPECT_FALSE(strong.SetRef(state, 50)) << "an absent index gives no id";
    EXPECT_FALSE(strong.PushRef(state));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(RudoLuaTest, TakeMovesOwnership) {
    RUDOLuaState state(L);
    RUDOLuaRefTable& table = runtime->GetStrongTable();
    // Held by pointer so that each reference can be destroyed at a chosen moment, the former owner
    // first.
    auto a = std::make_unique<RUDOLuaStrongRef>();
    auto b = std::make_unique<RUDOLuaStrongRef>();
    lua_pushstring(L, "kept");
    b->SetRef(state, -1);
    lua_pop(L, 1);
    int id = b->GetId();
    // Only the duty to give the id back moves to a. The number stays in b too, so b can read the
    // value only as long as a keeps it stored.
    a->Take(*b);
    EXPECT_TRUE(a->Owns());
    EXPECT_FALSE(b->Owns());
    EXPECT_EQ(b->GetId(), id) << "b still reads the value";
    b.reset();
    EXPECT_TRUE(table.IsInUse((uint32_t)id)) << "destroying b leaves the value stored";
    ASSERT_TRUE(a->PushRef(state));
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_pop(L, 1);
    a.reset();
    EXPECT_FALSE(table.IsInUse((uint32_t)id)) << "destroying a gives the id back";
}

TEST_F(RudoLuaTest, ReferencesClearQuietlyAfterClose) {
    RUDOLuaState state(L);
    RUDOLuaStrongRef strong;
    Eval("return {}");
    strong.SetRef(state, -1);
    lua_pop(L, 1);
    // The reference outlives the runtime here, so Clear has to empty it with no active runtime to
    // give the id back to.
    runtime->Close();
    EXPECT_EQ(RUDOLuaRuntime::GetActive(), nullptr);
    strong.Clear();
    EXPECT_TRUE(strong.IsEmpty());
    EXPECT_FALSE(strong.Owns());
}

TEST_F(RudoLuaTest, OwnedReferenceLivesWithItsOwnersUserdata) {
    RUDOLuaState state(L);
    RUDORegisterLuaClass<RudoTestThing>();
    RudoTestThing* owner = new RudoTestThing;
    // Without this native hold the object could go together with its userdata, and the IsBound
    // check below would read a deleted object.
    owner->Retain();  // kept natively across collections
    RUDOLuaOwnedRef owned;
    Eval("return { 'payload' }");
    owned.SetRef(owner, state, -1);
    lua_pop(L, 1);
    EXPECT_FALSE(owned.IsEmpty());
    lua_gc(L, LUA_GCCOLLECT, 0);
    ASSERT_TRUE(owned.PushRef(state)) << "held by the owner's ref table while its userdata lives";
    // The table from PushRef and its first element are now both on the stack, hence the pop of
    // two.
    lua_rawgeti(L, -1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "payload");
    lua_pop(L, 2);

    // The owner's userdata goes (nothing in Lua keeps it once the holds are dropped).
    runtime->DropUserDataHolds();
    // Lua runs a userdata's finalizer in one cycle and frees its memory only in a later one, so
    // two full collections are made.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    ASSERT_FALSE(owner->IsBound());
    int top = lua_gettop(L);
    // This differs from a weak reference, whose failed push leaves a nil: here a caller must pop
    // only after a true result.
    EXPECT_FALSE(owned.PushRef(state));
    EXPECT_EQ(lua_gettop(L), top) << "an unbound owner pushes nothing";
    EXPECT_TRUE(owned.IsEmpty());
    owner->Release();
}

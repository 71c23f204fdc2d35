// The engine userdata's tag: foreign blocks of the engine's block size are
// refused however their bytes were come by, light userdata never read.
#include <cstring>

#include "RudoLuaTestFixture.h"
#include "RudoTestThing.h"

// A genuine engine userdata stays at index 1 as the model. Each case puts one value on top of it,
// asks both lookups for an object, and pops it again, so the model is there for the final check.
TEST_F(RudoLuaTest, UserdataTagRefusesLookalikeBlocks) {
    RUDOLuaState state(L);
    RUDORegisterLuaClass<RudoTestThing>();
    lua_settop(L, 0);
    auto* thing = new RudoTestThing;
    state.Push(static_cast<RUDOLuaObject*>(thing));
    ASSERT_EQ(state.GetUserDataObject(1), static_cast<RUDOLuaObject*>(thing));
    // Size and address come from the genuine block, so the lookalikes match it exactly in length
    // and content.
    const size_t size = lua_objlen(L, 1);
    const void* engineBlock = lua_touserdata(L, 1);

    struct Case {
        const char* what;
        void (*make)(lua_State* L, const void* engineBlock, size_t size);
    };
    // The byte copy holds everything the genuine block holds, the object pointer included, so
    // neither size nor content can be enough to accept a block. The light userdata even points at
    // the genuine block and must still be refused for its type.
    const Case cases[] = {
        {"zeroed block of the same size",
         [](lua_State* L, const void*, size_t size) { std::memset(lua_newuserdata(L, size), 0, size); }},
        {"byte copy of an engine block",
         [](lua_State* L, const void* from, size_t size) { std::memcpy(lua_newuserdata(L, size), from, size); }},
        {"copy one word longer",
         [](lua_State* L, const void* from, size_t size) {
             // lua_newuserdata does not clear its memory, so the block is zeroed first and the
             // extra word has a known value.
             void* block = lua_newuserdata(L, size + sizeof(void*));
             std::memset(block, 0, size + sizeof(void*));
             std::memcpy(block, from, size);
         }},
        {"object pointer alone", [](lua_State* L, const void* from, size_t) {
             std::memcpy(lua_newuserdata(L, sizeof(void*)), from, sizeof(void*));
         }},
        {"light userdata at the engine block",
         [](lua_State* L, const void* from, size_t) { lua_pushlightuserdata(L, const_cast<void*>(from)); }},
        {"light userdata at null", [](lua_State* L, const void*, size_t) { lua_pushlightuserdata(L, nullptr); }},
        {"number", [](lua_State* L, const void*, size_t) { lua_pushnumber(L, 16); }},
    };
    BeginCapture();
    for (const Case& c : cases) {
        c.make(L, engineBlock, size);
        EXPECT_EQ(state.GetUserDataBlock(-1), nullptr) << c.what;
        EXPECT_EQ(state.GetLuaObject<RudoTestThing>(-1, true), nullptr) << c.what;
        // lua_tostring would turn a number into a string in place; the number case would reveal
        // such a call here.
        EXPECT_NE(lua_type(L, -1), LUA_TSTRING) << c.what << ": the value on the stack is unchanged";
        lua_pop(L, 1);
    }
    EXPECT_EQ(EndCapture(), "") << "no report for values that are not engine objects";
    EXPECT_EQ(lua_type(L, 1), LUA_TUSERDATA) << "the engine userdata itself is untouched";
    EXPECT_EQ(state.GetUserDataObject(1), static_cast<RUDOLuaObject*>(thing));
    lua_settop(L, 0);
}

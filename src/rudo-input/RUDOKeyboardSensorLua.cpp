// The keyboard's queries take any number of keys and answer one value per
// key: a number is a key id, a string one key id per byte, anything else nil.
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using K = RUDOKeyboardSensor;

// Answers `test(flags)` for every key argument of the call.
template <class Test>
void Query(K& self, RUDOLuaCall& call, Test test) {
    lua_State* L = call.GetLuaState();
    const int top = lua_gettop(L);
    for (int i = call.Position(); i <= top; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TNUMBER) {
            if (!lua_checkstack(L, 1)) return;
            call.Return(test(self.GetFlags(call.GetValue<uint32_t>(i, 0))));
        } else if (type == LUA_TSTRING) {
            size_t size = 0;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(L, i, &size));
            if (size > INT_MAX || !lua_checkstack(L, static_cast<int>(size))) return;
            for (size_t b = 0; b < size; ++b) call.Return(test(self.GetFlags(bytes[b])));
        } else {
            if (!lua_checkstack(L, 1)) return;
            call.ReturnNil();
        }
    }
}

}  // namespace

/// local keyboard = RUDOInputMgr.device.keyboard
/// local right, left = keyboard:keyIsDown(79, 80)   -- scan codes of the arrow keys, held now
/// local jump = keyboard:keyDown(44)                -- the space bar went down this step
RUDO_LUA_FACE(RUDOKeyboardSensor) {
    face.Methods({
        /// (key: number or string, ...) -> pressed: boolean...
        /// Whether each key went down this step. A number is a key id: on the desktop the scan code the keyboard reports (W is 26, the arrows 79 to 82), not a RUDOKeyCode value; a string asks for the id of each of its bytes (keyDown("w") asks for 119, which no desktop key sends). One answer per key given: nothing without a key.
        {"keyDown", "U",
         [](K& self, RUDOLuaCall& call) { Query(self, call, [](uint32_t f) { return (f & K::WENT_DOWN) != 0; }); }},
        /// (key: number or string, ...) -> down: boolean...
        /// Whether each key is held down now. One answer per key given: nothing without a key.
        {"keyIsDown", "U",
         [](K& self, RUDOLuaCall& call) { Query(self, call, [](uint32_t f) { return (f & K::IS_DOWN) != 0; }); }},
        /// (key: number or string, ...) -> up: boolean...
        /// Whether each key is up now. One answer per key given: nothing without a key.
        {"keyIsUp", "U",
         [](K& self, RUDOLuaCall& call) { Query(self, call, [](uint32_t f) { return (f & K::IS_DOWN) == 0; }); }},
        /// (key: number or string, ...) -> released: boolean...
        /// Whether each key was released this step. One answer per key given: nothing without a key.
        {"keyUp", "U",
         [](K& self, RUDOLuaCall& call) { Query(self, call, [](uint32_t f) { return (f & K::WENT_UP) != 0; }); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(key, down) for every key press and release as the step reads it (key: the scan code on the desktop).
        {"setKeyCallback", "U*",
         [](K& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mKeyCallback, call, call.Position()); }},
        /// (callback: function = nil) -> nothing
        /// The same as setKeyCallback.
        {"setCallback", "U*",
         [](K& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mKeyCallback, call, call.Position()); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(text) with typed text (after RUDOSim.startTextInput).
        {"setCharCallback", "U*",
         [](K& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCharCallback, call, call.Position()); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(text, start, length) while an input method composes text.
        {"setEditCallback", "U*",
         [](K& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mEditCallback, call, call.Position()); }},
    });
}

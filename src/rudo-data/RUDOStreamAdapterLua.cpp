// The script face of the stream adapter: the shared stream methods, "close"
// and the six open functions.
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBRingAdapter.h"
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

RUDOLuaClass* RUDOStreamAdapter::GetClassObject() { return RUDOLuaFactoryClass<RUDOStreamAdapter>::Get(); }

namespace {

int32_t ArgInt(RUDOLuaState& state, int idx, int32_t def) {
    if (!state.IsType(idx, LUA_TNUMBER)) return def;
    return static_cast<int32_t>(static_cast<int64_t>(lua_tonumber(state, idx)));
}

// The target at argument 2: a stream, or none (another class is reported).
RUDOStream* Target(RUDOLuaState& state) {
    return state.IsType(2, LUA_TUSERDATA) ? state.GetLuaObject<RUDOStream>(2, true) : nullptr;
}

int _close(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOStreamAdapter* self = RUDOLuaSelf<RUDOStreamAdapter>(state, "U")) self->Close();
    return 0;
}

template <class A>
int OpenSimple(lua_State* L) {
    RUDOLuaState state(L);
    RUDOStreamAdapter* self = RUDOLuaSelf<RUDOStreamAdapter>(state, "U");
    if (!self) return 0;
    state.Push(self->Open(new A, Target(state)));
    return 1;
}

int _openDeflateReader(lua_State* L) {
    RUDOLuaState state(L);
    RUDOStreamAdapter* self = RUDOLuaSelf<RUDOStreamAdapter>(state, "U");
    if (!self) return 0;
    self->Close();
    RUDOStream* target = Target(state);
    if (!target) return 0;
    JBDeflateReader* reader = new JBDeflateReader;
    reader->SetWindowBits(ArgInt(state, 3, RUDOStreamAdapter::DEFAULT_WBITS));
    state.Push(self->Open(reader, target));
    return 1;
}

int _openDeflateWriter(lua_State* L) {
    RUDOLuaState state(L);
    RUDOStreamAdapter* self = RUDOLuaSelf<RUDOStreamAdapter>(state, "U");
    if (!self) return 0;
    self->Close();
    RUDOStream* target = Target(state);
    if (!target) return 0;
    JBDeflateWriter* writer = new JBDeflateWriter;
    writer->SetLevel(ArgInt(state, 3, RUDOStreamAdapter::DEFAULT_LEVEL));
    writer->SetWindowBits(ArgInt(state, 4, RUDOStreamAdapter::DEFAULT_WBITS));
    state.Push(self->Open(writer, target));
    return 1;
}

// Success answers the number 0; no target, a size of 0 or a failed open answer nothing.
int _openRing(lua_State* L) {
    RUDOLuaState state(L);
    RUDOStreamAdapter* self = RUDOLuaSelf<RUDOStreamAdapter>(state, "U");
    if (!self) return 0;
    RUDOStream* target = Target(state);
    if (!target) return 0;
    JBStream& targetStream = *target;
    const uint64_t size = state.IsType(3, LUA_TNUMBER) ? static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(L, 3)))
                                                       : static_cast<uint32_t>(targetStream.GetLength());
    if (size == 0) return 0;
    if (!self->Open(new JBRingAdapter, target)) return 0;
    self->GetAdapter()->SetLength(size);
    state.Push(0);
    return 1;
}

}  // namespace

void RUDOStreamAdapter::FillClassTable(RUDOLuaState& state) {
    RUDOStream::FillClassTable(state);
    RUDOSetConstant(state, "DEFAULT_LEVEL", DEFAULT_LEVEL);
    RUDOSetConstant(state, "DEFAULT_WBITS", DEFAULT_WBITS);
}

void RUDOStreamAdapter::FillInterfaceTable(RUDOLuaState& state) {
    RUDOStream::FillInterfaceTable(state);
    static const luaL_Reg methods[] = {
        {"close", &_close},
        {"openBase64Reader", &OpenSimple<JBBase64Reader>},
        {"openBase64Writer", &OpenSimple<JBBase64Writer>},
        {"openDeflateReader", &_openDeflateReader},
        {"openDeflateWriter", &_openDeflateWriter},
        {"openHex", &OpenSimple<JBHexAdapter>},
        {"openRing", &_openRing},
        {nullptr, nullptr},
    };
    luaL_register(state, nullptr, methods);
}

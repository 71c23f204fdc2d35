// The script faces of the file, memory, byte and data-buffer streams: each
// starts from the shared stream tables and adds its own open and close.
#include <string>

#include "rudo-data/RUDOStreams.h"
#include "rudo-lua/object/RUDOLuaBinding.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

RUDOLuaClass* RUDOFileStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOFileStream>::Get(); }
RUDOLuaClass* RUDOMemStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOMemStream>::Get(); }
RUDOLuaClass* RUDOByteStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOByteStream>::Get(); }
RUDOLuaClass* RUDODataBufferStream::GetClassObject() { return RUDOLuaFactoryClass<RUDODataBufferStream>::Get(); }

namespace {

// The number at idx truncated to an unsigned 32-bit field, or def.
uint64_t ArgU32(RUDOLuaState& state, int idx, uint64_t def) {
    if (!state.IsType(idx, LUA_TNUMBER)) return def;
    return static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(state, idx)));
}

// --- file stream -------------------------------------------------------------

int _fileOpen(lua_State* L) {
    RUDOLuaState state(L);
    RUDOFileStream* self = RUDOLuaSelf<RUDOFileStream>(state, "US");
    if (!self) return 0;
    const char* path = state.GetValue<const char*>(2, "");
    const double mode = state.IsType(3, LUA_TNUMBER) ? lua_tonumber(L, 3) : static_cast<double>(JBFileStream::READ);
    self->Close();
    // An empty path or a mode outside the six opens nothing.
    const bool ok =
        path && *path && mode >= 0 && mode <= JBFileStream::WRITE && self->Open(path, static_cast<uint32_t>(mode));
    state.Push(ok);
    return 1;
}

int _fileClose(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOFileStream* self = RUDOLuaSelf<RUDOFileStream>(state, "U")) self->Close();
    return 0;
}

// --- memory stream -------------------------------------------------------------

int _memOpen(lua_State* L) {
    RUDOLuaState state(L);
    RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U");
    if (!self) return 0;
    state.Push(self->Open(ArgU32(state, 2, 0), ArgU32(state, 3, JBMemStream::DEFAULT_CHUNK_SIZE)));
    return 1;
}

int _memClose(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U")) self->Clear();
    return 0;
}

int _discardAll(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U")) self->DiscardAll();
    return 0;
}

int _discardBack(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U"))
        self->DiscardBack(ArgU32(state, 2, self->GetCursor()));
    return 0;
}

int _discardFront(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U"))
        self->DiscardFront(ArgU32(state, 2, self->GetCursor()));
    return 0;
}

// The whole content from position 0, whatever the cursor; the cursor is kept.
int _memGetString(lua_State* L) {
    RUDOLuaState state(L);
    RUDOMemStream* self = RUDOLuaSelf<RUDOMemStream>(state, "U");
    if (!self) return 0;
    const uint64_t length = self->GetLength();
    if (length == 0) return 0;
    const uint64_t cursor = self->GetCursor();
    std::string text(static_cast<size_t>(length), '\0');
    self->SetCursor(0);
    const uint64_t got = self->ReadBytes(&text[0], length).size;
    self->SetCursor(cursor);
    text.resize(static_cast<size_t>(got));
    state.Push(text);
    return 1;
}

// --- byte stream -------------------------------------------------------------------

int _byteOpen(lua_State* L) {
    RUDOLuaState state(L);
    RUDOByteStream* self = RUDOLuaSelf<RUDOByteStream>(state, "U");
    if (!self) return 0;
    if (state.IsType(2, LUA_TSTRING)) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        self->Open(bytes, length);
    } else if (state.IsType(2, LUA_TNUMBER)) {
        self->Open(ArgU32(state, 2, 0));
    }
    return 0;
}

int _byteClose(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOByteStream* self = RUDOLuaSelf<RUDOByteStream>(state, "U")) self->Close();
    return 0;
}

// --- data-buffer stream ---------------------------------------------------------------

int _bufferOpen(lua_State* L) {
    RUDOLuaState state(L);
    RUDODataBufferStream* self = RUDOLuaSelf<RUDODataBufferStream>(state, "UU");
    if (!self) return 0;
    self->Close();
    RUDODataBuffer* buffer = state.GetLuaObject<RUDODataBuffer>(2, true);
    if (!buffer || !self->Open(buffer)) return 0;
    state.Push(true);
    return 1;
}

int _bufferClose(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDODataBufferStream* self = RUDOLuaSelf<RUDODataBufferStream>(state, "U")) self->Close();
    return 0;
}

}  // namespace

void RUDOFileStream::FillClassTable(RUDOLuaState& state) {
    RUDOStream::FillClassTable(state);
    RUDOSetConstant(state, "APPEND", JBFileStream::APPEND);
    RUDOSetConstant(state, "READ", JBFileStream::READ);
    RUDOSetConstant(state, "READ_WRITE", JBFileStream::READ_WRITE);
    RUDOSetConstant(state, "READ_WRITE_AFFIRM", JBFileStream::READ_WRITE_AFFIRM);
    RUDOSetConstant(state, "READ_WRITE_NEW", JBFileStream::READ_WRITE_NEW);
    RUDOSetConstant(state, "WRITE", JBFileStream::WRITE);
}

void RUDOFileStream::FillInterfaceTable(RUDOLuaState& state) {
    RUDOStream::FillInterfaceTable(state);
    static const luaL_Reg methods[] = {{"open", &_fileOpen}, {"close", &_fileClose}, {nullptr, nullptr}};
    luaL_register(state, nullptr, methods);
}

void RUDOMemStream::FillClassTable(RUDOLuaState& state) {
    RUDOStream::FillClassTable(state);
    RUDOSetConstant(state, "DEFAULT_CHUNK_SIZE", JBMemStream::DEFAULT_CHUNK_SIZE);
}

void RUDOMemStream::FillInterfaceTable(RUDOLuaState& state) {
    RUDOStream::FillInterfaceTable(state);
    static const luaL_Reg methods[] = {
        {"open", &_memOpen},
        {"close", &_memClose},
        {"discardAll", &_discardAll},
        {"discardBack", &_discardBack},
        {"discardFront", &_discardFront},
        {"getString", &_memGetString},
        {nullptr, nullptr},
    };
    luaL_register(state, nullptr, methods);
}

void RUDOByteStream::FillClassTable(RUDOLuaState& state) { RUDOStream::FillClassTable(state); }

void RUDOByteStream::FillInterfaceTable(RUDOLuaState& state) {
    RUDOStream::FillInterfaceTable(state);
    static const luaL_Reg methods[] = {{"open", &_byteOpen}, {"close", &_byteClose}, {nullptr, nullptr}};
    luaL_register(state, nullptr, methods);
}

void RUDODataBufferStream::FillClassTable(RUDOLuaState& state) { RUDOStream::FillClassTable(state); }

void RUDODataBufferStream::FillInterfaceTable(RUDOLuaState& state) {
    RUDOStream::FillInterfaceTable(state);
    static const luaL_Reg methods[] = {{"open", &_bufferOpen}, {"close", &_bufferClose}, {nullptr, nullptr}};
    luaL_register(state, nullptr, methods);
}

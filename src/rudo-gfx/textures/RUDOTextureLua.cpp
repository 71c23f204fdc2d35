// Script face of the texture, and what reads Lua values to build one: the
// argument forms of "load" (RUDOTexture::Init), AffirmTexture for every
// method that takes a texture or a source to make one from, and the saved
// form (the path, relative to the working directory).
#include "jb-vfs/JBFileSys.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"

bool RUDOTexture::Init(RUDOLuaState& state, int index) {
    // A number after the source is the transform; later arguments move one on.
    int next = index + 1;
    uint32_t transform = DEFAULT_TRANSFORM;
    const bool hasTransform = state.IsType(next, LUA_TNUMBER);
    if (hasTransform) transform = state.GetValue<uint32_t>(next++, DEFAULT_TRANSFORM);
    if (state.IsType(index, LUA_TSTRING)) {
        const char* path = state.GetValue<const char*>(index, "");
        const char* name = state.GetValue<const char*>(next, path);
        InitFromFile(path, transform, name);
        return true;
    }
    if (!state.IsType(index, LUA_TUSERDATA)) return false;
    if (RUDOImage* image = state.GetLuaObject<RUDOImage>(index, false)) {
        const char* name = state.GetValue<const char*>(next, "(texture from RUDOImage)");
        const bool owns = state.GetValue<bool>(next + 1, false);
        InitFromImage(image, name, owns);
        return true;
    }
    if (RUDODataBuffer* buffer = state.GetLuaObject<RUDODataBuffer>(index, false)) {
        InitFromDataBuffer(*buffer, transform, state.GetValue<const char*>(next, "(texture from RUDODataBuffer)"));
        return true;
    }
    if (RUDOStream* stream = state.GetLuaObject<RUDOStream>(index, false)) {
        InitFromStream(*stream, transform, state.GetValue<const char*>(next, "(texture from RUDOStream)"));
        return true;
    }
    return false;
}

RUDOTextureBase* RUDOTexture::AffirmTexture(RUDOLuaState& state, int index) {
    if (RUDOTextureBase* texture = state.GetLuaObject<RUDOTextureBase>(index, false)) return texture;
    // Unheld until the caller holds it or pushes it.
    RUDOTexture* texture = new RUDOTexture();
    if (!texture->Init(state, index)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

void RUDOTexture::SerializeOut(RUDOLuaState& state, RUDOSerializer&) {
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    const std::string relative = mPath.empty() ? std::string() : JBFileSys::GetRelativePath(mPath.c_str());
    lua_pushstring(L, relative.c_str());
    lua_setfield(L, -2, "mPath");
}

void RUDOTexture::SerializeIn(RUDOLuaState& state, RUDODeserializer&) {
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    lua_getfield(L, table, "mPath");
    const char* path = lua_tostring(L, -1);
    std::string copy = path ? path : "";
    lua_pop(L, 1);
    if (!copy.empty()) InitFromFile(copy.c_str(), DEFAULT_TRANSFORM, nullptr);
}

/// local image = RUDOImage.new()
/// image:init(16, 16)
/// image:fillRect(0, 0, 16, 16, 1, 1, 1, 1)   -- white
/// local texture = RUDOTexture.new()
/// texture:load(image)   -- or texture:load("player.png")
RUDO_LUA_FACE(RUDOTexture) {
    face.Methods({
        /// (source: string or RUDOImage or RUDODataBuffer or RUDOStream, transform: number = default, name: string = source) -> nothing
        /// Loads the texture from a file (PNG and the other image formats), an image made in the script, or encoded bytes; the number after the source holds RUDOImage's transform flags. Files load lazily, when first drawn or sized.
        {"load", "U****", [](RUDOTexture& self, RUDOLuaCall& call) { self.Init(call, call.Position()); }},
    });
}

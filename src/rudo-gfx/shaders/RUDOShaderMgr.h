// RUDOShaderMgr: the built-in shaders, each made from the current device's
// built-in program sources on its first request.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOShaderMgr : public JBContextClass<RUDOShaderMgr, RUDOLuaObject> {
public:
    enum : uint32_t {
        DECK2D_SHADER = 0,
        DECK2D_SNAPPING_SHADER = 1,
        DECK2D_TEX_ONLY_SHADER = 2,
        FONT_SHADER = 3,
        FONT_SNAPPING_SHADER = 4,
        FONT_EFFECTS_SHADER = 5,
        LINE_SHADER = 6,
        LINE_SHADER_3D = 7,
        MESH_SHADER = 8,
        TOTAL_BASE_SHADERS = 9,
    };

    RUDO_LUA_SINGLETON_CLASS(RUDOShaderMgr)
    RUDOShaderMgr() { JB_RTTI_INIT(RUDOLuaObject); }

    // Built-in shader 0..8, made on first use; null above 8.
    RUDOShader* GetShader(uint32_t id);
    // Its program, made from the device's sources (the effects program,
    // which no device has, without sources); null without a device.
    RUDOShaderProgram* GetProgram(uint32_t id);
    // Replaces what is stored (id above 8 or null: nothing). A new program
    // leaves a shader already made for the id on the old one.
    void SetProgram(uint32_t id, RUDOShaderProgram* program);
    void SetShader(uint32_t id, RUDOShader* shader);
    void AffirmAllShaders();

private:
    RUDOShaderProgram* MakeProgram(uint32_t id);

    JBStrongPtr<RUDOShaderProgram> mPrograms[TOTAL_BASE_SHADERS];
    JBStrongPtr<RUDOShader> mShaders[TOTAL_BASE_SHADERS];
};

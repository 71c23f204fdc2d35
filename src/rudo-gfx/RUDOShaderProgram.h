// RUDOShaderProgram: a vertex and a fragment shader linked into one native
// program, with the attribute names it binds to locations, its uniforms
// and the engine globals (matrices, pen colour, view sizes) that feed them.
// A GPU resource: the program is compiled and linked on first bind.
//
// RUDOShader: one use of a program: the program and a copy of its uniform
// values. The GPU state cache applies shaders: it lets the program write
// the globals into the shader's values, binds the program and sends the
// values, again only when one of them changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "rudo-gfx/RUDOGfxResource.h"
#include "rudo-gfx/RUDOShaderUniform.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOShader;
class RUDOAbstractGfxStateCache;

class RUDOShaderProgram : public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShaderProgram)
    RUDOShaderProgram() { JB_RTTI_INIT(RUDOGfxResource); }
    ~RUDOShaderProgram() override;

    // The two sources (without the device's prelude); describes the resource.
    void Load(const char* vertex, const char* fragment);
    void SetVertexAttribute(uint32_t index, const char* name, uint32_t attributeType);
    // Uniform `index` (the list grows to hold it): name, type, width, count.
    void DeclareUniform(uint32_t index, const char* name, uint32_t type, uint32_t width, uint32_t count);
    // Uniform `index` receives global `globalId` at every apply.
    void SetGlobal(uint32_t index, uint32_t globalId);

    // Writes every global into the shader's values (marking those that changed).
    void UpdateGlobals(RUDOShader& shader, RUDOAbstractGfxStateCache& state) const;
    // Sends the shader's values of every uniform to the active interface.
    void BindUniforms(RUDOShader& shader) const;
    // Puts the program's texture bindings into the GPU cache (none yet).
    void BindTextures() const {}

    uint64_t GetUniformMemorySize() const { return mUniformSize; }
    const std::vector<RUDOShaderUniform>& GetUniforms() const { return mUniforms; }
    const JBGfxHandle& GetProgramHandle() const { return mProgram; }

    // RUDOGfxResource
    bool OnCPUCreate() override { return !mVertexSource.empty() && !mFragmentSource.empty(); }
    void OnCPUDestroy() override {}
    void OnGPUBind() override;
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override;
    bool OnGPUUpdate() override { return true; }

    // JBGfxListener
    void OnUniformLocation(uint32_t location, uintptr_t user) override;

private:
    struct Attribute {
        uint32_t index;
        std::string name;
        uint32_t type;
    };
    struct Global {
        uint32_t uniform;
        uint32_t globalId;
    };
    void Layout();

    std::string mVertexSource;
    std::string mFragmentSource;
    std::vector<Attribute> mAttributes;
    std::vector<RUDOShaderUniform> mUniforms;
    std::vector<Global> mGlobals;
    uint64_t mUniformSize = 0;
    JBGfxHandle mProgram;
    JBGfxHandle mVertexShader;
    JBGfxHandle mFragmentShader;
};

class RUDOShader : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShader)
    RUDOShader() { JB_RTTI_INIT(RUDOLuaObject); }

    void SetProgram(RUDOShaderProgram* program);
    RUDOShaderProgram* GetProgram() const { return mProgram; }
    // Writes `bytes` at `offset` of the values; marks them for sending when they differ.
    void SetUniformBytes(uint64_t offset, const void* bytes, uint64_t size);
    bool HasChangedUniforms() const { return mChanged; }
    void ClearChanged() { mChanged = false; }
    const uint8_t* GetValues() const { return mValues.data(); }

private:
    JBStrongPtr<RUDOShaderProgram> mProgram;
    std::vector<uint8_t> mValues;
    bool mChanged = false;
};

// RUDOShaderProgram: the sources of up to five shader stages linked into
// one native program, the attribute names it binds to locations, the
// format of its default uniforms, its uniform blocks, the engine globals
// (matrices, pen colour, view sizes) that feed uniforms at every draw, and
// the textures it binds to units. A GPU resource: compiled and linked when
// it is created on the render thread. A program holds no values.
//
// RUDOShader: one use of a program: the program and its own copy of the
// default-uniform values. The GPU state cache applies shaders: it lets the
// program write the globals into the shader's values, binds the program and
// sends the values, again only when they changed or another shader's
// values were sent last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOShader;
class RUDOShaderUniformBuffer;
class RUDOAbstractGfxStateCache;

struct RUDOShaderProgramGlobal {
    uint32_t mGlobalID = 0xFFFFFFFFu;  // -1: none
    uint32_t mUniform = 0xFFFFFFFFu;   // 0-based; -1: none
    uint32_t mBlock = 0xFFFFFFFFu;     // 0: the shader's own values
    uint32_t mItem = 0;
};

struct RUDOShaderProgramTexture {
    enum : uint32_t { NO_NAME = 0x80000000u };
    uint32_t mName = NO_NAME;  // a material global id naming a texture
    uint32_t mUnit = 0;
    JBStrongPtr<RUDOTextureBase> mTexture;
};

// Appends what goes before a stage's source and the source to the device's
// prelude in text; a source that opens with its own "#version" line keeps
// it first.
void RUDOShaderKeepVersionLine(std::string& text, const std::string& before, const std::string& source);

class RUDOShaderProgram : public RUDOGfxResource, public RUDOShaderUniformSchema {
public:
    enum : uint32_t {
        STAGE_VERTEX,
        STAGE_FRAGMENT,
        STAGE_GEOMETRY,
        STAGE_TESS_EVALUATION,
        STAGE_TESS_CONTROL,
        TOTAL_STAGES,
    };

    RUDO_LUA_FACTORY_CLASS(RUDOShaderProgram)
    RUDOShaderProgram() { JB_RTTI_INIT(RUDOGfxResource); }
    ~RUDOShaderProgram() override;

    // --- description (indices 0-based; out of range: nothing) ---------------
    // Stores the sources and schedules creation when both the vertex and the
    // fragment source are given; otherwise nothing.
    void Load(const char* vertex, const char* fragment, const char* geometry = nullptr,
              const char* tessEvaluation = nullptr, const char* tessControl = nullptr);
    void SetVertexAttribute(uint32_t index, const char* name, uint32_t attributeType);
    // The most uniforms, blocks, globals and textures a program declares
    // (more than any device offers).
    static constexpr uint32_t kMaxDeclarations = 1u << 16;

    void ReserveUniforms(uint32_t n);
    void DeclareUniform(uint32_t index, const char* name, uint32_t type, uint32_t width, uint32_t count);
    void ReserveUniformBlocks(uint32_t n);
    void DeclareUniformBlock(uint32_t index, const char* name, RUDOShaderUniformFormat* format, int32_t bindingPoint,
                             uint32_t usage);
    RUDOShaderUniformBlock* GetUniformBlock(uint32_t index) const;
    uint32_t GetUniformBlockCount() const { return static_cast<uint32_t>(mUniformBlocks.Size()); }
    void ReserveGlobals(uint32_t n);
    void SetGlobal(uint32_t index, uint32_t globalID, uint32_t uniform, uint32_t item) {
        SetGlobal(index, globalID, 0, uniform, item);
    }
    void SetGlobal(uint32_t index, uint32_t globalID, uint32_t block, uint32_t uniform, uint32_t item);
    void ReserveTextures(uint32_t n);
    // `texture` wins over `name` (a material global id) when both are given.
    void SetTexture(uint32_t index, uint32_t name, uint32_t unit, RUDOTextureBase* texture);
    void SetUniformFormat(RUDOShaderUniformFormat* format);
    RUDOShaderUniformFormat* AffirmUniformFormat();
    RUDOShaderUniformFormat* GetUniformFormat() const { return mUniformFormat.Get(); }
    void SetDebugName(const char* name) { mDebugName = name ? name : ""; }
    const std::string& GetDebugName() const { return mDebugName; }
    void SetNoProcessor(bool flag) { mNoProcessor = flag ? 1 : 0; }

    // --- at draw time, for the shader the GPU state cache holds ------------------
    // Writes every global into the shader's values.
    void ApplyGlobals(RUDOShader& shader, RUDOAbstractGfxStateCache& state) const;
    // Sends the shader's own values when needed and binds its block buffers.
    void BindUniforms(RUDOShader& shader);
    // Puts every texture record into the GPU state cache on its unit.
    void BindTextures(RUDOAbstractGfxStateCache& state) const;

    const JBGfxHandle& GetProgramHandle() const { return mProgram; }
    // How many times the program was created and its link (or a stage) failed.
    uint32_t GetFailedCreations() const { return mFailedCreations; }

    // RUDOGfxResource
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    void OnGPUBind() override;
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override;
    bool OnGPUUpdate() override { return true; }

    // JBGfxListener: `user` is the uniform's index (kind 0, the default format).
    void OnUniformLocation(uint32_t location, uintptr_t user) override;
    void OnUniformBlockIndex(uint32_t blockIndex, uintptr_t user) override;

private:
    struct Attribute {
        std::string name;
        uint32_t type;
    };
    JBGfxHandle CompileShader(JBGfx& gfx, uint32_t stage, bool& failed) const;
    // The debug name in quotes for the log, or words saying there is none.
    std::string QuotedName() const;

    std::string mDebugName;
    std::string mSources[TOTAL_STAGES];
    JBGfxHandle mProgram;
    JBGfxHandle mStages[TOTAL_STAGES];
    std::map<uint32_t, Attribute> mAttributes;
    JBLeanArray<RUDOShaderUniformBlock> mUniformBlocks;
    JBLeanArray<RUDOShaderProgramGlobal> mGlobals;
    JBLeanArray<RUDOShaderProgramTexture> mTextures;
    RUDOLuaSharedPtr<RUDOShaderUniformFormat> mUniformFormat;
    const RUDOShaderProgramUniformBuffer* mLastUploaded = nullptr;
    uint8_t mNoProcessor = 0;
    uint32_t mFailedCreations = 0;
    // Answers to this creation's uniform location queries, and whether the
    // program has said that its own uniforms found no place on the backend.
    uint64_t mLocationsAnswered = 0;
    bool mToldUniformsUnplaced = false;
};

class RUDOShader : public virtual RUDOLuaObject, public RUDOShaderUniformSchema {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShader)
    RUDOShader() { JB_RTTI_INIT(RUDOLuaObject); }

    // Makes the shaders the engine creates for itself (the built-ins): a
    // plain shader, or what the installed maker makes (the simulation area
    // installs one that makes shaders that are nodes, so that every shader
    // scripts meet is of the one class they see).
    using Maker = RUDOShader* (*)();
    static RUDOShader* Make();
    static void SetMaker(Maker maker);

    // Gives the own values the program's default-uniform format (re-created,
    // every byte 0xFF); null keeps the values and their format.
    void SetProgram(RUDOShaderProgram* program);
    RUDOShaderProgram* GetProgram() const { return mProgram.Get(); }
    RUDOShaderProgramUniformBuffer& GetOwnValues() { return mOwnValues; }
    // The own values or any stored block buffer changed since their upload.
    bool IsDirty() const;

    // Block n (1-based; 0: null): the stored buffer, else one made for the
    // program's block n - 1 when it has a format, else null.
    RUDOShaderUniformBuffer* AffirmUniformBuffer(uint32_t n);
    // Stores the buffer (null empties the slot) for block n; 0: nothing.
    void SetUniformBuffer(uint32_t n, RUDOShaderUniformBuffer* buffer);
    RUDOShaderUniformBuffer* GetUniformBuffer(uint32_t n) const;

    // Schema: block 0 is the own values, block n the buffer of block n.
    RUDOShaderUniformHandle GetUniformHandle(uint32_t block, uint32_t uniform) override;
    using RUDOShaderUniformSchema::GetUniformHandle;

private:
    RUDOLuaSharedPtr<RUDOShaderProgram> mProgram;
    std::vector<JBStrongPtr<RUDOShaderUniformBuffer>> mUniformBuffers;
    RUDOShaderProgramUniformBuffer mOwnValues;
};

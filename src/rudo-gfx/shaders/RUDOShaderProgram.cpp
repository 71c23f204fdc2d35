// Shader programs and shaders.
//
// Sections: description; globals, values and textures at draw time; GPU
// creation and binding; shaders.
#include "rudo-gfx/shaders/RUDOShaderProgram.h"

#include <atomic>
#include <cstring>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-math/JBColorVec.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-lua/RUDOLogReport.h"

// ---------------------------------------------------------------------------
// Description

RUDOShaderProgram::~RUDOShaderProgram() {
    // Destroy is called from here while this class's members still exist. From the base class's
    // destructor, a virtual call would no longer reach the overrides of this class.
    for (std::string& s : mSources) s.clear();
    mAttributes.clear();
    mGlobals.Resize(0);
    mUniformFormat.Set(this, nullptr);
    Destroy();
}

void RUDOShaderProgram::Load(const char* vertex, const char* fragment, const char* geometry, const char* tessEvaluation,
                             const char* tessControl) {
    // Vertex and fragment sources are both required; if either is null, the sources loaded before
    // stay as they are. The other three stages are optional and are stored as empty strings, which
    // CompileShader takes as "no such stage".
    if (!vertex || !fragment) return;
    const char* given[TOTAL_STAGES] = {vertex, fragment, geometry, tessEvaluation, tessControl};
    for (uint32_t i = 0; i < TOTAL_STAGES; ++i) mSources[i] = given[i] ? given[i] : "";
    FinishInit();
}

void RUDOShaderProgram::SetVertexAttribute(uint32_t index, const char* name, uint32_t attributeType) {
    // The index is the key, so no reserving is needed and a second call for the same index
    // replaces the first.
    if (name) mAttributes[index] = {name, attributeType};
}

void RUDOShaderProgram::ReserveUniforms(uint32_t n) { AffirmUniformFormat()->ReserveUniforms(n); }

void RUDOShaderProgram::DeclareUniform(uint32_t index, const char* name, uint32_t type, uint32_t width,
                                       uint32_t count) {
    AffirmUniformFormat()->DeclareUniform(index, name, type, width, count);
}

void RUDOShaderProgram::ReserveUniformBlocks(uint32_t n) { mUniformBlocks.Resize(n); }

void RUDOShaderProgram::DeclareUniformBlock(uint32_t index, const char* name, RUDOShaderUniformFormat* format,
                                            int32_t bindingPoint, uint32_t usage) {
    // Unlike attributes, blocks must be reserved first. A binding point of -1 is allowed:
    // OnGPUCreate then fills in the block's index.
    if (index >= mUniformBlocks.Size()) return;
    RUDOShaderUniformBlock& b = mUniformBlocks[index];
    b.mName = name ? name : "";
    b.mBindingPoint = bindingPoint;
    b.mUsage = usage;
    b.SetFormat(format);
}

RUDOShaderUniformBlock* RUDOShaderProgram::GetUniformBlock(uint32_t index) const {
    // The pointer leads into the array itself, so don't hold on to it across ReserveUniformBlocks,
    // which resizes that array.
    return index < mUniformBlocks.Size() ? mUniformBlocks.Data() + index : nullptr;
}

void RUDOShaderProgram::ReserveGlobals(uint32_t n) { mGlobals.Resize(n); }

void RUDOShaderProgram::SetGlobal(uint32_t index, uint32_t globalID, uint32_t block, uint32_t uniform, uint32_t item) {
    // The record holds uniform before block, the reverse of the parameter order, so keep the two
    // swapped here.
    if (index < mGlobals.Size()) mGlobals[index] = {globalID, uniform, block, item};
}

void RUDOShaderProgram::ReserveTextures(uint32_t n) { mTextures.Resize(n); }

void RUDOShaderProgram::SetTexture(uint32_t index, uint32_t name, uint32_t unit, RUDOTextureBase* texture) {
    if (index >= mTextures.Size()) return;
    RUDOShaderProgramTexture& t = mTextures[index];
    t.mName = name;
    t.mUnit = unit;
    // A null texture is a valid setting: BindTextures then looks one up in the material manager by
    // the record's name.
    t.mTexture = texture;
}

void RUDOShaderProgram::SetUniformFormat(RUDOShaderUniformFormat* format) { mUniformFormat.Set(this, format); }

RUDOShaderUniformFormat* RUDOShaderProgram::AffirmUniformFormat() {
    // Made on first need, so a program that declares no uniforms of its own still has a format to
    // give to RUDOShader::SetProgram.
    if (!mUniformFormat.Get()) mUniformFormat.Set(this, new RUDOShaderUniformFormat());
    return mUniformFormat.Get();
}

// ---------------------------------------------------------------------------
// Globals, values and textures at draw time

void RUDOShaderProgram::ApplyGlobals(RUDOShader& shader, RUDOAbstractGfxStateCache& caches) const {
    RUDOGfxStateCPUCache& state = caches.GetCPUCache();
    // The rectangle the draw will use: the shader is applied before it.
    const JBMetaRect<float>& v = caches.GetGPUCache().GetPending().mViewRect;
    // The rectangle may be flipped on either axis, so the size is taken as a positive difference:
    // xMin 640 and xMax 0 give a width of 640 and a half width of 320.
    const float w = v.xMax > v.xMin ? v.xMax - v.xMin : v.xMin - v.xMax;
    const float h = v.yMax > v.yMin ? v.yMax - v.yMin : v.yMin - v.yMax;
    for (uint64_t i = 0; i < mGlobals.Size(); ++i) {
        const RUDOShaderProgramGlobal& g = mGlobals[i];
        if (g.mUniform == 0xFFFFFFFFu) continue;
        const RUDOShaderUniformHandle handle = shader.GetUniformHandle(g.mBlock, g.mUniform, g.mItem);
        if (!handle.IsValid()) continue;
        // A global that stores the bytes already there leaves a clean block
        // clean, so an unchanged shader drawn again sends nothing.
        RUDOShaderUniformBufferBase* owner = handle.mOwner;
        // A block that is already dirty has other changes waiting to be sent. It is left out of
        // the comparison, since clearing its flag below would lose them.
        const bool wasDirty = owner && owner->IsDirty();
        uint8_t before[64];
        const uint64_t span = handle.mColumns * handle.mColumnSize;
        // 64 bytes hold a 4x4 float matrix, 4 columns of 16 bytes. A larger span is not compared,
        // so its block keeps whatever flag SetValue leaves.
        const bool compare = owner && !wasDirty && span <= sizeof before;
        if (compare) std::memcpy(before, handle.mData, span);
        // Ids below TOTAL_MATRICES are used directly as the matrix index; the named globals are
        // tested one by one after them.
        if (g.mGlobalID < RUDOGfxStateCPUCache::TOTAL_MATRICES) {
            handle.SetValue(state.GetMtx(g.mGlobalID));
        } else if (g.mGlobalID == RUDOGfxStateCPUCache::GLOBAL_PEN_COLOR) {
            handle.SetValue(state.GetFinalColor());
        } else if (g.mGlobalID == RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT) {
            handle.SetValue(h * 0.5f);
        } else if (g.mGlobalID == RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_WIDTH) {
            handle.SetValue(w * 0.5f);
        } else if (g.mGlobalID == RUDOGfxStateCPUCache::GLOBAL_VIEW_HEIGHT) {
            handle.SetValue(h);
        } else if (g.mGlobalID == RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH) {
            handle.SetValue(w);
        } else {
            // An unknown id writes nothing, so there is nothing to compare either.
            continue;
        }
        // The comparison is made on the stored bytes, after SetValue has converted the value to
        // the uniform's layout. The flag is cleared only where it was clear before this write.
        if (compare && std::memcmp(before, handle.mData, span) == 0) owner->SetDirty(false);
    }
}

void RUDOShaderProgram::BindUniforms(RUDOShader& shader) {
    RUDOShaderProgramUniformBuffer& values = shader.GetOwnValues();
    // Default uniforms belong to the program object, which several shaders may share. With shaders
    // A and B on one program, drawing A, B, A uploads at each step even if no value changed,
    // because the other's values were the last sent. Drawing A twice running sends them again only
    // if they are dirty.
    if (mLastUploaded != &values || values.IsDirty()) {
        values.UploadUniforms();
        mLastUploaded = &values;
    }
    for (uint64_t i = 0; i < mUniformBlocks.Size(); ++i) {
        const RUDOShaderUniformBlock& block = mUniformBlocks[i];
        // Slot 0 is the shader's own values, so block i has its buffer at i + 1. A missing buffer
        // is created here from the block's format.
        RUDOShaderUniformBuffer* buffer = shader.AffirmUniformBuffer(static_cast<uint32_t>(i + 1));
        // A buffer laid out by another format than the block's stays unbound.
        if (!buffer || buffer->GetFormat() != block.GetFormat()) continue;
        // The declared binding point wins, and the block index is the fallback. If both are
        // negative, the buffer is not bound.
        const int32_t point = block.mBindingPoint >= 0 ? block.mBindingPoint : block.mBlockIndex;
        if (point >= 0) buffer->BindToPoint(static_cast<uint32_t>(point));
    }
}

void RUDOShaderProgram::BindTextures(RUDOAbstractGfxStateCache& caches) const {
    RUDOGfxStateGPUCache& gpu = caches.GetGPUCache();
    for (uint64_t i = 0; i < mTextures.Size(); ++i) {
        const RUDOShaderProgramTexture& t = mTextures[i];
        // A record without a texture of its own takes the material stack's
        // for its name (that unit's, else the current material's texture).
        RUDOTextureBase* texture = t.mTexture;
        if (!texture) {
            RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
            texture = materials ? materials->GetTexture(t.mName) : nullptr;
        }
        // A null texture is passed on as well instead of leaving the unit out.
        gpu.SetTexture(texture, t.mUnit);
    }
}

// ---------------------------------------------------------------------------
// GPU creation and binding

void RUDOShaderKeepVersionLine(std::string& text, const std::string& before, const std::string& source) {
    // A "#version" line must be the first thing the compiler sees: the
    // source's own takes the place of the prelude's (or goes before a
    // prelude that has none), the prelude's other lines after it.
    const size_t start = source.find_first_not_of(" \t\r\n");
    // Leading blanks and line ends are skipped before the test. A source without the directive is
    // simply appended, and the prelude keeps its own version line if it has one.
    if (start == std::string::npos || source.compare(start, 8, "#version") != 0) {
        text += before;
        text += source;
        return;
    }
    const size_t end = source.find('\n', start);
    const std::string line = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The prelude's directive is recognised only at its very first character. The whole line goes,
    // or the whole text if it has no line end.
    if (text.compare(0, 8, "#version") == 0) {
        const size_t preludeEnd = text.find('\n');
        text.erase(0, preludeEnd == std::string::npos ? text.size() : preludeEnd + 1);
    }
    // For example, prelude "#version 330\n#define A\n", wrapper "B\n" and source "#version
    // 400\nvoid main..." give "#version 400\n#define A\nB\nvoid main...".
    text.insert(0, line + "\n");
    text += before;
    // Only blanks can precede the directive, so nothing of the source is lost. A source that ends
    // on its version line has no more to add.
    if (end != std::string::npos) text.append(source, end + 1, std::string::npos);
}

std::string RUDOShaderProgram::QuotedName() const {
    return mDebugName.empty() ? std::string("(no debug name)") : "'" + mDebugName + "'";
}

// Gives an empty handle both for a stage without source and for one that failed to compile; only
// the failure sets the flag. The flag is not reset here, so the caller can collect the result of
// all stages in one variable.
JBGfxHandle RUDOShaderProgram::CompileShader(JBGfx& gfx, uint32_t stage, bool& failed) const {
    // Indexed by stage, as is the table of names below, so both must follow the order of the
    // STAGE_ values and of the array in Load.
    static const JGLEnum kTypes[TOTAL_STAGES] = {JGL_SHADER_TYPE_VERTEX, JGL_SHADER_TYPE_FRAGMENT,
                                                 JGL_SHADER_TYPE_GEOMETRY, JGL_SHADER_TYPE_TESS_EVALUATION,
                                                 JGL_SHADER_TYPE_TESS_CONTROL};
    const std::string& source = mSources[stage];
    if (source.empty()) return JBGfxHandle();
    std::string text;
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // With mNoProcessor set, or with no current device, the source goes to the compiler exactly as
    // it was loaded. Otherwise the order is prelude, wrapper start, source, wrapper end.
    if (!mNoProcessor && device) {
        std::string before, after;
        device->AppendShaderPrelude(kTypes[stage], text);
        device->GetShaderWrapper(kTypes[stage], before, after);
        RUDOShaderKeepVersionLine(text, before, source);
        text += after;
    } else {
        text = source;
    }
    JBGfxShaderDesc desc;
    desc.shaderType = kTypes[stage];
    desc.value = mNoProcessor;
    JBGfxHandle handle = gfx.CreateShader(desc);
    // The scope opens after CreateShader, so it judges just the source upload and the compile.
    // Both outcomes reach EndErrorScope below, which keeps the scopes paired.
    gfx.BeginErrorScope();
    gfx.ShaderSource(handle.Resource(), text.c_str(), text.size());
    gfx.CompileShader(handle.Resource(), true);
    if (gfx.ErrorScopeFailed()) {
        static const char* kNames[TOTAL_STAGES] = {"vertex", "fragment", "geometry", "tessellation evaluation",
                                                   "tessellation control"};
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Shader program %s: the %s shader failed to compile\n",
                              QuotedName().c_str(), kNames[stage]);
        failed = true;
        gfx.Delete(handle.Resource());
        // Not attached nor deleted again: the freed name may be reused by
        // the program object created next.
        handle.Clear();
    }
    gfx.EndErrorScope();
    return handle;
}

// Compiles the stages, links them, then asks for the places of uniforms and blocks, which arrive
// through OnUniformLocation and OnUniformBlockIndex. It returns false only without a graphics
// interface: a failed compile or link is logged and counted in mFailedCreations, and the result is
// still true.
bool RUDOShaderProgram::OnGPUCreate() {
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    bool failed = false;
    for (uint32_t i = 0; i < TOTAL_STAGES; ++i) mStages[i] = CompileShader(*gfx, i, failed);
    JBGfxProgramDesc desc;
    desc.name = mDebugName;
    desc.flag0 = mNoProcessor;
    mProgram = gfx->CreateProgram(desc);
    gfx->AttachShaders(mProgram.Resource(), mStages[STAGE_VERTEX].Resource(), mStages[STAGE_FRAGMENT].Resource(),
                       mStages[STAGE_GEOMETRY].Resource(), mStages[STAGE_TESS_EVALUATION].Resource(),
                       mStages[STAGE_TESS_CONTROL].Resource());
    // Attribute locations take effect at the next link, so they have to be bound before
    // LinkProgram.
    for (const auto& a : mAttributes)
        gfx->BindAttribLocation(mProgram.Resource(), a.first, a.second.name.c_str(), a.second.type);
    gfx->BeginErrorScope();
    gfx->LinkProgram(mProgram.Resource(), true);
    // After a failed compile the link is bound to fail too, so it is logged only when the stages
    // were good. This also keeps the count at one per creation.
    if (gfx->ErrorScopeFailed() && !failed) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Shader program %s failed to link\n", QuotedName().c_str());
        failed = true;
    }
    gfx->EndErrorScope();
    if (failed) ++mFailedCreations;
    if (RUDOShaderUniformFormat* format = mUniformFormat.Get()) {
        // OnUniformLocation counts up from here, so the reset must come before the first request.
        // Each request carries the uniform's index, which comes back as the user value.
        mLocationsAnswered = 0;
        for (uint64_t i = 0; i < format->GetUniformCount(); ++i)
            gfx->GetUniformLocation(mProgram.Resource(), format->GetUniform(i)->mName.c_str(), this, i);
        // An immediate interface answers at once; one that answers nothing
        // (Direct3D 10, whose shaders read values only from constant
        // buffers) has no place for the program's own uniforms, and what a
        // game sets on them would never reach the shader.
        if (!failed && gfx->IsImmediate() && format->GetUniformCount() > 0 &&
            mLocationsAnswered < format->GetUniformCount() && !mToldUniformsUnplaced) {
            // Nothing in this function resets the flag, so creating the program again does not
            // repeat the warning.
            mToldUniformsUnplaced = true;
            RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                                  "RUDOShaderProgram:declareUniform: shader program %s declares its own uniform '%s', "
                                  "which this backend has no place for (its shaders read values only from constant "
                                  "buffers), so nothing sets it: put it in a cbuffer at register b1 or above and "
                                  "declare that with declareUniformBlock, its values in a RUDOShaderUniformBuffer\n",
                                  QuotedName().c_str(), format->GetUniform(0)->mName.c_str());
        }
    }
    for (uint64_t i = 0; i < mUniformBlocks.Size(); ++i) {
        RUDOShaderUniformBlock& b = mUniformBlocks[i];
        // An index found earlier is kept. An interface that answers at once calls
        // OnUniformBlockIndex inside this call, so the next two lines already see the result.
        if (b.mBlockIndex == -1) gfx->GetUniformBlockIndex(mProgram.Resource(), b.mName.c_str(), this, i);
        // Must follow the index request: a block declared with -1 and found at index 2 gets
        // binding point 2. The value is stored, so BindUniforms binds the buffer to the same
        // point.
        if (b.mBindingPoint == -1) b.mBindingPoint = b.mBlockIndex;
        if (b.mBlockIndex != -1)
            gfx->UniformBlockBinding(mProgram.Resource(), static_cast<uint32_t>(b.mBlockIndex),
                                     static_cast<uint32_t>(b.mBindingPoint));
    }
    // The program keeps the stages only as references.
    for (JBGfxHandle& stage : mStages) gfx->Delete(stage.Resource());
    // A newly linked program has none of the values sent before, so the next BindUniforms must
    // upload even if the shader's values are clean.
    mLastUploaded = nullptr;
    return true;
}

void RUDOShaderProgram::OnUniformLocation(uint32_t location, uintptr_t user) {
    ++mLocationsAnswered;
    // The user value is the uniform's index in the format, as passed by OnGPUCreate.
    if (RUDOShaderUniformFormat* format = mUniformFormat.Get())
        format->SetUniformLocation(user, static_cast<int32_t>(location));
}

void RUDOShaderProgram::OnUniformBlockIndex(uint32_t blockIndex, uintptr_t user) {
    // The index is checked against the present size of the array. The cast turns 0xFFFFFFFF into
    // -1, the value that OnGPUCreate and BindUniforms treat as no index.
    if (user < mUniformBlocks.Size()) mUniformBlocks[user].mBlockIndex = static_cast<int32_t>(blockIndex);
}

void RUDOShaderProgram::OnGPUBind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->UseProgram(mProgram.Resource());
}

void RUDOShaderProgram::OnGPUUnbind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->UseProgram(JBGfxResource::EMPTY);
}

void RUDOShaderProgram::OnGPUDeleteOrDiscard(bool shouldDelete) {
    // The clerk has to receive the handle before it is cleared. The stages are only cleared,
    // because OnGPUCreate has already deleted them after the link.
    RUDOGfxResourceClerk::DeleteOrDiscard(mProgram, shouldDelete);
    mProgram.Clear();
    for (JBGfxHandle& stage : mStages) stage.Clear();
    mLastUploaded = nullptr;
}

// ---------------------------------------------------------------------------
// Shaders

namespace {
// Null means that Make creates a plain RUDOShader.
std::atomic<RUDOShader::Maker> gShaderMaker{nullptr};
}  // namespace

RUDOShader* RUDOShader::Make() {
    // Pairs with the release store in SetMaker: a thread that sees the new maker also sees
    // everything written before it was set.
    const Maker maker = gShaderMaker.load(std::memory_order_acquire);
    return maker ? maker() : new RUDOShader();
}

void RUDOShader::SetMaker(Maker maker) { gShaderMaker.store(maker, std::memory_order_release); }

void RUDOShader::SetProgram(RUDOShaderProgram* program) {
    // Setting the same program again returns early, so the shader's values are not laid out anew.
    if (program == mProgram.Get()) return;
    mProgram.Set(this, program);
    // The shader's values take the layout of the program's own uniforms, which AffirmUniformFormat
    // creates if there is none. With a null program the values keep their previous format.
    if (program) mOwnValues.SetFormat(program->AffirmUniformFormat());
}

RUDOShaderUniformHandle RUDOShader::GetUniformHandle(uint32_t block, uint32_t uniform) {
    // Block 0 is the shader's own values and higher numbers are uniform buffers, created on the
    // way if the program declares them. Anything else gives a default handle, which callers must
    // test with IsValid.
    if (block == 0) return mOwnValues.GetUniformHandle(0, uniform);
    if (RUDOShaderUniformBuffer* buffer = AffirmUniformBuffer(block)) return buffer->GetUniformHandle(0, uniform);
    return RUDOShaderUniformHandle();
}

bool RUDOShader::IsDirty() const {
    if (mOwnValues.IsDirty()) return true;
    // Slots may be empty, since SetUniformBuffer can grow the list past blocks that have no buffer
    // yet.
    for (const auto& buffer : mUniformBuffers)
        if (buffer && buffer->IsDirty()) return true;
    return false;
}

RUDOShaderUniformBuffer* RUDOShader::GetUniformBuffer(uint32_t n) const {
    // Buffers are numbered from 1: buffer 1 is element 0, and 0 is refused because it means the
    // shader's own values.
    if (n == 0 || n > mUniformBuffers.size()) return nullptr;
    return mUniformBuffers[n - 1].Get();
}

RUDOShaderUniformBuffer* RUDOShader::AffirmUniformBuffer(uint32_t n) {
    if (n == 0) return nullptr;
    if (RUDOShaderUniformBuffer* buffer = GetUniformBuffer(n)) return buffer;
    RUDOShaderProgram* program = mProgram.Get();
    RUDOShaderUniformBlock* block = program ? program->GetUniformBlock(n - 1) : nullptr;
    // Without a program, a declared block or a format there is no layout to build a buffer from,
    // so the caller gets null.
    if (!block || !block->GetFormat()) return nullptr;
    auto* buffer = new RUDOShaderUniformBuffer();
    buffer->SetFormat(block->GetFormat());
    buffer->SetUsageHint(block->mUsage);
    // Stored in the slot so that the next call finds the same buffer, with the values set on it,
    // instead of making another.
    SetUniformBuffer(n, buffer);
    return buffer;
}

void RUDOShader::SetUniformBuffer(uint32_t n, RUDOShaderUniformBuffer* buffer) {
    // A block no program can declare would only grow the slots.
    if (n == 0 || n > RUDOShaderProgram::kMaxDeclarations) return;
    // The list only grows here: setting buffer 3 on an empty list makes three slots and leaves the
    // first two null.
    if (mUniformBuffers.size() < n) mUniformBuffers.resize(n);
    mUniformBuffers[n - 1] = buffer;
}

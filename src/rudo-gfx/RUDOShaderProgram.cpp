// Shader programs and shaders.
//
// Sections: description; globals and uniform values; GPU creation and
// binding.
#include "rudo-gfx/RUDOShaderProgram.h"

#include <cstring>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxResourceClerk.h"
#include "rudo-gfx/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/RUDOGfxStateGPUCache.h"

// ---------------------------------------------------------------------------
// Description

RUDOShaderProgram::~RUDOShaderProgram() { Destroy(); }

void RUDOShaderProgram::Load(const char* vertex, const char* fragment) {
    mVertexSource = vertex ? vertex : "";
    mFragmentSource = fragment ? fragment : "";
    FinishInit();
}

// Attributes are only recorded here and reach the GPU program in OnGPUCreate, so one added after
// that waits for the next creation.
void RUDOShaderProgram::SetVertexAttribute(uint32_t index, const char* name, uint32_t attributeType) {
    mAttributes.push_back({index, name ? name : "", attributeType});
}

void RUDOShaderProgram::DeclareUniform(uint32_t index, const char* name, uint32_t type, uint32_t width,
                                       uint32_t count) {
    // Indices may come in any order: declaring 3 first makes four entries, with 0 to 2 left at
    // their defaults until declared.
    if (mUniforms.size() <= index) mUniforms.resize(index + 1);
    RUDOShaderUniform& u = mUniforms[index];
    u.Init(type, width, count);
    u.mName = name ? name : "";
    // Offsets are worked out anew for all uniforms. A shader sizes its value store once, in
    // SetProgram, so declare every uniform before a shader takes this program.
    Layout();
}

void RUDOShaderProgram::SetGlobal(uint32_t index, uint32_t globalId) {
    // An undeclared index is dropped without a report, so DeclareUniform has to come first.
    if (index < mUniforms.size()) mGlobals.push_back({index, globalId});
}

// Packed: each uniform one row of width values after the one before.
void RUDOShaderProgram::Layout() {
    uint64_t offset = 0;
    for (RUDOShaderUniform& u : mUniforms) {
        u.mRows = 1;
        // Four bytes per value without padding, so a width of 3 takes 12 bytes. Uniforms of 64 and
        // 16 bytes get offsets 0 and 64, and the total is 80.
        u.mRowSize = static_cast<uint64_t>(u.mWidth) * 4;
        u.mOffset = offset;
        offset += u.GetSize();
    }
    mUniformSize = offset;
}

// ---------------------------------------------------------------------------
// Globals and uniform values

void RUDOShaderProgram::UpdateGlobals(RUDOShader& shader, RUDOAbstractGfxStateCache& caches) const {
    RUDOGfxStateCPUCache& state = caches.GetCPUCache();
    for (const Global& g : mGlobals) {
        const RUDOShaderUniform& u = mUniforms[g.uniform];
        float values[16];
        uint64_t n = 0;
        // Ids below TOTAL_MATRICES name matrices; the pen colour and the view sizes are told apart
        // after that.
        if (g.globalId < RUDOGfxStateCPUCache::TOTAL_MATRICES) {
            const JBMatrix4x4& m = state.GetMtx(g.globalId);
            if (u.mWidth == RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_3X3) {
                // Takes the upper-left 3x3 part one column after another, so values[1] is row 1 of
                // column 0 and values[3] is row 0 of column 1.
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r) values[n++] = m.At(r, c);
            } else {
                std::memcpy(values, m.m, sizeof(m.m));
                n = 16;
            }
        } else if (g.globalId == RUDOGfxStateCPUCache::GLOBAL_PEN_COLOR) {
            const JBColorVec& c = state.GetFinalColor();
            values[0] = c.mR;
            values[1] = c.mG;
            values[2] = c.mB;
            values[3] = c.mA;
            n = 4;
        } else {
            const float* v = caches.GetGPUCache().GetViewRect();
            // The edges may come in either order, so the difference is taken as positive: 480 and
            // 0 give a height of 480, just as 0 and 480 do.
            const float w = v[1] > v[0] ? v[1] - v[0] : v[0] - v[1];
            const float h = v[3] > v[2] ? v[3] - v[2] : v[2] - v[3];
            switch (g.globalId) {
                case RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT: values[0] = h * 0.5f; break;
                case RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_WIDTH: values[0] = w * 0.5f; break;
                case RUDOGfxStateCPUCache::GLOBAL_VIEW_HEIGHT: values[0] = h; break;
                case RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH: values[0] = w; break;
                // Leaves the switch and moves on to the next global, so an unknown id does not
                // touch the uniform's stored value.
                default: continue;
            }
            n = 1;
        }
        // Cut to the uniform's size so that a neighbour is not overwritten: a 64-byte matrix sent
        // to a 16-byte uniform writes 16 bytes. A uniform larger than the value keeps its
        // remaining bytes.
        const uint64_t bytes = n * 4 < u.GetSize() ? n * 4 : u.GetSize();
        shader.SetUniformBytes(u.mOffset, values, bytes);
    }
}

// The offsets are this program's, so the shader must have been given this program. UpdateGlobals
// has to run earlier for fresh globals to be part of this binding.
void RUDOShaderProgram::BindUniforms(RUDOShader& shader) const {
    const uint8_t* values = shader.GetValues();
    for (const RUDOShaderUniform& u : mUniforms) {
        if (u.GetSize() > 0) u.Bind(values + u.mOffset);
    }
    shader.ClearChanged();
}

void RUDOShader::SetProgram(RUDOShaderProgram* program) {
    mProgram = program;
    // Values set earlier are lost, even when the same program is set again. A null program leaves
    // an empty store, which makes SetUniformBytes ignore every write.
    mValues.assign(program ? program->GetUniformMemorySize() : 0, 0);
    mChanged = true;
}

void RUDOShader::SetUniformBytes(uint64_t offset, const void* bytes, uint64_t size) {
    // A write that does not fit is dropped whole, not shortened: in an 80-byte store, 16 bytes at
    // offset 64 fit and 20 do not.
    if (offset + size > mValues.size() || size == 0) return;
    // Writing the same bytes again does not mark the shader as changed.
    if (std::memcmp(mValues.data() + offset, bytes, size) == 0) return;
    std::memcpy(mValues.data() + offset, bytes, size);
    mChanged = true;
}

// ---------------------------------------------------------------------------
// GPU creation and binding

bool RUDOShaderProgram::OnGPUCreate() {
    JBGfx* gfx = ActiveGfx();
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    if (!gfx || !device) return false;
    std::string vertex, fragment;
    device->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, vertex) += mVertexSource;
    device->AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, fragment) += mFragmentSource;
    // The scope spans everything from shader creation to the location requests, and its result has
    // to be read before it is ended.
    gfx->BeginErrorScope();
    JBGfxShaderDesc vd, fd;
    vd.shaderType = JGL_SHADER_TYPE_VERTEX;
    fd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    mVertexShader = gfx->CreateShader(vd);
    mFragmentShader = gfx->CreateShader(fd);
    gfx->ShaderSource(mVertexShader.Resource(), vertex.c_str(), vertex.size());
    gfx->ShaderSource(mFragmentShader.Resource(), fragment.c_str(), fragment.size());
    gfx->CompileShader(mVertexShader.Resource(), true);
    gfx->CompileShader(mFragmentShader.Resource(), true);
    mProgram = gfx->CreateProgram(JBGfxProgramDesc());
    gfx->AttachShaders(mProgram.Resource(), mVertexShader.Resource(), mFragmentShader.Resource(), JBGfxResource::EMPTY,
                       JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    // Attribute locations take effect at linking, so they are bound before LinkProgram.
    for (const Attribute& a : mAttributes)
        gfx->BindAttribLocation(mProgram.Resource(), a.index, a.name.c_str(), a.type);
    gfx->LinkProgram(mProgram.Resource(), true);
    // The index i travels along as the user value, and OnUniformLocation uses it to find the
    // uniform the answer belongs to. Unnamed entries, such as gaps between declared indices, are
    // not asked for.
    for (uint32_t i = 0; i < mUniforms.size(); ++i) {
        if (!mUniforms[i].mName.empty())
            gfx->GetUniformLocation(mProgram.Resource(), mUniforms[i].mName.c_str(), this, i);
    }
    const bool ok = gfx->ErrorScopeOK();
    gfx->EndErrorScope();
    return ok;
}

void RUDOShaderProgram::OnUniformLocation(uint32_t location, uintptr_t user) {
    // The cast turns 0xFFFFFFFF into -1, the value that OnGPUDeleteOrDiscard also stores.
    if (user < mUniforms.size()) mUniforms[user].mLocation = static_cast<int32_t>(location);
}

void RUDOShaderProgram::OnGPUBind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->UseProgram(mProgram.Resource());
}

void RUDOShaderProgram::OnGPUUnbind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->UseProgram(JBGfxResource::EMPTY);
}

void RUDOShaderProgram::OnGPUDeleteOrDiscard(bool shouldDelete) {
    for (JBGfxHandle* h : {&mProgram, &mVertexShader, &mFragmentShader}) {
        RUDOGfxResourceClerk::DeleteOrDiscard(*h, shouldDelete);
        h->Clear();
    }
    // Locations belong to one linked program, so they are reset here and asked for again by the
    // next OnGPUCreate. Sources, attributes and uniform declarations stay, which is what lets it
    // rebuild the program.
    for (RUDOShaderUniform& u : mUniforms) u.mLocation = -1;
}

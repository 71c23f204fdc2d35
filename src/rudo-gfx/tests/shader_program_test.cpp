// Shader programs and shaders against the recording interface: creation
// order (stages, attributes, link, locations, blocks), globals written at
// the apply, values sent only when needed, texture records bound on their
// units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using gfxtest::Lines;

// Smallest texture that can reach the GPU: the CPU step has nothing to load and reports success,
// and the GPU step creates a texture from a default description and binds it.
class ProgramTestTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(ProgramTestTexture)
    ProgramTestTexture() { JB_RTTI_INIT(RUDOTextureBase); }
    // Destroy runs here rather than being left to the base destructor, because once this body ends
    // virtual calls no longer reach the overrides of this class.
    ~ProgramTestTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        mTexture = ActiveGfx()->CreateTexture(JBGfxTextureDesc());
        ActiveGfx()->BindTexture(mTexture.Resource());
        return true;
    }
};

}  // namespace

RUDO_LUA_FACE(ProgramTestTexture) {}

namespace {

// Also answers block-index queries at once, each name the next index from 3.
class BlockRecorder : public gfxtest::Recorder {
public:
    void GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                              uintptr_t user) override {
        // The base call comes first, then the answer is given before returning, so block indices
        // are known as soon as the program is created. A null listener uses up no index.
        JBGfxRetained::GetUniformBlockIndex(program, name, listener, user);
        if (listener) listener->OnUniformBlockIndex(nextBlock++, user);
    }
    uint32_t nextBlock = 3;
};

class ShaderProgramTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        // The base fixture has already made a recorder. It is replaced by one that answers block
        // queries, and the manager must then be pointed at the new object because the old one is
        // gone.
        delete recorder;
        recorder = new BlockRecorder();
        mgr->SetActiveGfx(recorder);
        seen = 0;
    }
    // Lines that start with `prefix`.
    static Lines Only(const Lines& lines, const std::string& prefix) {
        Lines out;
        // Only a match at position 0 counts, so "Uniform" keeps both "UniformFloat ..." and
        // "UniformBlockBinding ..." lines, in their logged order.
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // A program with one float uniform per entry of `globals`, each fed by it.
    RUDOShaderProgram* GlobalsProgram(const std::vector<uint32_t>& globals) {
        // Returned as a raw pointer, for the caller to put into a JBStrongPtr. Entry i feeds
        // uniform i, named "g0", "g1" and so on.
        RUDOShaderProgram* p = new RUDOShaderProgram();
        p->ReserveUniforms(static_cast<uint32_t>(globals.size()));
        p->ReserveGlobals(static_cast<uint32_t>(globals.size()));
        for (uint32_t i = 0; i < globals.size(); ++i) {
            p->DeclareUniform(i, ("g" + std::to_string(i)).c_str(), 0, 1, 1);
            p->SetGlobal(i, globals[i], i, 0);
        }
        p->Load("v", "f");
        return p;
    }
};

TEST_F(ShaderProgramTest, CreationOrder) {
    JBStrongPtr<RUDOShaderProgram> p(new RUDOShaderProgram());
    // Attributes are declared out of order on purpose: slot 2 comes before slot 0, yet the binds
    // are expected in slot order. Slot 1, given a null name, must produce no bind.
    p->SetVertexAttribute(2, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    p->SetVertexAttribute(0, "first", JGL_ATTRIBUTE_TYPE_VEC2);
    p->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);  // replaces
    p->SetVertexAttribute(1, nullptr, JGL_ATTRIBUTE_TYPE_VEC2);     // nothing
    p->ReserveUniforms(1);
    p->DeclareUniform(0, "tint", 0, 4, 1);
    JBStrongPtr<RUDOShaderUniformFormat> blockFormat(new RUDOShaderUniformFormat());
    p->ReserveUniformBlocks(2);
    p->DeclareUniformBlock(0, "Main", blockFormat, -1, 0);
    p->DeclareUniformBlock(1, "Snap", blockFormat, 5, 0);
    p->Load("vsrc", "fsrc");
    // Drops the lines logged so far, so that the next Take returns just what Affirm causes.
    Take();
    p->Affirm();
    const Lines lines = Take();
    const Lines binds = Only(lines, "BindAttribLocation");
    ASSERT_EQ(binds.size(), 2u);
    const std::string prog = R(p->GetProgramHandle().Resource());
    EXPECT_EQ(binds[0], "BindAttribLocation " + prog + " 0 \"position\" 0x700000E2");
    EXPECT_EQ(binds[1], "BindAttribLocation " + prog + " 2 \"color\" 0x700000E3");
    // Three stages absent: three empty handles attached.
    const Lines attach = Only(lines, "AttachShaders");
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_NE(attach[0].find("null null null"), std::string::npos) << attach[0];
    EXPECT_EQ(Only(lines, "CompileShader").size(), 2u);
    // The recorder hands out uniform locations from 5 upwards, so the first uniform gets 5.
    EXPECT_EQ(p->GetUniformFormat()->GetUniform(0)->mLocation, 5);
    // Block 1 without a binding point is bound at its own index.
    EXPECT_EQ(p->GetUniformBlock(0)->mBlockIndex, 3);
    // Main was declared with binding point -1 and takes its block index, 3, instead. Snap gets
    // index 4 but keeps its declared point 5, hence "4 5" below.
    EXPECT_EQ(p->GetUniformBlock(0)->mBindingPoint, 3);
    const Lines blocks = Only(lines, "UniformBlockBinding");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "UniformBlockBinding " + prog + " 3 3");
    EXPECT_EQ(blocks[1], "UniformBlockBinding " + prog + " 4 5");
    EXPECT_EQ(p->GetFailedCreations(), 0u);
}

TEST_F(ShaderProgramTest, LoadNeedsVertexAndFragment) {
    JBStrongPtr<RUDOShaderProgram> p(new RUDOShaderProgram());
    // A refused Load must leave the program untouched, so that a complete Load on the same object
    // still works.
    p->Load("vsrc", nullptr);
    EXPECT_EQ(p->GetState(), STATE_UNINITIALIZED);
    p->Load("vsrc", "fsrc");
    EXPECT_NE(p->GetState(), STATE_UNINITIALIZED);
}

TEST_F(ShaderProgramTest, ViewGlobalsAndSkippedGlobals) {
    JBStrongPtr<RUDOShaderProgram> p(
        GlobalsProgram({RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT,
                        RUDOGfxStateCPUCache::GLOBAL_VIEW_HEIGHT, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_WIDTH, 49}));
    // Growing from five records to six must keep the first five, whose values are checked below.
    p->ReserveGlobals(6);
    p->SetGlobal(5, RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH, 0xFFFFFFFFu, 0);  // no uniform: skipped
    JBStrongPtr<RUDOShader> s(new RUDOShader());
    s->SetProgram(p);
    JBMetaRect<float> r;
    r.xMin = -1;
    r.xMax = 1;
    r.yMin = 2;
    // yMax lies below yMin, so the height must come out as a size without sign: from 2 to -2 gives
    // 4, and half of it 2. The width from -1 to 1 gives 2 and 1.
    r.yMax = -2;
    state->ResetState();
    state->SetViewRect(r);
    Take();
    state->SetShader(s);
    state->ApplyStateChanges();
    const Lines sent = Only(Take(), "Uniform");
    // Global 49 writes nothing: its uniform is never sent (still 0xFF bytes: NaN).
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "UniformFloat 5 0 1 1 2");
    EXPECT_EQ(sent[1], "UniformFloat 6 0 1 1 2");
    EXPECT_EQ(sent[2], "UniformFloat 7 0 1 1 4");
    EXPECT_EQ(sent[3], "UniformFloat 8 0 1 1 1");
    // The fifth uniform does appear in the log. It carries NaN because no global filled in its
    // value.
    EXPECT_NE(sent[4].find("nan"), std::string::npos) << sent[4];
}

TEST_F(ShaderProgramTest, TwoShadersOnOneProgramUploadAlternately) {
    JBStrongPtr<RUDOShaderProgram> p(new RUDOShaderProgram());
    p->ReserveUniforms(1);
    p->DeclareUniform(0, "value", 0, 1, 1);
    p->Load("v", "f");
    JBStrongPtr<RUDOShader> a(new RUDOShader()), b(new RUDOShader());
    a->SetProgram(p);
    b->SetProgram(p);
    a->GetUniformHandle(0, 0, 0).SetValue(1.0f);
    b->GetUniformHandle(0, 0, 0).SetValue(2.0f);
    state->ResetState();
    // Each call empties the log after applying, so its result covers that one draw.
    auto draw = [&](RUDOShader* s) {
        state->SetShader(s);
        state->ApplyStateChanges();
        return Only(Take(), "UniformFloat");
    };
    Take();
    EXPECT_EQ(draw(a), Lines{"UniformFloat 5 0 1 1 1"});
    EXPECT_EQ(draw(b), Lines{"UniformFloat 5 0 1 1 2"});
    // The value in a has not changed since its first draw, but b has since overwritten the same
    // location in the shared program, so it must be sent again.
    EXPECT_EQ(draw(a), Lines{"UniformFloat 5 0 1 1 1"});
    EXPECT_EQ(draw(a), Lines{});  // unchanged: nothing sent
    a->GetUniformHandle(0, 0, 0).SetValue(3.0f);
    // Here the shader stays the same and the new value alone causes the upload.
    EXPECT_EQ(draw(a), Lines{"UniformFloat 5 0 1 1 3"});
}

TEST_F(ShaderProgramTest, TextureRecordsBindOnTheirUnits) {
    JBStrongPtr<ProgramTestTexture> tex(new ProgramTestTexture());
    tex->FinishInit();
    JBStrongPtr<RUDOShaderProgram> p(new RUDOShaderProgram());
    p->ReserveTextures(2);
    // The first argument is the record index and the third the texture unit: record 0 binds on
    // unit 2. The record at index 5 exceeds the two reserved, so its unit 1 must stay empty.
    p->SetTexture(0, RUDOShaderProgramTexture::NO_NAME, 2, tex);
    p->SetTexture(5, RUDOShaderProgramTexture::NO_NAME, 1, tex);  // out of range: nothing
    p->Load("v", "f");
    JBStrongPtr<RUDOShader> s(new RUDOShader());
    s->SetProgram(p);
    state->ResetState();
    state->SetShader(s);
    state->ApplyStateChanges();
    EXPECT_EQ(state->GetGPUCache().GetPending().mTextures[2].Get(), tex.Get());
    EXPECT_EQ(state->GetGPUCache().GetPending().mTextures[1].Get(), nullptr);
    const Lines lines = Take();
    const Lines units = Only(lines, "ActiveTexture");
    ASSERT_FALSE(units.empty());
    // The log was not emptied earlier in this test, so only the last unit selected is compared.
    EXPECT_EQ(units.back(), "ActiveTexture 2");
    EXPECT_FALSE(Only(lines, "BindTexture " + R(tex->GetTextureHandle().Resource())).empty());
}

}  // namespace

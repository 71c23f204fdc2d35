// A shader's uniforms driven by attribute links from other nodes reach the
// program on a real context: a colour node's colour into a vec4, one of its
// components into a float, and a transform's world matrix into a mat4. The
// values are read back from the driver with glGetUniformfv after the draw
// state is applied, once after the first update and again after the
// sources change (the same shader bound: its changed values are uploaded
// again). The expected matrix is the textbook product location x rotation x
// scale written out here, not the engine's own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "RenderGLTest.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOShaderNode.h"
#include "rudo-sim/RUDOTransform.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kShaderNodeGLSize = 16;

const char* kLinkedVertex =
    "in vec4 position;\n"
    "uniform mat4 world;\n"
    "uniform float alpha;\n"
    "void main() { gl_Position = world * position * alpha; }\n";
const char* kLinkedFragment =
    "uniform vec4 tint;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = tint; }\n";

class ShaderNodeGLTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("shader node", kShaderNodeGLSize, kShaderNodeGLSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDONode, RUDONodeMgr, RUDOColor, RUDOTransform, RUDOShaderProgram, RUDOShaderNode>();
    }
    // Applies the shader as a draw does, and reads one uniform back.
    void Apply(RUDOShader* shader) {
        RUDOGfxState& state = mgr->GetGfxState();
        ASSERT_TRUE(state.SetShader(shader));
        state.ApplyStateChanges();
    }
    void ReadBack(RUDOShader* shader, const char* name, float* out) {
        const GLuint program = shader->GetProgram()->GetProgramHandle().Resource().nativeName;
        ASSERT_NE(program, 0u);
        const GLint location = glGetUniformLocation(program, name);
        ASSERT_GE(location, 0) << name;
        glGetUniformfv(program, location, out);
    }
    // Column by column: location x rotation about z x scale.
    static void WorldMatrix(float x, float y, float z, float degrees, float sx, float sy, float sz, float* m) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        const float expected[16] = {c * sx, s * sx, 0, 0, -s * sy, c * sy, 0, 0, 0, 0, sz, 0, x, y, z, 1};
        for (int i = 0; i < 16; ++i) m[i] = expected[i];
    }
};

}  // namespace

TEST_F(ShaderNodeGLTest, LinkedUniformsReachTheUploadedValues) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    RUDOLuaState lua(L);
    lua.Push(kLinkedVertex);
    lua_setglobal(L, "vsh");
    lua.Push(kLinkedFragment);
    lua_setglobal(L, "fsh");
    ASSERT_EQ(Run("p = RUDOShaderProgram.new()\n"
                  "p:setDebugName('linked')\n"
                  "p:setVertexAttribute(1, 'position', RUDOShaderProgram.ATTRIBUTE_TYPE_VEC4)\n"
                  "p:reserveUniforms(3)\n"
                  "p:declareUniform(1, 'tint', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 4)\n"
                  "p:declareUniform(2, 'alpha', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 1)\n"
                  "p:declareUniform(3, 'world', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 16)\n"
                  "p:load(vsh, fsh)\n"
                  "s = RUDOShader.new() s:setProgram(p)\n"
                  "c = RUDOColor.new() c:setColor(0.25, 0.5, 0.75, 1)\n"
                  "x = RUDOTransform.new() x:setLoc(3, -4, 5) x:setRot(0, 0, 30) x:setScl(2, 0.5, 1)\n"
                  "s:setAttrLink(s:getAttributeID(0, 1, 1), c, RUDOColor.COLOR_TRAIT)\n"
                  "s:setAttrLink(s:getAttributeID(0, 2, 1), c, RUDOColor.ATTR_B_COL)\n"
                  "s:setAttrLink(s:getAttributeID(0, 3, 1), x, RUDOTransform.TRANSFORM_TRAIT)\n"),
              0);
    lua_getglobal(L, "s");
    RUDOShader* shader = lua.GetLuaObject<RUDOShader>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(shader, nullptr);

    mgr->GetPipelineClerk().BeginFrame(mgr->GetGfxState());
    mgr->GetResourceClerk().Update();
    mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
    shader->GetProgram()->Affirm();
    ASSERT_EQ(shader->GetProgram()->GetFailedCreations(), 0u);

    // Each step runs its script (the sources change, the nodes update),
    // applies the same shader again and reads what the driver holds: the
    // colour, its blue component, and the transform's world matrix.
    struct Step {
        const char* script;
        float colour[4];
        float x, y, z, degrees, sx, sy, sz;
    };
    const char* change =
        "c:setColor(1, 0, 0.125, 0.5) x:setLoc(-1, 2, 0) x:setRot(0, 0, -45) x:setScl(1, 3, 1) RUDONodeMgr.update()";
    const Step steps[] = {
        {"RUDONodeMgr.update()", {0.25f, 0.5f, 0.75f, 1.0f}, 3, -4, 5, 30, 2, 0.5f, 1},
        {change, {1.0f, 0.0f, 0.125f, 0.5f}, -1, 2, 0, -45, 1, 3, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        ASSERT_EQ(Run(step.script), 0);
        Apply(shader);
        float tint[4] = {}, alpha = 0, world[16] = {}, expected[16];
        ReadBack(shader, "tint", tint);
        ReadBack(shader, "alpha", &alpha);
        ReadBack(shader, "world", world);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(tint[k], step.colour[k]) << k;
        EXPECT_EQ(alpha, step.colour[2]);
        WorldMatrix(step.x, step.y, step.z, step.degrees, step.sx, step.sy, step.sz, expected);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(world[i], expected[i], 1e-5f) << i;
    }

    mgr->GetGfxState().SetShader(nullptr);
    mgr->GetGfxState().ApplyStateChanges();
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

// Script face of the particle program builder: the packed operand
// constants, the four packing functions, one method per op and the live
// register setter.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleScript.h"

namespace {

// Appends an instruction of op code Op, one argument per format letter.
template <uint32_t Op>
void ParticleOpMethod(RUDOParticleScript& self, RUDOLuaCall& call) {
    const char* format = RUDOParticleScript::GetFormat(Op);
    uint64_t operands[8] = {};
    uint32_t n = 0;
    for (; format[n] && n < 8; ++n) {
        if (format[n] == 'I') operands[n] = call.Next(0u);
        else operands[n] = call.Next(static_cast<unsigned long long>(0));
    }
    self.Append(Op, operands, n);
}

void ParticleSetLiveReg(RUDOParticleScript& self, RUDOLuaCall& call) {
    uint32_t reg = static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)) & 0xFFu);
    float value = call.Next(0.0f);
    self.SetLiveReg(reg, value);
}

}  // namespace

RUDO_LUA_FACE(RUDOParticleScript) {
    using S = RUDOParticleScript;
    face.Constants({
        {"PARTICLE_X", S::Pack(S::KIND_PARTICLE, 0)},
        {"PARTICLE_Y", S::Pack(S::KIND_PARTICLE, 1)},
        {"PARTICLE_Z", S::Pack(S::KIND_PARTICLE, 2)},
        {"PARTICLE_DX", S::Pack(S::KIND_PARTICLE, 3)},
        {"PARTICLE_DY", S::Pack(S::KIND_PARTICLE, 4)},
        {"PARTICLE_DZ", S::Pack(S::KIND_PARTICLE, 5)},
        {"SPRITE_X_LOC", S::Pack(S::KIND_SPRITE, 0)},
        {"SPRITE_Y_LOC", S::Pack(S::KIND_SPRITE, 1)},
        {"SPRITE_Z_LOC", S::Pack(S::KIND_SPRITE, 2)},
        {"SPRITE_X_ROT", S::Pack(S::KIND_SPRITE, 3)},
        {"SPRITE_Y_ROT", S::Pack(S::KIND_SPRITE, 4)},
        {"SPRITE_Z_ROT", S::Pack(S::KIND_SPRITE, 5)},
        {"SPRITE_X_SCL", S::Pack(S::KIND_SPRITE, 6)},
        {"SPRITE_Y_SCL", S::Pack(S::KIND_SPRITE, 7)},
        {"SPRITE_Z_SCL", S::Pack(S::KIND_SPRITE, 8)},
        {"SPRITE_ROT", S::Pack(S::KIND_SPRITE, 5)},
        {"SPRITE_RED", S::Pack(S::KIND_SPRITE, 9)},
        {"SPRITE_GREEN", S::Pack(S::KIND_SPRITE, 10)},
        {"SPRITE_BLUE", S::Pack(S::KIND_SPRITE, 11)},
        {"SPRITE_OPACITY", S::Pack(S::KIND_SPRITE, 12)},
        {"SPRITE_GLOW", S::Pack(S::KIND_SPRITE, 13)},
        {"SPRITE_IDX", S::Pack(S::KIND_SPRITE, 14)},
        {"PARTICLE_AGE", S::Pack(S::KIND_SPRITE, 15)},
        {"PARTICLE_TIME", S::Pack(S::KIND_SPRITE, 16)},
    });
    face.Functions({
        {"packConst", nullptr, [](RUDOLuaCall& call) { call.Return(S::PackConst(call.Next(0.0f))); }},
        {"packLiveReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackLiveReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
        {"packReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
        {"packSysReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackSysReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
    });
    face.Methods({
        {"abs", "U**", ParticleOpMethod<S::OP_ABS>},
        {"add", "U***", ParticleOpMethod<S::OP_ADD>},
        {"age", "U*", ParticleOpMethod<S::OP_AGE>},
        {"angleVec", "U***", ParticleOpMethod<S::OP_ANGLE_VEC>},
        {"clamp", "U****", ParticleOpMethod<S::OP_CLAMP>},
        {"color", "U****", ParticleOpMethod<S::OP_COLOR>},
        {"cos", "U**", ParticleOpMethod<S::OP_COS>},
        {"cycle", "U****", ParticleOpMethod<S::OP_CYCLE>},
        {"div", "U***", ParticleOpMethod<S::OP_DIV>},
        {"ease", "U****", ParticleOpMethod<S::OP_EASE>},
        {"easeDelta", "U****", ParticleOpMethod<S::OP_EASE_DELTA>},
        {"easeCurve", "U**", ParticleOpMethod<S::OP_EASE_CURVE>},
        {"mul", "U***", ParticleOpMethod<S::OP_MUL>},
        {"norm", "U****", ParticleOpMethod<S::OP_NORM>},
        {"oscillate", "U*****", ParticleOpMethod<S::OP_OSCILLATE>},
        {"pow", "U***", ParticleOpMethod<S::OP_POW>},
        {"rand", "U***", ParticleOpMethod<S::OP_RAND>},
        {"randInt", "U***", ParticleOpMethod<S::OP_RAND_INT>},
        {"randSign", "U*", ParticleOpMethod<S::OP_RAND_SIGN>},
        {"randVec", "U****", ParticleOpMethod<S::OP_RAND_VEC>},
        {"set", "U**", ParticleOpMethod<S::OP_SET>},
        {"setLiveReg", "UNN", ParticleSetLiveReg},
        {"setReg", "UNN", ParticleSetLiveReg},
        {"sin", "U**", ParticleOpMethod<S::OP_SIN>},
        {"sprite", "U", ParticleOpMethod<S::OP_SPRITE>},
        {"sign", "U**", ParticleOpMethod<S::OP_SIGN>},
        {"step", "U***", ParticleOpMethod<S::OP_STEP>},
        {"sub", "U***", ParticleOpMethod<S::OP_SUB>},
        {"tan", "U**", ParticleOpMethod<S::OP_TAN>},
        {"time", "U*", ParticleOpMethod<S::OP_TIME>},
        {"vecAngle", "U***", ParticleOpMethod<S::OP_VEC_ANGLE>},
        {"wrap", "U****", ParticleOpMethod<S::OP_WRAP>},
    });
}

// The particle program interpreter. The byte code is decoded once, when it
// is compiled, into instructions whose operands name a register file and
// index or hold a constant; each particle's run then goes over those,
// reading all of an instruction's operands before anything is stored, with
// four register files: a local copy of the particle's registers, the
// sprite registers, the script's live registers and the system's
// registers.
#include <cmath>
#include <cstring>

#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleScript.h"
#include "rudo-particles/RUDOParticleSystem.h"

namespace {

using ParticleOperand = RUDOParticleScript::Operand;

// The file and index a register operand of the byte code names: the
// builder keeps indices inside their files, the masks keep a damaged byte
// string inside them too. Kinds that name no register (numbers,
// constants, a sprite index beyond its file) give no operand.
ParticleOperand ParticleRegister(uint8_t kind, uint8_t index) {
    ParticleOperand o;
    switch (kind) {
        case RUDOParticleScript::KIND_NUMBER:
        case RUDOParticleScript::KIND_CONST: break;
        case RUDOParticleScript::KIND_SPRITE:
            if (index < RUDOParticleScript::SPRITE_REGISTERS)
                o.mFile = RUDOParticleScript::FILE_SPRITE, o.mIndex = index;
            break;
        case RUDOParticleScript::KIND_LIVE: o.mFile = RUDOParticleScript::FILE_LIVE, o.mIndex = index & 0xFu; break;
        case RUDOParticleScript::KIND_SYSTEM:
            o.mFile = RUDOParticleScript::FILE_SYSTEM, o.mIndex = index & 0x1Fu;
            break;
        default: o.mFile = RUDOParticleScript::FILE_PARTICLE, o.mIndex = index; break;
    }
    return o;
}

inline uint32_t ParticleRead32(const uint8_t*& pc) {
    uint32_t v = static_cast<uint32_t>(pc[0]) | static_cast<uint32_t>(pc[1]) << 8 | static_cast<uint32_t>(pc[2]) << 16 |
                 static_cast<uint32_t>(pc[3]) << 24;
    pc += 4;
    return v;
}

}  // namespace

void DecodeParticleProgram(const JBLeanArray<uint8_t>& code, std::vector<RUDOParticleScript::Decoded>& out) {
    using S = RUDOParticleScript;
    out.clear();
    const uint8_t* pc = code.Data();
    const uint8_t* end = pc + code.Size();
    while (pc < end && *pc != S::OP_END) {
        const uint8_t op = *pc++;
        const char* format = S::GetFormat(op);
        if (!format) continue;  // an unassigned code is one byte
        S::Decoded in;
        in.mOpCode = op;
        int nd = 0, nv = 0;
        for (const char* f = format; *f; ++f) {
            if (*f == 'I') {
                in.mInteger = ParticleRead32(pc);
                continue;
            }
            const uint8_t kind = *pc++;
            if (*f == 'R') {
                in.mDst[nd++] = ParticleRegister(kind, *pc++);
            } else if (kind == S::KIND_CONST) {
                uint32_t bits = ParticleRead32(pc);
                std::memcpy(&in.mSrc[nv++].mConstant, &bits, sizeof(float));
            } else {
                in.mSrc[nv++] = ParticleRegister(kind, *pc++);
            }
        }
        in.mDstCount = static_cast<uint8_t>(nd);
        in.mSrcCount = static_cast<uint8_t>(nv);
        out.push_back(in);
    }
}

void RUDOParticleScript::PushSpriteFromRegisters(RUDOParticleSystem& system, const float* r) {
    YUTParticleSprite s;
    for (int i = 0; i < 3; ++i) {
        s.mLoc[i] = r[SPRITE_X_LOC + i];
        s.mRot[i] = r[SPRITE_X_ROT + i];
        s.mScale[i] = r[SPRITE_X_SCL + i];
    }
    const float o = r[SPRITE_OPACITY], g = r[SPRITE_GLOW];
    s.mColor[0] = r[SPRITE_RED] * o;
    s.mColor[1] = r[SPRITE_RED + 1] * o;
    s.mColor[2] = r[SPRITE_RED + 2] * o;
    s.mColor[3] = (1.0f - g) * o;
    const float idx = r[SPRITE_IDX];
    s.mDeckIndex =
        std::isfinite(idx) && std::fabs(idx) < 2147483648.0f ? static_cast<uint32_t>(static_cast<int32_t>(idx)) : 0u;
    system.PushSprite(s);
}

void ExecuteParticleProgram(RUDOParticleScript& script, RUDOParticleSystem& system, RUDOParticle& particle, float t0,
                            float t1) {
    const std::vector<RUDOParticleScript::Decoded>& program = script.GetDecoded();
    if (program.empty()) return;
    using S = RUDOParticleScript;
    // The register files by operand file: a local copy of the particle's
    // registers, the sprite registers, the script's live registers and the
    // system's registers (none for a constant).
    float particleRegs[S::PARTICLE_REGISTERS];
    float sprite[S::SPRITE_REGISTERS];
    float* const files[5] = {nullptr, particleRegs, sprite, script.mLiveRegisters, system.mSystemRegisters};
    const uint32_t stride = system.GetStride() < S::PARTICLE_REGISTERS ? system.GetStride() : S::PARTICLE_REGISTERS;
    std::memcpy(particleRegs, particle.mRegisters, stride * sizeof(float));
    std::memset(sprite, 0, sizeof sprite);
    sprite[S::PARTICLE_AGE] = particle.mAge;
    sprite[S::PARTICLE_TIME] = t1;
    bool pending = false;
    const JBColorVec& color = system.GetOwnColor();

    for (const S::Decoded& in : program) {
        const uint8_t op = in.mOpCode;
        // Every operand is read before anything is stored; those the
        // format does not name are none (0, no destination).
        float* dst[4] = {};
        for (int k = 0; k < in.mDstCount; ++k)
            if (in.mDst[k].mFile) dst[k] = files[in.mDst[k].mFile] + in.mDst[k].mIndex;
        float v[5] = {};
        for (int k = 0; k < in.mSrcCount; ++k)
            v[k] = in.mSrc[k].mFile ? files[in.mSrc[k].mFile][in.mSrc[k].mIndex] : in.mSrc[k].mConstant;
        const uint32_t integer = in.mInteger;
        float* out = dst[0];
        switch (op) {
            case S::OP_ABS:
                if (out) *out = std::fabs(v[0]);
                break;
            case S::OP_ADD:
                if (out) *out = v[0] + v[1];
                break;
            case S::OP_AGE:
                if (out) *out = particle.mAge;
                break;
            case S::OP_ANGLE_VEC:
                if (dst[0] && dst[1]) {
                    float theta = v[0] * 0.017453292f;
                    *dst[0] = JBFloat::Cos(theta);
                    *dst[1] = JBFloat::Sin(theta);
                }
                break;
            case S::OP_CLAMP:
                if (out) *out = v[1] > v[0] ? v[1] : (v[2] < v[0] ? v[2] : v[0]);
                break;
            case S::OP_COLOR:
                if (dst[0] && dst[1] && dst[2]) {
                    *dst[0] = color.mR;
                    *dst[1] = color.mG;
                    *dst[2] = color.mB;
                    if (dst[3]) *dst[3] = color.mA;
                }
                break;
            case S::OP_COS:
                if (out) *out = cosf(v[0]);
                break;
            case S::OP_CYCLE:
                if (out) {
                    float range = std::fabs(v[2] - v[1]);
                    float t = (v[0] - v[1]) / range;
                    float fl = floorf(t);
                    int32_t n = std::isfinite(fl) && std::fabs(fl) < 2147483648.0f ? static_cast<int32_t>(fl) : 0;
                    float f = t - static_cast<float>(n);
                    if (n & 1) f = 1.0f - f;
                    *out = f * range + v[1];
                }
                break;
            case S::OP_DIV:
                if (out) *out = v[0] / v[1];
                break;
            case S::OP_EASE:
                if (out) *out = JBInterpolate::Interpolate(integer, v[0], v[1], t1);
                break;
            case S::OP_EASE_DELTA:
                if (out)
                    *out += JBInterpolate::Interpolate(integer, v[0], v[1], t1) -
                            JBInterpolate::Interpolate(integer, v[0], v[1], t0);
                break;
            case S::OP_EASE_CURVE: break;  // no curve can be attached: consumed, nothing stored
            case S::OP_MUL:
                if (out) *out = v[0] * v[1];
                break;
            case S::OP_NORM:
                if (dst[0] && dst[1]) {
                    float len = JBFloat::Sqrt(v[0] * v[0] + v[1] * v[1]);
                    *dst[0] = len == 0.0f ? 0.0f : v[0] / len;
                    *dst[1] = len == 0.0f ? 0.0f : v[1] / len;
                }
                break;
            case S::OP_OSCILLATE:
                if (out) *out = v[0] + v[3] * sinf(v[2] * particle.mAge + v[1]);
                break;
            case S::OP_POW:
                if (out) *out = powf(v[0], v[1]);
                break;
            case S::OP_RAND:
                if (out) *out = RUDOParticleRandomInRange(v[0], v[1]);
                break;
            case S::OP_RAND_INT:
                if (out) {
                    if (v[0] == v[1]) {
                        *out = v[0];
                    } else {
                        float span = v[1] - v[0] + 1.0f;
                        int32_t n =
                            std::isfinite(span) && std::fabs(span) < 2147483648.0f ? static_cast<int32_t>(span) : 0;
                        // A span that truncates to 0 has no remainder: the minimum.
                        int32_t r = static_cast<int32_t>(RUDOParticleRand());
                        *out = (n == 0 ? 0.0f : static_cast<float>(r % n)) + v[0];
                    }
                }
                break;
            case S::OP_RAND_SIGN:
                if (out) *out = RUDOParticleRandomInRange(0.0f, 1.0f) > 0.5f ? 1.0f : -1.0f;
                break;
            case S::OP_RAND_VEC: {
                float theta = static_cast<float>(RUDOParticleRand()) / 32767.0f * 360.0f * 0.017453292f;
                float len = RUDOParticleRandomInRange(v[0], v[1]);
                if (dst[0]) *dst[0] = JBFloat::Cos(theta) * len;
                if (dst[1]) *dst[1] = -(JBFloat::Sin(theta) * len);
                break;
            }
            case S::OP_SET:
                if (out) *out = v[0];
                break;
            case S::OP_SIN:
                if (out) *out = sinf(v[0]);
                break;
            case S::OP_SPRITE: {
                if (pending) S::PushSpriteFromRegisters(system, sprite);
                float* s = sprite;
                s[0] = particleRegs[0];
                s[1] = particleRegs[1];
                s[2] = particleRegs[2];
                s[3] = s[4] = s[5] = 0.0f;
                s[6] = s[7] = s[8] = 1.0f;
                s[9] = color.mR;
                s[10] = color.mG;
                s[11] = color.mB;
                s[12] = color.mA;
                s[13] = 0.0f;
                s[14] = 1.0f;
                pending = true;
                break;
            }
            case S::OP_SIGN:
                if (out) *out = v[0] > 0.0f ? 1.0f : (v[0] < 0.0f ? -1.0f : 0.0f);
                break;
            case S::OP_STEP:
                if (out) *out = v[1] > v[0] ? 0.0f : 1.0f;
                break;
            case S::OP_SUB:
                if (out) *out = v[0] - v[1];
                break;
            case S::OP_TAN:
                if (out) *out = tanf(v[0]);
                break;
            case S::OP_TIME:
                if (out) *out = t1;
                break;
            case S::OP_VEC_ANGLE:
                if (out) *out = static_cast<float>(atan2f(v[0], v[1]) * 57.29577951308232);
                break;
            case S::OP_WRAP:
                if (out) {
                    float lower = v[1], upper = v[2], a = v[0];
                    float range = upper - lower;
                    // The remainder, however far off the value is (stepping one
                    // range at a time takes as many steps as the distance has
                    // ranges). An empty or inverted range, or one too small to
                    // move the value, leaves the value as it is.
                    if (range > 0.0f && std::isfinite(a) && std::isfinite(range) && (a < lower || a >= upper) &&
                        (a + range != a)) {
                        double r = std::fmod(static_cast<double>(a) - lower, static_cast<double>(range));
                        if (r < 0.0) r += range;
                        float wrapped = static_cast<float>(lower + r);
                        if (!(wrapped >= lower && wrapped < upper)) wrapped = lower;
                        a = wrapped;
                    }
                    *out = a;
                }
                break;
            default: break;
        }
    }
    std::memcpy(particle.mRegisters, particleRegs, stride * sizeof(float));
    if (pending) S::PushSpriteFromRegisters(system, sprite);
}

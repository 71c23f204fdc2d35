// RUDOParticleScript: a particle program. Scripts append one instruction per
// op call ("add", "rand", "sprite", ...); the first Compile turns the list
// into a byte string ended by 0, fixed from then on. ExecuteParticleProgram
// runs that byte string for one particle of one system.
//
//     script->Append(RUDOParticleScript::OP_ADD, {PARTICLE_X, PARTICLE_X, PackConst(1)});
//     const JBLeanArray<uint8_t>& code = script->Compile();
//     ExecuteParticleProgram(*script, system, particle, t0, t1);
//
// Operands are packed numbers: kind × 2^32 + payload (PackConst,
// PackReg, ...). Register indices are checked against their file when an
// operand is read: an index beyond its file (only a hand-made number can
// carry one) compiles as no destination or the constant 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOParticleSystem;
struct RUDOParticle;

class RUDOParticleScript : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleScript)
    RUDOParticleScript() { JB_RTTI_INIT(RUDOLuaObject); }

    enum : uint32_t {
        OP_END = 0,
        OP_ABS = 1,
        OP_ADD = 2,
        OP_AGE = 3,
        OP_ANGLE_VEC = 4,
        OP_CLAMP = 5,
        OP_COLOR = 6,
        OP_COS = 7,
        OP_CYCLE = 9,
        OP_DIV = 10,
        OP_EASE = 11,
        OP_EASE_DELTA = 12,
        OP_EASE_CURVE = 13,
        OP_MUL = 14,
        OP_NORM = 15,
        OP_OSCILLATE = 16,
        OP_POW = 17,
        OP_RAND = 18,
        OP_RAND_INT = 19,
        OP_RAND_SIGN = 20,
        OP_RAND_VEC = 21,
        OP_SET = 22,
        OP_SIN = 23,
        OP_SPRITE = 24,
        OP_SIGN = 25,
        OP_STEP = 26,
        OP_SUB = 27,
        OP_TAN = 28,
        OP_TIME = 29,
        OP_VEC_ANGLE = 30,
        OP_WRAP = 31,
    };
    // Operand kinds (bits 32-35 of a packed operand).
    enum : uint8_t {
        KIND_NUMBER = 0,
        KIND_CONST = 1,
        KIND_PARTICLE = 2,
        KIND_SPRITE = 4,
        KIND_LIVE = 8,
        KIND_SYSTEM = 9,
    };
    enum : uint32_t {
        SPRITE_REGISTERS = 17,
        LIVE_REGISTERS = 16,
        SYSTEM_REGISTERS = 32,
        PARTICLE_REGISTERS = 256,
    };
    // Sprite registers.
    enum : uint32_t {
        SPRITE_X_LOC = 0,
        SPRITE_X_ROT = 3,
        SPRITE_X_SCL = 6,
        SPRITE_RED = 9,
        SPRITE_OPACITY = 12,
        SPRITE_GLOW = 13,
        SPRITE_IDX = 14,
        PARTICLE_AGE = 15,
        PARTICLE_TIME = 16,
    };

    struct Instruction {
        uint32_t mOpCode = 0;
        uint32_t mValues[8] = {};
        uint8_t mKinds[8] = {};
        const char* mFormat = "";
        uint32_t mSize = 1;
    };

    static constexpr double kKindScale = 4294967296.0;
    static double Pack(uint32_t kind, uint32_t payload) { return kind * kKindScale + payload; }
    static double PackConst(float value);
    static double PackReg(uint32_t n) { return Pack(KIND_PARTICLE, (n + 5u) & 0xFFu); }
    static double PackLiveReg(uint32_t n) { return Pack(KIND_LIVE, (n - 1u) & 0xFu); }
    static double PackSysReg(uint32_t n) { return Pack(KIND_SYSTEM, (n - 1u) & 0x1Fu); }

    // The format ("R", "V", "I" letters) of an op code; null for a code
    // that is no op.
    static const char* GetFormat(uint32_t opCode);

    // Appends one instruction of `opCode` reading one packed operand per
    // format letter ("I" operands are the integer itself). Missing
    // operands read 0. Nothing once compiled... the instruction is kept
    // but never reaches the byte code.
    void Append(uint32_t opCode, std::initializer_list<uint64_t> operands);
    void Append(uint32_t opCode, const uint64_t* operands, uint32_t count);

    // One operand of a decoded instruction: a register of a file (the
    // index masked to it) or, for file FILE_NONE, the constant (0 for a
    // destination, which then stores nothing).
    enum : uint8_t { FILE_NONE = 0, FILE_PARTICLE = 1, FILE_SPRITE = 2, FILE_LIVE = 3, FILE_SYSTEM = 4 };
    struct Operand {
        uint8_t mFile = FILE_NONE;
        uint8_t mIndex = 0;
        float mConstant = 0.0f;
    };
    // An instruction of the byte code with its operands resolved, so that
    // a run for each particle reads no format and no byte stream.
    struct Decoded {
        uint8_t mOpCode = 0;
        uint8_t mDstCount = 0;  // operands the format names (the rest stay none)
        uint8_t mSrcCount = 0;
        uint32_t mInteger = 0;
        Operand mDst[4];
        Operand mSrc[5];
    };

    // The byte code, compiled on the first call.
    const JBLeanArray<uint8_t>& Compile();
    // The byte code decoded (built with it).
    const std::vector<Decoded>& GetDecoded() const { return mDecoded; }
    bool IsCompiled() const { return mCompiled; }
    const JBLeanArray<uint8_t>& GetByteCode() const { return mByteCode; }
    size_t CountInstructions() const { return mInstructions.size(); }

    // Live register := value when register < 16.
    void SetLiveReg(uint32_t reg, float value) {
        if (reg < LIVE_REGISTERS) mLiveRegisters[reg] = value;
    }

    // Builds a sprite from sprite registers (opacity and glow folded into
    // the colour) and pushes it to the system, ignoring the result.
    static void PushSpriteFromRegisters(RUDOParticleSystem& system, const float* spriteRegisters);

    std::vector<Instruction> mInstructions;
    JBLeanArray<uint8_t> mByteCode;
    std::vector<Decoded> mDecoded;
    bool mCompiled = false;
    float mLiveRegisters[LIVE_REGISTERS] = {};
};

// The instructions of a compiled byte string (what Compile keeps beside it).
void DecodeParticleProgram(const JBLeanArray<uint8_t>& code, std::vector<RUDOParticleScript::Decoded>& out);

// Runs the compiled program of `script` for one particle (t0, t1: the
// normalised ages before and after the step; both 0 for an init program).
void ExecuteParticleProgram(RUDOParticleScript& script, RUDOParticleSystem& system, RUDOParticle& particle, float t0,
                            float t1);

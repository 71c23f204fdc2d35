/*
 * Turns op calls into a byte string in two stages. Append checks each operand against the op's
 * format and adds up the bytes it will take; the first Compile allocates exactly that sum, writes
 * the bytes and decodes them. The sizes counted in Append must therefore match what Compile
 * writes, byte for byte.
 */
#include "rudo-particles/RUDOParticleScript.h"

#include <cstring>

namespace {

const char* const kParticleOpFormats[32] = {
    nullptr, "RV",   "RVV", "R",   "RRV",  "RVVV",  "RRRR", "RV",  nullptr, "RVVV", "RVV",
    "RVVI",  "RVVI", "RV",  "RVV", "RRVV", "RVVVV", "RVV",  "RVV", "RVV",   "R",    "RRVV",
    "RV",    "RV",   "",    "RV",  "RVV",  "RVV",   "RV",   "R",   "RVV",   "RVVV",
};

// The size of the register file of a register kind; 256 (the local particle
// file) for every kind the interpreter reads as a particle register.
uint32_t ParticleFileSize(uint32_t kind) {
    switch (kind) {
        case RUDOParticleScript::KIND_SPRITE: return RUDOParticleScript::SPRITE_REGISTERS;
        case RUDOParticleScript::KIND_LIVE: return RUDOParticleScript::LIVE_REGISTERS;
        case RUDOParticleScript::KIND_SYSTEM: return RUDOParticleScript::SYSTEM_REGISTERS;
        default: return RUDOParticleScript::PARTICLE_REGISTERS;
    }
}

}  // namespace

double RUDOParticleScript::PackConst(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The float's bits travel as an integer payload, which a double holds exactly: 1.0f has bits
    // 1065353216, giving 4294967296 + 1065353216 = 5360320512.
    return Pack(KIND_CONST, bits);
}

const char* RUDOParticleScript::GetFormat(uint32_t opCode) {
    return opCode < 32 ? kParticleOpFormats[opCode] : nullptr;
}

void RUDOParticleScript::Append(uint32_t opCode, std::initializer_list<uint64_t> operands) {
    Append(opCode, operands.begin(), static_cast<uint32_t>(operands.size()));
}

void RUDOParticleScript::Append(uint32_t opCode, const uint64_t* operands, uint32_t count) {
    const char* format = GetFormat(opCode);
    if (!format) return;
    Instruction in;
    in.mOpCode = opCode;
    in.mFormat = format;
    for (uint32_t i = 0; format[i] && i < 8; ++i) {
        uint64_t arg = i < count ? operands[i] : 0;
        uint32_t kind = static_cast<uint32_t>(arg >> 32) & 0xFu;
        uint32_t index = static_cast<uint32_t>(arg) & 0xFFu;
        // A register beyond its file (a hand-made operand) reads as none.
        bool reg = kind >= 2 && index < ParticleFileSize(kind);
        switch (format[i]) {
            case 'R':
                // A kind byte and an index byte, written even when the destination is none.
                in.mSize += 2;
                in.mKinds[i] = reg ? static_cast<uint8_t>(kind) : KIND_CONST;
                in.mValues[i] = reg ? index : 0;
                break;
            case 'V':
                in.mSize += 1;
                if (reg) {
                    in.mKinds[i] = static_cast<uint8_t>(kind);
                    in.mValues[i] = index;
                    in.mSize += 1;
                } else {
                    in.mKinds[i] = KIND_CONST;
                    // A register kind that failed the check, or a plain number (kind 0), becomes
                    // the constant 0.
                    in.mValues[i] = kind == KIND_CONST ? static_cast<uint32_t>(arg) : 0;
                    // Four value bytes follow the kind byte. An add with a register and a constant
                    // source takes 1 + 2 + 2 + 5 = 10 bytes.
                    in.mSize += 4;
                }
                break;
            default:  // 'I'
                in.mSize += 4;
                in.mKinds[i] = KIND_NUMBER;
                in.mValues[i] = static_cast<uint32_t>(arg);
                break;
        }
    }
    mInstructions.push_back(in);
}

const JBLeanArray<uint8_t>& RUDOParticleScript::Compile() {
    if (mCompiled) return mByteCode;
    // Starts at 1 for the closing OP_END byte.
    uint64_t size = 1;
    for (const Instruction& in : mInstructions) size += in.mSize;
    // On failure the instructions stay and mCompiled remains false, so a later call tries again.
    if (mByteCode.Resize(size) != JB_LEAN_OK) return mByteCode;
    uint8_t* out = mByteCode.Data();
    auto put32 = [&out](uint32_t v) {
        // Lowest byte first, whatever the machine's own order.
        for (int b = 0; b < 4; ++b) *out++ = static_cast<uint8_t>(v >> (8 * b));
    };
    for (const Instruction& in : mInstructions) {
        *out++ = static_cast<uint8_t>(in.mOpCode);
        for (uint32_t i = 0; in.mFormat[i]; ++i) {
            char letter = in.mFormat[i];
            if (letter == 'I') {
                put32(in.mValues[i]);
                continue;
            }
            *out++ = in.mKinds[i];
            if (letter == 'V' && in.mKinds[i] == KIND_CONST) put32(in.mValues[i]);
            else *out++ = static_cast<uint8_t>(in.mValues[i]);
        }
    }
    *out = OP_END;
    // Decoding reads the finished bytes, not the instruction list, which can then be cleared.
    DecodeParticleProgram(mByteCode, mDecoded);
    mInstructions.clear();
    mCompiled = true;
    return mByteCode;
}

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

/// local look = RUDOParticleScript.new()
/// look:sprite()                                                                 -- a sprite at each particle
/// look:set(RUDOParticleScript.SPRITE_RED, RUDOParticleScript.packConst(1))
/// -- state:setRenderScript(look) runs it every step
RUDO_LUA_FACE(RUDOParticleScript) {
    using S = RUDOParticleScript;
    face.Constants({
        // --- operands: the particle's place and velocity -----------------------------------------
        /// Operand: the particle's x (register 1 of every particle).
        {"PARTICLE_X", S::Pack(S::KIND_PARTICLE, 0)},
        /// Operand: the particle's y.
        {"PARTICLE_Y", S::Pack(S::KIND_PARTICLE, 1)},
        /// Operand: the particle's z.
        {"PARTICLE_Z", S::Pack(S::KIND_PARTICLE, 2)},
        /// Operand: the particle's x velocity, in units per second (forces and damping change it).
        {"PARTICLE_DX", S::Pack(S::KIND_PARTICLE, 3)},
        /// Operand: the particle's y velocity.
        {"PARTICLE_DY", S::Pack(S::KIND_PARTICLE, 4)},
        /// Operand: the particle's z velocity.
        {"PARTICLE_DZ", S::Pack(S::KIND_PARTICLE, 5)},
        // --- operands: the sprite being built (render programs, after sprite()) ------------------
        /// Operand (render program, after sprite()): the sprite's x, starting at the particle's x.
        {"SPRITE_X_LOC", S::Pack(S::KIND_SPRITE, 0)},
        /// Operand: the sprite's y, starting at the particle's y.
        {"SPRITE_Y_LOC", S::Pack(S::KIND_SPRITE, 1)},
        /// Operand: the sprite's z.
        {"SPRITE_Z_LOC", S::Pack(S::KIND_SPRITE, 2)},
        /// Operand: the sprite's rotation about x, in degrees.
        {"SPRITE_X_ROT", S::Pack(S::KIND_SPRITE, 3)},
        /// Operand: the sprite's rotation about y, in degrees.
        {"SPRITE_Y_ROT", S::Pack(S::KIND_SPRITE, 4)},
        /// Operand: the sprite's rotation about z (the 2D turn), in degrees.
        {"SPRITE_Z_ROT", S::Pack(S::KIND_SPRITE, 5)},
        /// Operand: the sprite's x scale (starts at 1).
        {"SPRITE_X_SCL", S::Pack(S::KIND_SPRITE, 6)},
        /// Operand: the sprite's y scale (starts at 1).
        {"SPRITE_Y_SCL", S::Pack(S::KIND_SPRITE, 7)},
        /// Operand: the sprite's z scale (starts at 1).
        {"SPRITE_Z_SCL", S::Pack(S::KIND_SPRITE, 8)},
        /// Operand: the same register as SPRITE_Z_ROT, the 2D turn in degrees.
        {"SPRITE_ROT", S::Pack(S::KIND_SPRITE, 5)},
        /// Operand: the sprite's red, 0 to 1 (starts at the system's own colour).
        {"SPRITE_RED", S::Pack(S::KIND_SPRITE, 9)},
        /// Operand: the sprite's green, 0 to 1.
        {"SPRITE_GREEN", S::Pack(S::KIND_SPRITE, 10)},
        /// Operand: the sprite's blue, 0 to 1.
        {"SPRITE_BLUE", S::Pack(S::KIND_SPRITE, 11)},
        /// Operand: the sprite's opacity, 0 to 1 (colour is multiplied by it when the sprite is pushed).
        {"SPRITE_OPACITY", S::Pack(S::KIND_SPRITE, 12)},
        /// Operand: the sprite's glow, 0 to 1: how far it is drawn additively (1 lights up what is behind).
        {"SPRITE_GLOW", S::Pack(S::KIND_SPRITE, 13)},
        /// Operand: the 1-based deck index the sprite draws (starts at 1).
        {"SPRITE_IDX", S::Pack(S::KIND_SPRITE, 14)},
        // --- operands: the particle's age --------------------------------------------------------
        /// Operand: the particle's age in its state, in seconds.
        {"PARTICLE_AGE", S::Pack(S::KIND_SPRITE, 15)},
        /// Operand: the particle's age as a fraction of its term, 0 to 1.
        {"PARTICLE_TIME", S::Pack(S::KIND_SPRITE, 16)},
    });
    face.Functions({
        /// (value: number = 0) -> operand: number
        /// Makes a constant operand of the value, for the op methods (a plain number is read as a register name, not as
        /// a value).
        {"packConst", nullptr, [](RUDOLuaCall& call) { call.Return(S::PackConst(call.Next(0.0f))); }},
        /// (n: number = 0) -> operand: number
        /// Makes an operand naming live register n (1 to 16), a value the game sets with setLiveReg and all particles
        /// of the program read.
        {"packLiveReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackLiveReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
        /// (n: number = 0) -> operand: number
        /// Makes an operand naming the particle's own register n, 1-based (1 up to the user registers given to
        /// reserveParticles); it keeps its value over the particle's life.
        {"packReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
        /// (n: number = 0) -> operand: number
        /// Makes an operand naming the system's register n (1 to 32), shared by all programs of one particle system
        /// (the system's getLiveReg and setLiveReg reach it 0-based).
        {"packSysReg", nullptr,
         [](RUDOLuaCall& call) {
             call.Return(S::PackSysReg(static_cast<uint32_t>(call.Next(static_cast<unsigned long long>(0)))));
         }},
    });
    face.Methods({
        // --- arithmetic --------------------------------------------------------------------------
        /// (dst: operand, a: operand) -> nothing
        /// Appends dst = a.
        {"set", "U**", ParticleOpMethod<S::OP_SET>},
        /// (dst: operand, a: operand, b: operand) -> nothing
        /// Appends dst = a + b.
        {"add", "U***", ParticleOpMethod<S::OP_ADD>},
        /// (dst: operand, a: operand, b: operand) -> nothing
        /// Appends dst = a - b.
        {"sub", "U***", ParticleOpMethod<S::OP_SUB>},
        /// (dst: operand, a: operand, b: operand) -> nothing
        /// Appends dst = a × b.
        {"mul", "U***", ParticleOpMethod<S::OP_MUL>},
        /// (dst: operand, a: operand, b: operand) -> nothing
        /// Appends dst = a / b.
        {"div", "U***", ParticleOpMethod<S::OP_DIV>},
        /// (dst: operand, base: operand, exponent: operand) -> nothing
        /// Appends dst = base to the power of exponent.
        {"pow", "U***", ParticleOpMethod<S::OP_POW>},
        /// (dst: operand, a: operand) -> nothing
        /// Appends dst = |a|.
        {"abs", "U**", ParticleOpMethod<S::OP_ABS>},
        /// (dst: operand, a: operand) -> nothing
        /// Appends dst = 1, -1 or 0 by the sign of a.
        {"sign", "U**", ParticleOpMethod<S::OP_SIGN>},
        /// (dst: operand, a: operand, min: operand, max: operand) -> nothing
        /// Appends dst = a kept between min and max.
        {"clamp", "U****", ParticleOpMethod<S::OP_CLAMP>},
        /// (dst: operand, a: operand, lower: operand, upper: operand) -> nothing
        /// Appends dst = a wrapped into lower to upper (upper itself wraps to lower).
        {"wrap", "U****", ParticleOpMethod<S::OP_WRAP>},
        /// (dst: operand, a: operand, lower: operand, upper: operand) -> nothing
        /// Appends dst = a bounced back and forth between lower and upper (a ping-pong).
        {"cycle", "U****", ParticleOpMethod<S::OP_CYCLE>},
        /// (dst: operand, a: operand, edge: operand) -> nothing
        /// Appends dst = 1 when a is at least edge, else 0.
        {"step", "U***", ParticleOpMethod<S::OP_STEP>},
        // --- angles and vectors (sin, cos and tan in radians, the others in degrees) -------------
        /// (dst: operand, radians: operand) -> nothing
        /// Appends dst = sin(a), a in radians.
        {"sin", "U**", ParticleOpMethod<S::OP_SIN>},
        /// (dst: operand, radians: operand) -> nothing
        /// Appends dst = cos(a). Trap: a is in radians here, while angleVec and the sprite's rotation are in degrees.
        {"cos", "U**", ParticleOpMethod<S::OP_COS>},
        /// (dst: operand, radians: operand) -> nothing
        /// Appends dst = tan(a), a in radians.
        {"tan", "U**", ParticleOpMethod<S::OP_TAN>},
        /// (dstX: operand, dstY: operand, degrees: operand) -> nothing
        /// Appends (dstX, dstY) = the unit vector at that angle (degrees, counter-clockwise from +x).
        {"angleVec", "U***", ParticleOpMethod<S::OP_ANGLE_VEC>},
        /// (dst: operand, y: operand, x: operand) -> nothing
        /// Appends dst = the angle of the vector (x, y) in degrees; note y comes first.
        {"vecAngle", "U***", ParticleOpMethod<S::OP_VEC_ANGLE>},
        /// (dstX: operand, dstY: operand, x: operand, y: operand) -> nothing
        /// Appends (dstX, dstY) = (x, y) made of length 1 ((0, 0) stays (0, 0)).
        {"norm", "U****", ParticleOpMethod<S::OP_NORM>},
        // --- random values -----------------------------------------------------------------------
        /// (dst: operand, min: operand, max: operand) -> nothing
        /// Appends dst = a random number from min to max, drawn anew each run (in an init program, once per particle).
        {"rand", "U***", ParticleOpMethod<S::OP_RAND>},
        /// (dst: operand, min: operand, max: operand) -> nothing
        /// Appends dst = a random whole number from min to max, both included.
        {"randInt", "U***", ParticleOpMethod<S::OP_RAND_INT>},
        /// (dst: operand) -> nothing
        /// Appends dst = 1 or -1 at random.
        {"randSign", "U*", ParticleOpMethod<S::OP_RAND_SIGN>},
        /// (dstX: operand, dstY: operand, minLength: operand, maxLength: operand) -> nothing
        /// Appends (dstX, dstY) = a vector of random direction and a random length between the two.
        {"randVec", "U****", ParticleOpMethod<S::OP_RAND_VEC>},
        // --- age, time and easing ----------------------------------------------------------------
        /// (dst: operand) -> nothing
        /// Appends dst = the particle's age in its state, in seconds.
        {"age", "U*", ParticleOpMethod<S::OP_AGE>},
        /// (dst: operand) -> nothing
        /// Appends dst = the particle's age as a fraction of its term (0 at birth, 1 at its end).
        {"time", "U*", ParticleOpMethod<S::OP_TIME>},
        /// (dst: operand, from: operand, to: operand, ease: number = 0) -> nothing
        /// Appends dst = the eased value from "from" to "to" at the particle's time in its state (0 at birth, 1 at its
        /// term); ease is a RUDOEaseType value, given as a plain number.
        {"ease", "U****", ParticleOpMethod<S::OP_EASE>},
        /// (dst: operand, from: operand, to: operand, ease: number = 0) -> nothing
        /// Appends dst += how much the eased value from "from" to "to" moved over this step: use it in the render
        /// program to move a register (PARTICLE_X) along an ease.
        {"easeDelta", "U****", ParticleOpMethod<S::OP_EASE_DELTA>},
        /// (dst: operand, a: operand) -> nothing
        /// Appends an instruction that reads a and stores nothing (no curve can be attached to a program).
        {"easeCurve", "U**", ParticleOpMethod<S::OP_EASE_CURVE>},
        /// (dst: operand, centre: operand, phase: operand, frequency: operand, amplitude: operand) -> nothing
        /// Appends dst = centre + amplitude × sin(frequency × age + phase), with the age in seconds and phase and
        /// frequency in radians.
        {"oscillate", "U*****", ParticleOpMethod<S::OP_OSCILLATE>},
        // --- colour and sprites ------------------------------------------------------------------
        /// (dstR: operand, dstG: operand, dstB: operand, dstA: operand) -> nothing
        /// Appends the four = the particle system's own colour (its setColor), 0 to 1.
        {"color", "U****", ParticleOpMethod<S::OP_COLOR>},
        /// () -> nothing
        /// Appends the start of a sprite for this particle (render program): the SPRITE_* registers reset to the
        /// particle's place, no rotation, scale 1, the system's colour, deck index 1; the sprite is pushed at the next
        /// sprite() or the program's end.
        {"sprite", "U", ParticleOpMethod<S::OP_SPRITE>},
        // --- live registers (set at once, no instruction) ----------------------------------------
        /// (n: number = 0, value: number = 0) -> nothing
        /// Sets live register n (0-based, below 16; a packLiveReg operand works too) that the program's instructions
        /// read; takes effect at once, no instruction is appended.
        {"setLiveReg", "UNN", ParticleSetLiveReg},
        /// (n: number = 0, value: number = 0) -> nothing
        /// The same as setLiveReg: sets live register n (0-based, or a packLiveReg operand).
        {"setReg", "UNN", ParticleSetLiveReg},
    });
}

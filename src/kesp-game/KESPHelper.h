// KESPHelper: the studio's per-context singleton of script utilities:
// colour arithmetic on colour nodes, small math in degrees and with ease
// curves, distances between transforms, frame timings, a tagged log line,
// explicit pumps of the graphics resource bookkeeping and of the main-thread
// task subscriber, immediate drawing of a render table, and HMG writes. Its
// face (KESPHelperLua.cpp) offers everything as class functions of the Lua
// global "KESPHelper"; the engine side below holds what is more than reading
// arguments, so it can be used and tested without a runtime.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDONode.h"

class RUDOColor;
class RUDODataBuffer;
class RUDOImage;
class RUDOTransform;

class KESPHelper : public JBContextClass<KESPHelper, RUDONode> {
public:
    RUDO_LUA_SINGLETON_CLASS(KESPHelper)
    KESPHelper() { JB_RTTI_INIT(RUDONode); }

    struct Rgba {
        float r = 0, g = 0, b = 0, a = 0;
    };
    // "#RRGGBB[AA]", "#RGB[A]": the text's length (with "#") picks the form;
    // anything not starting with "#" is all zero.
    static Rgba HexColor(const std::string& text);
    // Angle in degrees brought into [-180, 180).
    static float WrapDir(float degrees);
    // low + (high - low) * (sin((t / 10 + offset) * f * 2pi + phase) + 1) / 2.
    static float Wave(float frequency, float low, float high, float phase, float offset, float time);
    // a += t * b on red, green and blue, each capped at 1 (no lower bound).
    static void AddColor(RUDOColor& a, const RUDOColor& b, float t);
    // Every component of a's own colour eased toward b's.
    static void MixColor(RUDOColor& a, const RUDOColor& b, float t, uint32_t mode);
    // Between the location fields; between the world translations (each
    // node brought up to date first when it is scheduled).
    static double DistanceBetween(const RUDOTransform& a, const RUDOTransform& b);
    static double WorldDistanceBetween(RUDOTransform& a, RUDOTransform& b);
    // "[first]\tsecond\n", or "[RUDO]\tfirst\n" without a second string,
    // through the context's log at `level`.
    static void Log(uint32_t level, const std::string& first, const std::string* second);
    // From a to b at t in one of JBInterpolate's modes, with the mode's
    // weight when one is given.
    static float Interpolate(uint32_t mode, float a, float b, float t, const float* weight);
    // The image (converted to true-colour RGBA 8888 when it is not) as an
    // HMG file at `path`; the writer's code (0 success).
    static int32_t WriteHMGFile(const RUDOImage& image, const char* path);
    // The same into a data buffer, whose content is replaced only on success.
    static int32_t WriteHMGBuffer(const RUDOImage& image, RUDODataBuffer& buffer);
    // The machine-wide (common) or the user's application-data folder; empty
    // when it cannot be told.
    static std::string AppDataDir(bool common);
};

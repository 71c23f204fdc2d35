// The engine side of the studio helper singleton.
#include "kesp-game/KESPHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "jb-math/JBColor.h"
#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOHmg.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

// One or two characters read as a base-16 number, stopping at the first
// character that is not a hexadecimal digit.
int HexDigits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    // The size test lets a short text end the number early. A bad second digit leaves just the
    // first one's value, so "8g" gives 8, not 128.
    for (size_t i = at; i < at + count && i < text.size(); ++i) {
        // The ctype calls are undefined for negative values, which a plain char above 127 can be.
        const int c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) break;
        // "ff" runs as 15, then 15 * 16 + 15 = 255.
        value = value * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return value;
}

// The image's pixels as true-colour RGBA 8888: its own when they are, else
// those of a converted copy kept in `scratch`.
const RUDOImage* TrueColorRGBA(const RUDOImage& image, RUDOImage& scratch) {
    if (image.GetColorFormat() == JBColorFormat::RGBA_8888 && image.GetPixelFormat() == RUDOImage::PIXEL_FMT_TRUECOLOR)
        return &image;
    if (!scratch.Convert(image, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR)) return nullptr;
    // The result points into either the image or the caller's scratch, so both must outlive its
    // use.
    return &scratch;
}

}  // namespace

KESPHelper::Rgba KESPHelper::HexColor(const std::string& text) {
    Rgba c;
    if (text.empty() || text[0] != '#') return c;
    const size_t length = text.size();
    // Lengths are tested from the longest down, so an in-between one takes the next shorter form
    // and its extra characters are ignored: 8 characters read as "#RRGGBB", 6 as "#RGBA".
    if (length >= 9) {
        c = {HexDigits(text, 1, 2) / 255.0f, HexDigits(text, 3, 2) / 255.0f, HexDigits(text, 5, 2) / 255.0f,
             HexDigits(text, 7, 2) / 255.0f};
    } else if (length >= 7) {
        c = {HexDigits(text, 1, 2) / 255.0f, HexDigits(text, 3, 2) / 255.0f, HexDigits(text, 5, 2) / 255.0f, 1.0f};
    } else if (length >= 5) {
        // Dividing one digit by 15 equals doubling it: 8 / 15 is the same as 0x88 / 255, about
        // 0.533.
        c = {HexDigits(text, 1, 1) / 15.0f, HexDigits(text, 2, 1) / 15.0f, HexDigits(text, 3, 1) / 15.0f,
             HexDigits(text, 4, 1) / 15.0f};
    } else if (length == 4) {
        c = {HexDigits(text, 1, 1) / 15.0f, HexDigits(text, 2, 1) / 15.0f, HexDigits(text, 3, 1) / 15.0f, 1.0f};
    } else {
        // One to three characters, "#" included, give opaque black.
        c = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    return c;
}

float KESPHelper::WrapDir(float degrees) {
    float x = std::fmod(degrees + 180.0f, 360.0f);
    // fmod keeps the sign of its first operand, so negative remainders are lifted into [0, 360).
    // For -270: -90 becomes 270, and the result is 90. An input of 180 gives -180.
    if (x < 0.0f) x += 360.0f;
    return x - 180.0f;
}

float KESPHelper::Wave(float frequency, float low, float high, float phase, float offset, float time) {
    const double angle = static_cast<double>(time / 10.0f + offset) * frequency * (2.0 * M_PI) + phase;
    const float s = JBFloat::Sin(static_cast<float>(angle));
    // With low 0 and high 10, a sine of 1 gives (10 + 10 + 0) / 2 = 10 and a sine of -1 gives 0.
    return (s * (high - low) + high + low) * 0.5f;
}

void KESPHelper::AddColor(RUDOColor& a, const RUDOColor& b, float t) {
    a.mR = std::min(a.mR + t * b.mR, 1.0f);
    a.mG = std::min(a.mG + t * b.mG, 1.0f);
    a.mB = std::min(a.mB + t * b.mB, 1.0f);
    // The components were written directly and alpha left alone; the node still has to be
    // scheduled for its update.
    a.ScheduleUpdate();
}

void KESPHelper::MixColor(RUDOColor& a, const RUDOColor& b, float t, uint32_t mode) {
    // Copied first, because a is both the start colour and the target of the Lerp.
    const JBColorVec from = a;
    a.Lerp(mode, from, b, t);
}

double KESPHelper::DistanceBetween(const RUDOTransform& a, const RUDOTransform& b) {
    return JBMetaVec3D<float>::Dist(a.GetLoc(), b.GetLoc());
}

double KESPHelper::WorldDistanceBetween(RUDOTransform& a, RUDOTransform& b) {
    a.ProcessUpdate();
    b.ProcessUpdate();
    return JBMetaVec3D<float>::Dist(a.GetLocalToWorldMtx().GetTranslation(), b.GetLocalToWorldMtx().GetTranslation());
}

float KESPHelper::Interpolate(uint32_t mode, float a, float b, float t, const float* weight) {
    // A null pointer, not a zero, means no weight, so 0 can still be passed as one.
    return weight ? JBInterpolate::Interpolate(mode, a, b, t, *weight) : JBInterpolate::Interpolate(mode, a, b, t);
}

void KESPHelper::Log(uint32_t level, const std::string& first, const std::string* second) {
    std::string line = second ? "[" + first + "]\t" + *second + "\n" : "[RUDO]\t" + first + "\n";
    // The line goes through "%s" so that percent signs in a script's text are not read as format
    // directives. Text after an embedded zero byte is not logged.
    JBLog::Current()->LogF(level, nullptr, "%s", line.c_str());
}

int32_t KESPHelper::WriteHMGFile(const RUDOImage& image, const char* path) {
    RUDOImage scratch;
    const RUDOImage* rgba = TrueColorRGBA(image, scratch);
    // Any failed conversion is reported with this code.
    if (!rgba) return HMG_OUT_OF_MEMORY;
    return HMGWriteFile(path, rgba->GetBitmap(), int32_t(rgba->GetWidth()), int32_t(rgba->GetHeight()));
}

int32_t KESPHelper::WriteHMGBuffer(const RUDOImage& image, RUDODataBuffer& buffer) {
    RUDOImage scratch;
    const RUDOImage* rgba = TrueColorRGBA(image, scratch);
    if (!rgba) return HMG_OUT_OF_MEMORY;
    const int32_t width = int32_t(rgba->GetWidth()), height = int32_t(rgba->GetHeight());
    std::vector<uint8_t> bytes;
    try {
        // Sized for the largest possible file; the count in `written` later tells how much of it
        // is real.
        bytes.resize(HMGGetMaxFileSize(width, height));
    } catch (const std::bad_alloc&) {
        return HMG_OUT_OF_MEMORY;
    }
    size_t written = 0;
    const int32_t code = HMGWriteMemory(rgba->GetBitmap(), width, height, bytes.data(), bytes.size(), &written);
    if (code == 0) buffer.Load(bytes.data(), written);
    return code;
}

// The Windows shell's application-data folders have no POSIX counterpart;
// the nearest are the XDG data folders: the user's ($XDG_DATA_HOME, else
// ~/.local/share) and the first machine-wide one ($XDG_DATA_DIRS, else
// /usr/local/share).
std::string KESPHelper::AppDataDir(bool common) {
    if (common) {
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        std::string all = dirs && *dirs ? dirs : "/usr/local/share";
        // Without a colon, find gives npos and the whole string is kept; "/a/share:/b/share" gives
        // "/a/share".
        return all.substr(0, all.find(':'));
    }
    // A relative path is ignored like an unset one, and HOME is tried instead.
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home == '/') return home;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    return std::string(home) + "/.local/share";
}

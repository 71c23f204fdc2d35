// Script face of the studio helper: class functions of the global
// "KESPHelper". Numbers are read with Lua's own conversion (a missing or
// non-numeric argument reads 0, or the default given); only the functions
// with letters check their arguments' types.
#include <cmath>
#include <string>

#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"
#include "jb-util/JBDeviceTime.h"
#include "kesp-game/KESPHelper.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-task/RUDOTask.h"

namespace {

// Argument i (0: the first real one) by Lua's number conversion.
double HelperNumber(RUDOLuaCall& call, int i, double def = 0.0) {
    const int idx = call.Position() + i;
    if (lua_type(call.GetLuaState(), idx) == LUA_TNONE || lua_isnil(call.GetLuaState(), idx)) return def;
    return lua_tonumber(call.GetLuaState(), idx);
}

bool HelperIsNumber(RUDOLuaCall& call, int i) { return lua_isnumber(call.GetLuaState(), call.Position() + i) != 0; }

// An interpolation mode (one of JBInterpolate's) at argument i, or def when
// absent. Moves the reader past it: read the arguments before it first.
bool HelperMode(RUDOLuaCall& call, int i, uint32_t def, uint32_t& mode) {
    call.Skip(i);
    return call.NextCount(mode, JBInterpolate::TOTAL_MODES - 1, "mode", def);
}

// How many arguments the call was given, from the first real one.
int HelperArgCount(RUDOLuaCall& call) { return lua_gettop(call.GetLuaState()) - call.Position() + 1; }

std::string HelperString(RUDOLuaCall& call, int i) {
    size_t size = 0;
    const char* text = lua_tolstring(call.GetLuaState(), call.Position() + i, &size);
    return text ? std::string(text, size) : std::string();
}

}  // namespace

/// local r, g, b, a = KESPHelper.hexColor("#ff8000")   -- 1, 0.502, 0, 1
/// local speed = KESPHelper.clamp(12, 0, 10)           -- 10
/// local heading = KESPHelper.wrapDir(270)             -- -90
RUDO_LUA_FACE(KESPHelper) {
    face.Functions({
        /// (action: RUDOAction, blocker: RUDOAction) -> nothing
        /// Makes the action wait (not update) until the blocker has finished.
        {"blockAction", "UU",
         [](RUDOLuaCall& call) {
             RUDOAction* action = call.NextObject<RUDOAction>();
             RUDOAction* blocker = call.NextObject<RUDOAction>();
             if (action && blocker) action->SetBlocker(blocker);
         }},
        /// (a: RUDOTransform, b: RUDOTransform) -> distance: number
        /// The distance between the two objects' locations (each in its parent's space).
        {"distanceBetweenTransform", "UU",
         [](RUDOLuaCall& call) {
             RUDOTransform* a = call.NextObject<RUDOTransform>();
             RUDOTransform* b = call.NextObject<RUDOTransform>();
             if (a && b) call.Return(KESPHelper::DistanceBetween(*a, *b));
         }},
        /// (a: RUDOTransform, b: RUDOTransform) -> distance: number [world units]
        /// The distance between the two objects in the world.
        {"worldDistanceBetweenTransform", "UU",
         [](RUDOLuaCall& call) {
             RUDOTransform* a = call.NextObject<RUDOTransform>();
             RUDOTransform* b = call.NextObject<RUDOTransform>();
             if (a && b) call.Return(KESPHelper::WorldDistanceBetween(*a, *b));
         }},
        /// (a: RUDOColor, b: RUDOColor, t: number = 0, mode: number = RUDOEaseType.LINEAR) -> nothing
        /// Moves colour a toward b by t (0 keeps a, 1 gives b) along the ease mode; changes a.
        {"mixColor", "UUN*",
         [](RUDOLuaCall& call) {
             const float t = float(HelperNumber(call, 2));
             RUDOColor* a = call.NextObject<RUDOColor>();
             RUDOColor* b = call.NextObject<RUDOColor>();
             uint32_t mode;
             if (HelperMode(call, 1, JBInterpolate::LINEAR, mode) && a && b) KESPHelper::MixColor(*a, *b, t, mode);
         }},
        /// (a: RUDOColor, b: RUDOColor, t: number = 0) -> nothing
        /// Adds t times b's red, green and blue to a's, each capped at 1; changes a.
        {"addColor", "UUN",
         [](RUDOLuaCall& call) {
             const float t = float(HelperNumber(call, 2));
             RUDOColor* a = call.NextObject<RUDOColor>();
             RUDOColor* b = call.NextObject<RUDOColor>();
             if (a && b) KESPHelper::AddColor(*a, *b, t);
         }},
        /// (hex: string, alpha: number = from the text) -> r, g, b, a: number
        /// The colour of "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" as four numbers from 0 to 1; an alpha given replaces
        /// the text's. Text without "#" gives all zeros.
        {"hexColor", "",
         [](RUDOLuaCall& call) {
             const std::string text = HelperString(call, 0);
             KESPHelper::Rgba c = KESPHelper::HexColor(text);
             if (!text.empty() && text[0] == '#' && HelperIsNumber(call, 1)) c.a = float(HelperNumber(call, 1));
             call.Return(c.r, c.g, c.b, c.a);
         }},
        /// (x: number = 0, min: number = 0, max: number = 0) -> value: number
        /// x kept between min and max.
        {"clamp", "",
         [](RUDOLuaCall& call) {
             const double x = HelperNumber(call, 0), lo = HelperNumber(call, 1), hi = HelperNumber(call, 2);
             call.Return(std::fmin(std::fmax(x, lo), hi));
         }},
        /// (x: number = 0, y: number = 0, z: number = none) -> length: number
        /// The length of the vector (x, y), or (x, y, z) when three numbers are given.
        {"length", "",
         [](RUDOLuaCall& call) {
             const double x = HelperNumber(call, 0), y = HelperNumber(call, 1);
             double sum = x * x + y * y;
             if (HelperArgCount(call) == 3) sum += HelperNumber(call, 2) * HelperNumber(call, 2);
             call.Return(std::sqrt(float(sum)));
         }},
        /// (a: number = 0, b: number = 0, t: number = 0) -> value: number
        /// The value t of the way from a to b (not clamped).
        {"lerp", "",
         [](RUDOLuaCall& call) {
             const double a = HelperNumber(call, 0), b = HelperNumber(call, 1), t = HelperNumber(call, 2);
             call.Return((1.0 - t) * a + t * b);
         }},
        /// (x: number = 0, y: number = 0) -> nx: number, ny: number
        /// The vector made of length 1; (0, 0) for a zero vector.
        {"normalize", "",
         [](RUDOLuaCall& call) {
             const double x = HelperNumber(call, 0), y = HelperNumber(call, 1);
             const float length = std::sqrt(float(x * x + y * y));
             if ((x != 0.0 || y != 0.0) && length > 0.0f) {
                 call.Return(x / length, y / length);
             } else {
                 call.Return(0.0, 0.0);
             }
         }},
        /// (degrees: number = 0) -> value: number
        /// The sine of an angle in degrees.
        {"sind", "", [](RUDOLuaCall& call) { call.Return(JBFloat::Sin(float(HelperNumber(call, 0) * M_PI / 180.0))); }},
        /// (degrees: number = 0) -> value: number
        /// The cosine of an angle in degrees.
        {"cosd", "", [](RUDOLuaCall& call) { call.Return(JBFloat::Cos(float(HelperNumber(call, 0) * M_PI / 180.0))); }},
        /// (frequency: number = 0, low: number = 0, high: number = 0, phase: number [radians] = 0, offset: number = 0, time: number [seconds] = device clock) -> value: number
        /// A value swinging between low and high: low + (high - low) × (sin((time / 10 + offset) × frequency × 2π +
        /// phase) + 1) / 2, on the machine's clock unless a time is given. `wave(1, 0, 10, 0, 0, 2.5)` is 10.
        {"wave", "",
         [](RUDOLuaCall& call) {
             const double time = HelperIsNumber(call, 5) ? HelperNumber(call, 5) : JBDeviceTime::GetTimeInSeconds();
             call.Return(KESPHelper::Wave(float(HelperNumber(call, 0)), float(HelperNumber(call, 1)),
                                          float(HelperNumber(call, 2)), float(HelperNumber(call, 3)),
                                          float(HelperNumber(call, 4)), float(time)));
         }},
        /// (degrees: number = 0) -> degrees: number
        /// The angle brought into -180 (included) to 180.
        {"wrapDir", "", [](RUDOLuaCall& call) { call.Return(KESPHelper::WrapDir(float(HelperNumber(call, 0)))); }},
        /// (arraySize: number = 0, hashSize: number = 0) -> table: table
        /// A new empty table with room made for that many list and keyed entries.
        {"tablenew", "",
         [](RUDOLuaCall& call) {
             const double narr = HelperNumber(call, 0), nrec = HelperNumber(call, 1);
             // Sizes beyond what a table can hold are no size at all.
             auto size = [](double n) { return n > 0.0 && n < 67108864.0 ? int(n) : 0; };
             lua_createtable(call.GetLuaState(), size(narr), size(nrec));
             call.Returned(1);
         }},
        /// () -> seconds: number
        /// How long the last frame's rendering took.
        {"getRenderDuration", "", [](RUDOLuaCall& call) { call.Return(RUDOSim::GetLastRenderDuration()); }},
        /// () -> seconds: number
        /// How long the last hand-over between simulation and rendering took.
        {"getRenderSyncDuration", "", [](RUDOLuaCall& call) { call.Return(RUDOSim::GetLastSyncDuration()); }},
        /// () -> seconds: number
        /// How long the last simulation update took.
        {"getSimDuration", "",
         [](RUDOLuaCall& call) {
             RUDOSim* sim = RUDOSim::Get();
             call.Return(sim ? sim->mLastUpdateDuration : 0.0);
         }},
        /// (a: number = 0, b: number = 0, t: number = 0, mode: number = RUDOEaseType.SMOOTH, weight: number = none) -> value: number
        /// The eased value t of the way from a to b along the mode (the weight shapes the modes that take one). A mode
        /// out of range is refused with an error.
        {"interpolate", "",
         [](RUDOLuaCall& call) {
             const float a = float(HelperNumber(call, 0)), b = float(HelperNumber(call, 1));
             const float t = float(HelperNumber(call, 2));
             const bool weighted = HelperIsNumber(call, 4);
             const float weight = weighted ? float(HelperNumber(call, 4)) : 0.0f;
             uint32_t mode;
             if (!HelperMode(call, 3, JBInterpolate::SMOOTH, mode)) return;
             call.Return(KESPHelper::Interpolate(mode, a, b, t, weighted ? &weight : nullptr));
         }},
        /// (texture: RUDOTextureBase, name: string) -> nothing
        /// Names the texture in debug reports and resource listings.
        {"setTextureDebugName", "US",
         [](RUDOLuaCall& call) {
             RUDOTextureBase* texture = call.NextObject<RUDOTextureBase>();
             if (texture) texture->mDebugName = HelperString(call, 0);
         }},
        /// (common: boolean = false) -> path: string
        /// The user's application-data folder, or the machine-wide one with common; nil when it cannot be told.
        {"getWindowsAppDir", "",
         [](RUDOLuaCall& call) {
             const std::string dir = KESPHelper::AppDataDir(lua_toboolean(call.GetLuaState(), call.Position()) != 0);
             if (dir.empty()) {
                 call.ReturnNil();
             } else {
                 call.Return(dir);
             }
         }},
        /// () -> nothing
        /// Runs the graphics resource bookkeeping now (loads and frees waiting textures and buffers) instead of at the
        /// next frame.
        {"updateResourceMgr", "",
         [](RUDOLuaCall&) {
             if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetResourceClerk().Update();
         }},
        /// () -> nothing
        /// Runs the tasks that other threads handed to the main thread (finished loads and their callbacks) now.
        {"updateTaskSubscriber", "",
         [](RUDOLuaCall&) {
             if (RUDOMainThreadTaskSubscriber* tasks = RUDOMainThreadTaskSubscriber::Get()) tasks->Publish();
         }},
        /// (image: RUDOImage, target: string | RUDODataBuffer) -> code: number
        /// Saves the image as an HMG file at the path, or into the data buffer (changed only on success); 0 means
        /// success.
        {"writeHMG", "U*",
         [](RUDOLuaCall& call) {
             RUDOImage* image = call.NextObject<RUDOImage>(false);
             if (!image) return;
             const int target = call.Position();
             const int type = lua_type(call.GetLuaState(), target);
             if (type == LUA_TSTRING || type == LUA_TNUMBER) {
                 call.Return(KESPHelper::WriteHMGFile(*image, lua_tostring(call.GetLuaState(), target)));
             } else if (RUDODataBuffer* buffer = call.GetLuaObject<RUDODataBuffer>(target, false)) {
                 call.Return(KESPHelper::WriteHMGBuffer(*image, *buffer));
             }
         }},
        /// (level: number = LOG_STATUS, tag: string, text: string = none) -> nothing
        /// Writes "[tag]<tab>text" to the log, or "[RUDO]<tab>tag" with one string; the level may be left out.
        {"log", "",
         [](RUDOLuaCall& call) {
             uint32_t level = LOG_STATUS;
             int at = 0;
             if (lua_type(call.GetLuaState(), call.Position()) == LUA_TNUMBER) {
                 if (!call.NextCount(level, LOG_REPORT, "level")) return;
                 call.Skip(-1);  // the strings are read from the level on
                 at = 1;
             }
             const std::string first = HelperString(call, at);
             const bool two = lua_isstring(call.GetLuaState(), call.Position() + at + 1);
             const std::string second = two ? HelperString(call, at + 1) : std::string();
             KESPHelper::Log(level, first, two ? &second : nullptr);
         }},
        /// (renderTable: table) -> nothing
        /// Draws the render table (layers and drawables, as for the render manager) at once and finishes a frame, for
        /// loading screens while the loop is held.
        {"draw", "",
         [](RUDOLuaCall& call) {
             RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
             if (!gfx || RUDODrawableWalk::RefusedBesideFrame("KESPHelper.draw")) return;
             gfx->GetResourceClerk().Update();
             if (!gfx->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE)) return;
             RUDODrawableWalk::DrawRenderTable(call, call.Position(), false);
             gfx->GetGfxState().FinishFrame();
         }},
    });
}

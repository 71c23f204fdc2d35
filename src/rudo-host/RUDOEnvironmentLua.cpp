// The script face of "RUDOEnvironment": its constants, "setValue", and the
// identifier functions.
#include <stdexcept>
#include <string>

#include "rudo-host/JBDeviceId.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOEnvironment) {
    face.Constants({
        {"EVENT_VALUE_CHANGED", RUDOEnvironment::EVENT_VALUE_CHANGED},
        {"CONNECTION_TYPE_NONE", 0},
        {"CONNECTION_TYPE_WIFI", 1},
        {"CONNECTION_TYPE_WWAN", 2},
        {"OS_BRAND_AMAZON", "Amazon"},
        {"OS_BRAND_ANDROID", "Android"},
        {"OS_BRAND_IOS", "iOS"},
        {"OS_BRAND_LINUX", "Linux"},
        {"OS_BRAND_NOOK", "Nook"},
        {"OS_BRAND_OSX", "OSX"},
        {"OS_BRAND_WINDOWS", "Windows"},
        {"OS_BRAND_UNAVAILABLE", "Unavailable"},
    });
    face.Methods({
        // setValue (key, value): the top two values of the call.
        {"setValue", "",
         [](RUDOEnvironment& self, RUDOLuaCall& call) {
             if (!call.IsType(call.Position(), LUA_TSTRING) || call.GetTop() < call.Position() + 1) return;
             self.SetValue(call);
         }},
    });
    face.Functions({
        {"generateGUID", "",
         [](RUDOLuaCall& call) {
             try {
                 call.Return(GenerateGUID());
             } catch (const std::exception& e) {
                 // The random source is missing: report it, give no identifier.
                 RUDOLogMgr::LogF(call.GetLuaState(), LOG_ERROR, "%s\n", e.what());
             }
         }},
        {"getMACAddress", "", [](RUDOLuaCall& call) { call.Return(GetMACAddress()); }},
    });
}

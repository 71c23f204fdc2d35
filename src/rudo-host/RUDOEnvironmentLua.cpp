// The script face of "RUDOEnvironment": its constants, "setValue", and the
// identifier functions.
#include <stdexcept>
#include <string>

#include "rudo-host/JBDeviceId.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local linux = RUDOEnvironment.osBrand == RUDOEnvironment.OS_BRAND_LINUX
/// local id = RUDOEnvironment.generateGUID()   -- a new random identifier
/// RUDOEnvironment.setValue("slot", id)        -- read back as RUDOEnvironment.slot
RUDO_LUA_FACE(RUDOEnvironment) {
    face.Constants({
        /// Event, listener(key, value): a value of the environment table changed (set by the host or `setValue`); set it with `RUDOEnvironment.setListener`.
        {"EVENT_VALUE_CHANGED", RUDOEnvironment::EVENT_VALUE_CHANGED},
        /// Connection type: no network connection.
        {"CONNECTION_TYPE_NONE", 0},
        /// Connection type: a local network (wireless or wired).
        {"CONNECTION_TYPE_WIFI", 1},
        /// Connection type: a mobile network.
        {"CONNECTION_TYPE_WWAN", 2},
        /// Value of `RUDOEnvironment.osBrand` on Amazon's tablets.
        {"OS_BRAND_AMAZON", "Amazon"},
        /// Value of `RUDOEnvironment.osBrand` on Android.
        {"OS_BRAND_ANDROID", "Android"},
        /// Value of `RUDOEnvironment.osBrand` on iOS.
        {"OS_BRAND_IOS", "iOS"},
        /// Value of `RUDOEnvironment.osBrand` on Linux (the value this host sets).
        {"OS_BRAND_LINUX", "Linux"},
        /// Value of `RUDOEnvironment.osBrand` on Nook tablets.
        {"OS_BRAND_NOOK", "Nook"},
        /// Value of `RUDOEnvironment.osBrand` on macOS.
        {"OS_BRAND_OSX", "OSX"},
        /// Value of `RUDOEnvironment.osBrand` on Windows.
        {"OS_BRAND_WINDOWS", "Windows"},
        /// Value of `RUDOEnvironment.osBrand` when the system cannot be told.
        {"OS_BRAND_UNAVAILABLE", "Unavailable"},
    });
    face.Methods({
        // setValue (key, value): the top two values of the call.
        /// (key: string, value: any) -> nothing
        /// Stores a value in the environment table (read back as `RUDOEnvironment[key]`) and calls the EVENT_VALUE_CHANGED listener with (key, value); the last two arguments are read, so call it with a dot.
        {"setValue", "",
         [](RUDOEnvironment& self, RUDOLuaCall& call) {
             if (!call.IsType(call.Position(), LUA_TSTRING) || call.GetTop() < call.Position() + 1) return;
             self.SetValue(call);
         }},
    });
    face.Functions({
        /// () -> guid: string or nothing
        /// Class function: a new random identifier, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lowercase hex; nothing (reported) when the system's random source cannot be read.
        {"generateGUID", "",
         [](RUDOLuaCall& call) {
             try {
                 call.Return(GenerateGUID());
             } catch (const std::exception& e) {
                 // The random source is missing: report it, give no identifier.
                 RUDOLogMgr::LogF(call.GetLuaState(), LOG_ERROR, "%s\n", e.what());
             }
         }},
        /// () -> address: string
        /// Class function: twelve uppercase hex digits naming this machine, the same on every run (a stand-in made from the machine id when no network adapter has one).
        {"getMACAddress", "", [](RUDOLuaCall& call) { call.Return(GetMACAddress()); }},
    });
}

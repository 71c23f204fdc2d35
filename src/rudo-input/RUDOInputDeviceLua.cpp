// The device's class functions; its instances have only the object base's
// methods and the sensors published as fields.
#include "rudo-input/RUDOInputDevice.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local device = RUDOInputMgr.device                     -- the keyboard and mouse
/// local info = RUDOInputDevice.getHardwareInfo(device)
RUDO_LUA_FACE(RUDOInputDevice) {
    face.Functions({
        /// (device: RUDOInputDevice) -> info: string
        /// What the device says about its hardware.
        {"getHardwareInfo", "U",
         [](RUDOLuaCall& call) {
             if (RUDOInputDevice* device = call.NextObject<RUDOInputDevice>()) call.Return(device->mHardwareInfo);
         }},
    });
}

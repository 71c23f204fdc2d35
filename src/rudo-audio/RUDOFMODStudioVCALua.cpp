// The VCA's script face: six methods; "getFaderLevel" and "setFaderLevel"
// are the volume's second names.
#include "rudo-audio/RUDOFMODStudioBus.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using Va = RUDOFMODStudioVCA;

void VcaGetVolume(Va& self, RUDOLuaCall& call) {
    if (!self.mHandle) return;
    float volume = 0;
    if (RUDOFMODStudioCheck(FMOD_Studio_VCA_GetVolume(self.Handle(), &volume, nullptr))) call.Return(volume);
}
void VcaSetVolume(Va& self, RUDOLuaCall& call) {
    const float volume = call.Next(1.0f);
    if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_VCA_SetVolume(self.Handle(), volume));
}

}  // namespace

RUDO_LUA_FACE(RUDOFMODStudioVCA) {
    face.Methods({
        /// () -> volume: number
        /// The VCA's volume (a second name of `getVolume`).
        {"getFaderLevel", "U", VcaGetVolume},
        /// () -> id: string
        /// The VCA's GUID text; nothing (printed) on a failure or for a VCA made by `new`.
        {"getID", "U",
         [](Va& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_VCA_GetID(self.Handle(), &id))) call.Return(RUDOFMODStudioGuidText(id));
         }},
        /// () -> path: string
        /// The VCA's path ("vca:/music"); nothing (printed) on a failure.
        {"getPath", "U",
         [](Va& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_VCA_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        /// () -> volume: number
        /// The VCA's volume as last set; nothing on a failure.
        {"getVolume", "U", VcaGetVolume},
        /// (volume: number = 1) -> nothing
        /// Sets the VCA's volume (a second name of `setVolume`).
        {"setFaderLevel", "UN", VcaSetVolume},
        /// (volume: number = 1) -> nothing
        /// Sets the gain the VCA puts on every bus it controls (0 silent, 1 unchanged).
        {"setVolume", "UN", VcaSetVolume},
    });
}

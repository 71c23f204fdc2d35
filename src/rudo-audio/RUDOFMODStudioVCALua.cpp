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
        {"getFaderLevel", "U", VcaGetVolume},
        {"getID", "U",
         [](Va& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_VCA_GetID(self.Handle(), &id))) call.Return(RUDOFMODStudioGuidText(id));
         }},
        {"getPath", "U",
         [](Va& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_VCA_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        {"getVolume", "U", VcaGetVolume},
        {"setFaderLevel", "UN", VcaSetVolume},
        {"setVolume", "UN", VcaSetVolume},
    });
}

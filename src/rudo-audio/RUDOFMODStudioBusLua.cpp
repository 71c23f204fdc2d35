// The bus's script face: 14 methods; "getFaderLevel" and "setFaderLevel"
// are the volume's second names. Nothing is returned (or asked of the
// layer) for a bus bound to nothing.
#include "rudo-audio/RUDOFMODStudioBus.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using Bu = RUDOFMODStudioBus;

void BusGetVolume(Bu& self, RUDOLuaCall& call) {
    if (!self.mHandle) return;
    float volume = 0;
    if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetVolume(self.Handle(), &volume, nullptr))) call.Return(volume);
}
void BusSetVolume(Bu& self, RUDOLuaCall& call) {
    const float volume = call.Next(1.0f);
    if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_SetVolume(self.Handle(), volume));
}

}  // namespace

RUDO_LUA_FACE(RUDOFMODStudioBus) {
    face.Methods({
        {"getChannelGroup", "U", [](Bu&, RUDOLuaCall&) {}},
        {"getFaderLevel", "U", BusGetVolume},
        {"getID", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetID(self.Handle(), &id))) call.Return(RUDOFMODStudioGuidText(id));
         }},
        {"getPath", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        {"getVolume", "U", BusGetVolume},
        {"isMute", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             bool mute = false;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetMute(self.Handle(), &mute))) call.Return(mute);
         }},
        {"isPaused", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             bool paused = false;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetPaused(self.Handle(), &paused))) call.Return(paused);
         }},
        {"lockChannelGroup", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (self.mHandle && RUDOFMODStudioCheck(FMOD_Studio_Bus_LockChannelGroup(self.Handle()))) call.Return(true);
         }},
        {"setFaderLevel", "UN", BusSetVolume},
        {"setMute", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             const bool mute = call.Next(true);
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_SetMute(self.Handle(), mute));
         }},
        {"setPaused", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             const bool paused = call.Next(true);
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_SetPaused(self.Handle(), paused));
         }},
        {"setVolume", "UN", BusSetVolume},
        {"stopAllEvents", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             // The argument says "immediately": the opposite sense of an instance's "stop".
             const bool immediately = call.Next(false);
             const FMOD_STUDIO_STOP_MODE mode = immediately ? FMOD_STUDIO_STOP_IMMEDIATE : FMOD_STUDIO_STOP_ALLOWFADEOUT;
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_StopAllEvents(self.Handle(), mode));
         }},
        {"unlockChannelGroup", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (self.mHandle && RUDOFMODStudioCheck(FMOD_Studio_Bus_UnlockChannelGroup(self.Handle())))
                 call.Return(true);
         }},
    });
}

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

/// local studio = RUDOFMODStudioMgr.createSystem()
/// studio:loadBankFile("tone.bank", true)
/// local sfx = studio:getBus("bus:/sfx")
/// sfx:setVolume(0.5)                      -- a gain: every event on the bus at half
RUDO_LUA_FACE(RUDOFMODStudioBus) {
    face.Methods({
        /// () -> nothing
        /// Returns nothing.
        {"getChannelGroup", "U", [](Bu&, RUDOLuaCall&) {}},
        /// () -> volume: number
        /// The bus's volume (a second name of `getVolume`).
        {"getFaderLevel", "U", BusGetVolume},
        /// () -> id: string
        /// The bus's GUID text; nothing (printed) on a failure or for a bus made by `new`.
        {"getID", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             FMOD_GUID id{};
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetID(self.Handle(), &id))) call.Return(RUDOFMODStudioGuidText(id));
         }},
        /// () -> path: string
        /// The bus's path ("bus:/sfx"); nothing (printed) on a failure.
        {"getPath", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             char path[1024];
             int retrieved = 0;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetPath(self.Handle(), path, sizeof path, &retrieved)))
                 call.Return(static_cast<const char*>(path));
         }},
        /// () -> volume: number
        /// The bus's volume as last set (1 unchanged); nothing on a failure.
        {"getVolume", "U", BusGetVolume},
        /// () -> muted: boolean
        /// Whether the bus is muted.
        {"isMute", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             bool mute = false;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetMute(self.Handle(), &mute))) call.Return(mute);
         }},
        /// () -> paused: boolean
        /// Whether the bus is paused.
        {"isPaused", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (!self.mHandle) return;
             bool paused = false;
             if (RUDOFMODStudioCheck(FMOD_Studio_Bus_GetPaused(self.Handle(), &paused))) call.Return(paused);
         }},
        /// () -> ok: true or nothing
        /// Keeps the bus's mixing in place even while nothing plays through it; true when done, nothing (printed) on a failure.
        {"lockChannelGroup", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (self.mHandle && RUDOFMODStudioCheck(FMOD_Studio_Bus_LockChannelGroup(self.Handle()))) call.Return(true);
         }},
        /// (volume: number = 1) -> nothing
        /// Sets the bus's volume (a second name of `setVolume`).
        {"setFaderLevel", "UN", BusSetVolume},
        /// (muted: boolean = true) -> nothing
        /// Mutes (or, with false, unmutes) all that plays through the bus; the events go on playing unheard.
        {"setMute", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             const bool mute = call.Next(true);
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_SetMute(self.Handle(), mute));
         }},
        /// (paused: boolean = true) -> nothing
        /// Pauses (or, with false, resumes) all that plays through the bus.
        {"setPaused", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             const bool paused = call.Next(true);
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_SetPaused(self.Handle(), paused));
         }},
        /// (volume: number = 1) -> nothing
        /// Sets the gain of all that plays through the bus (0 silent, 1 unchanged; above 1 louder).
        {"setVolume", "UN", BusSetVolume},
        /// (immediately: boolean = false) -> nothing
        /// Stops every event instance playing through the bus: letting them fade out by default, cut at once with true (the opposite sense of an instance's `stop`).
        {"stopAllEvents", "U*",
         [](Bu& self, RUDOLuaCall& call) {
             // The argument says "immediately": the opposite sense of an instance's "stop".
             const bool immediately = call.Next(false);
             const FMOD_STUDIO_STOP_MODE mode = immediately ? FMOD_STUDIO_STOP_IMMEDIATE : FMOD_STUDIO_STOP_ALLOWFADEOUT;
             if (self.mHandle) RUDOFMODStudioCheck(FMOD_Studio_Bus_StopAllEvents(self.Handle(), mode));
         }},
        /// () -> ok: true or nothing
        /// Lets go of the hold `lockChannelGroup` took; true when done.
        {"unlockChannelGroup", "U",
         [](Bu& self, RUDOLuaCall& call) {
             if (self.mHandle && RUDOFMODStudioCheck(FMOD_Studio_Bus_UnlockChannelGroup(self.Handle())))
                 call.Return(true);
         }},
    });
}

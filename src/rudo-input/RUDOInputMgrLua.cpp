// The input manager's script face: class-table functions of the singleton
// (RUDOInputMgr.deferEvents(true)), each returning nothing.
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOInputMgr) {
    using M = RUDOInputMgr;
    face.Constants({{"INPUT_EVENT", M::INPUT_EVENT},
                    {"FINISHED_UPDATE", M::FINISHED_UPDATE},
                    {"PLAYBACK_STOPPED", M::PLAYBACK_STOPPED}});
    face.Methods({
        {"autoTimestamp", "", [](M& self, RUDOLuaCall& call) { self.SetAutoTimestamp(call.Next(true)); }},
        {"deferEvents", "", [](M& self, RUDOLuaCall& call) { self.SetDefer(call.Next(false)); }},
        {"discardEvents", "", [](M& self, RUDOLuaCall&) { self.DiscardAll(); }},
        {"playback", "", [](M& self, RUDOLuaCall& call) { self.SetPlayback(call.Next(true)); }},
        {"setAutosuspend", "", [](M& self, RUDOLuaCall& call) { self.SetAutosuspend(call.Next(0.0)); }},
        {"setEventCallback", "",
         [](M& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mEventCallback, call, call.Position()); }},
        // A userdata that is no stream is reported and leaves no recorder.
        {"setRecorder", "",
         [](M& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOStream>() : nullptr;
             self.SetRecorder(stream);
         }},
        {"suspendEvents", "", [](M& self, RUDOLuaCall& call) { self.SetSuspended(call.Next(false)); }},
    });
}

// The input manager's script face: class-table functions of the singleton
// (RUDOInputMgr.deferEvents(true)), each returning nothing.
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local recording = RUDOMemStream.new()
/// recording:open()
/// RUDOInputMgr.setRecorder(recording)   -- every input record is copied into it from now on
/// RUDOInputMgr.setRecorder(nil)         -- stops recording
RUDO_LUA_FACE(RUDOInputMgr) {
    using M = RUDOInputMgr;
    face.Constants({
        /// First argument of the event callback: one input event was delivered.
        {"INPUT_EVENT", M::INPUT_EVENT},
        /// First argument of the event callback: the step's input is all delivered.
        {"FINISHED_UPDATE", M::FINISHED_UPDATE},
        /// First argument of the event callback: a playback stopped before the recording's end (then the byte offset and the reason).
        {"PLAYBACK_STOPPED", M::PLAYBACK_STOPPED},
    });
    face.Methods({
        /// (on: boolean = true) -> nothing
        /// Whether input records carry the time they arrived, counted from this call (else 0); playback does not pace by it: a played recording arrives whole in one step.
        {"autoTimestamp", "", [](M& self, RUDOLuaCall& call) { self.SetAutoTimestamp(call.Next(true)); }},
        /// (defer: boolean = false) -> nothing
        /// Keeps arriving input queued instead of delivering it each step, until turned off.
        {"deferEvents", "", [](M& self, RUDOLuaCall& call) { self.SetDefer(call.Next(false)); }},
        /// () -> nothing
        /// Drops every queued input event.
        {"discardEvents", "", [](M& self, RUDOLuaCall&) { self.DiscardAll(); }},
        /// (on: boolean = true) -> nothing
        /// Reads input from the recorder's stream, from its cursor, instead of the real devices: the next step parses all of it at once (set the recorder and seek its start first); live input is refused until playback(false).
        {"playback", "", [](M& self, RUDOLuaCall& call) { self.SetPlayback(call.Next(true)); }},
        /// (seconds: number = 0) -> nothing
        /// Drops input that arrives this long after the last step (a stalled game); 0 never drops.
        {"setAutosuspend", "", [](M& self, RUDOLuaCall& call) { self.SetAutosuspend(call.Next(0.0)); }},
        /// (callback: function = nil) -> nothing
        /// Calls callback(kind, ...) for each delivered input event and at the end of each step's input (INPUT_EVENT, FINISHED_UPDATE, PLAYBACK_STOPPED).
        {"setEventCallback", "",
         [](M& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mEventCallback, call, call.Position()); }},
        // A userdata that is no stream is reported and leaves no recorder.
        /// (stream: RUDOStream = nil) -> nothing
        /// Records every input event into the stream (or, with playback on, reads them from it); nil stops.
        {"setRecorder", "",
         [](M& self, RUDOLuaCall& call) {
             RUDOStream* stream = call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOStream>() : nullptr;
             self.SetRecorder(stream);
         }},
        /// (suspend: boolean = false) -> nothing
        /// Ignores all input while on.
        {"suspendEvents", "", [](M& self, RUDOLuaCall& call) { self.SetSuspended(call.Next(false)); }},
    });
}

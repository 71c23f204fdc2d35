// The listener's script face: the transform's rows, then ten methods.
#include "rudo-audio/RUDOFMODStudioListener.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local studio = RUDOFMODStudioMgr.createSystem()
/// local listener = studio:getListener(1)    -- 3D sound is heard from where it is
/// listener:setLoc(160, 120)                 -- a transform: place it, or attach it to the camera
RUDO_LUA_FACE(RUDOFMODStudioListener) {
    using L = RUDOFMODStudioListener;
    face.Methods({
        /// () -> index: number [0-based]
        /// Which of the system's listeners this is, from 0 (the system's `getListener(1)` is index 0).
        {"getIndex", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mIndex); }},
        /// () -> x, y, z: number
        /// The listener's forward axis in its own space (0, 0, 1 by default), turned by its rotation.
        {"getVectorForward", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVectorForward); }},
        /// () -> x, y, z: number
        /// The listener's up axis in its own space (0, 1, 0 by default).
        {"getVectorUp", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVectorUp); }},
        /// () -> x, y, z: number
        /// The velocity last set; the sound layer is always told zero.
        {"getVelocity", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVelocity); }},
        /// () -> weight: number
        /// How much this listener counts when several hear the same event (1 full, 0 not at all).
        {"getWeight", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mWeight); }},
        /// () -> active: boolean
        /// Whether the listener is among the system's `setNumListeners` count and so hears.
        {"isActive", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mActive); }},
        // A new axis reaches the layer with the node's next update; the
        // attributes are pushed as they stand.
        /// (x: number = 0, y: number = 0, z: number = 1) -> nothing
        /// Sets the forward axis in the listener's own space and tells the sound layer at once.
        {"setVectorForward", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVectorForward = call.Next(JBMetaVec3D<float>{0, 0, 1});
             self.PushAttributes();
         }},
        /// (x: number = 0, y: number = 1, z: number = 0) -> nothing
        /// Sets the up axis in the listener's own space and tells the sound layer at once.
        {"setVectorUp", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVectorUp = call.Next(JBMetaVec3D<float>{0, 1, 0});
             self.PushAttributes();
         }},
        // Kept for scripts; the layer is always sent a zero velocity.
        /// (x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// Stores a velocity that `getVelocity` answers; no Doppler shift follows, the layer is always told zero.
        {"setVelocity", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVelocity = call.Next(JBMetaVec3D<float>{0, 0, 0});
             self.PushAttributes();
         }},
        /// (weight: number = 1) -> nothing
        /// Sets how much this listener counts when several hear the same event (0 to 1).
        {"setWeight", "U*", [](L& self, RUDOLuaCall& call) { self.SetWeight(call.Next(1.0f)); }},
    });
}

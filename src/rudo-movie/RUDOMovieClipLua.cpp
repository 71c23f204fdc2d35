// Script face of the movie clip; the node and action rows come from its bases.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-movie/RUDOMovieClip.h"
#include "video-kit/VideoKit.h"

RUDO_LUA_FACE(RUDOMovieClip) {
    using F = RUDOMovieClip;
    face.Methods({
        {"load", "US", [](F& self, RUDOLuaCall& call) { call.Return(self.Load(call.Next(""))); }},
        {"getTexture", "U",
         [](F& self, RUDOLuaCall& call) {
             if (self.IsLoaded() && self.mTexture.Get()) call.Return(self.mTexture.Get());
         }},
        {"getSize", "U",
         [](F& self, RUDOLuaCall& call) {
             if (self.IsLoaded()) call.Return(self.mClip->getWidth(), self.mClip->getHeight());
         }},
        {"getDuration", "U",
         [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getDuration() : 0.0f); }},
        {"getFPS", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getFps() : 0.0f); }},
        {"getTimePosition", "U",
         [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getTimePosition() : 0.0f); }},
        {"getPriority", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mPriority); }},
        {"setPriority", "UN", [](F& self, RUDOLuaCall& call) { self.SetPriority(call.Next(1.0f)); }},
        {"getPlaybackSpeed", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mPlaybackSpeed); }},
        {"setPlaybackSpeed", "UN", [](F& self, RUDOLuaCall& call) { self.SetPlaybackSpeed(call.Next(1.0f)); }},
        {"isAutoRestart", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mAutoRestart); }},
        {"setAutoRestart", "U*", [](F& self, RUDOLuaCall& call) { self.SetAutoRestart(call.Next(true)); }},
        {"seek", "UN",
         [](F& self, RUDOLuaCall& call) {
             const float seconds = call.Next(0.0f);
             if (self.IsLoaded()) self.mClip->seek(seconds);
         }},
        {"seekToFrame", "UN",
         [](F& self, RUDOLuaCall& call) {
             const int frame = call.Next(0);
             if (self.IsLoaded()) self.mClip->seekToFrame(frame);
         }},
    });
}

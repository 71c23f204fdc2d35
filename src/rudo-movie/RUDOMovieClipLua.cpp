// Script face of the movie clip; the node and action rows come from its bases.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-movie/RUDOMovieClip.h"
#include "video-kit/VideoKit.h"

/// local clip = RUDOMovieClip.new()
/// local ok = clip:load("intro.ogv")   -- an Ogg Theora movie, no sound
/// clip:setAutoRestart(true)           -- plays again from the start at its end
/// clip:start()                        -- an action: the movie's time moves while it runs
RUDO_LUA_FACE(RUDOMovieClip) {
    using F = RUDOMovieClip;
    face.Methods({
        /// (path: string) -> ok: boolean
        /// Opens an Ogg Theora movie (.ogv, no sound) and starts decoding it ahead; true when it opened. Draw it with getTexture on a deck, and start the clip as an action to play it: the time moves only while the action runs.
        {"load", "US", [](F& self, RUDOLuaCall& call) { call.Return(self.Load(call.Next(""))); }},
        /// () -> texture: RUDOMovieClipTexture or nothing
        /// The texture each step's frame is written into (made by load, its own fill colour until the first frame); nothing before a load.
        {"getTexture", "U",
         [](F& self, RUDOLuaCall& call) {
             if (self.IsLoaded() && self.mTexture.Get()) call.Return(self.mTexture.Get());
         }},
        /// () -> width, height: integer [pixels] or nothing
        /// The movie's frame size; nothing before a load.
        {"getSize", "U",
         [](F& self, RUDOLuaCall& call) {
             if (self.IsLoaded()) call.Return(self.mClip->getWidth(), self.mClip->getHeight());
         }},
        /// () -> seconds: number
        /// The movie's length; 0 before a load.
        {"getDuration", "U",
         [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getDuration() : 0.0f); }},
        /// () -> fps: number
        /// The movie's frames per second; 0 before a load.
        {"getFPS", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getFps() : 0.0f); }},
        /// () -> seconds: number
        /// Where the movie is; 0 before a load.
        {"getTimePosition", "U",
         [](F& self, RUDOLuaCall& call) { call.Return(self.IsLoaded() ? self.mClip->getTimePosition() : 0.0f); }},
        /// () -> priority: number
        /// The decoding priority set.
        {"getPriority", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mPriority); }},
        /// (priority: number = 1) -> nothing
        /// How much of the decoding threads' time this movie gets against others playing; kept across loads.
        {"setPriority", "UN", [](F& self, RUDOLuaCall& call) { self.SetPriority(call.Next(1.0f)); }},
        /// () -> speed: number
        /// The playback speed set.
        {"getPlaybackSpeed", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mPlaybackSpeed); }},
        /// (speed: number = 1) -> nothing
        /// How fast the movie's time runs against the game's (2 plays twice as fast); kept across loads.
        {"setPlaybackSpeed", "UN", [](F& self, RUDOLuaCall& call) { self.SetPlaybackSpeed(call.Next(1.0f)); }},
        /// () -> restart: boolean
        /// Whether the movie starts again at its end.
        {"isAutoRestart", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mAutoRestart); }},
        /// (restart: boolean = true) -> nothing
        /// Whether the movie plays again from the start at its end (else it stays on its last frame); no event marks the end either way.
        {"setAutoRestart", "U*", [](F& self, RUDOLuaCall& call) { self.SetAutoRestart(call.Next(true)); }},
        /// (seconds: number = 0) -> nothing
        /// Jumps to this time in the movie; nothing before a load.
        {"seek", "UN",
         [](F& self, RUDOLuaCall& call) {
             const float seconds = call.Next(0.0f);
             if (self.IsLoaded()) self.mClip->seek(seconds);
         }},
        /// (frame: integer [0-based] = 0) -> nothing
        /// Jumps to this frame of the movie; nothing before a load.
        {"seekToFrame", "UN",
         [](F& self, RUDOLuaCall& call) {
             const int frame = call.Next(0);
             if (self.IsLoaded()) self.mClip->seekToFrame(frame);
         }},
    });
}

// RUDOMovieClip: an action and a node that plays one Ogg Theora movie into
// its texture. Load opens the file through the virtual file system and has
// the video kit decode it ahead; while the action runs the movie's time
// moves (from the step in which 3 frames are ready), and each node update
// writes the frame that is due into the clip's RUDOMovieClipTexture.
//
//     clip->Load("movies/intro.ogv");       // false: not found, no movie, headers cut short
//     clip->Start(...);                      // never ends by itself
//     prop->SetTexture(clip->mTexture.Get());
//
// Auto restart, priority and playback speed belong to the clip: they survive
// loads and are handed to every new kit clip.
//
// Threads: everything here runs on the update thread, except that in the
// two-thread loop (the render manager is asynchronous) the clip's node moves
// to the node manager's render group, so its node update, and with it the
// frame's upload, runs on the render thread at the render-state hand-over,
// where the graphics context is.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-movie/RUDOMovieClipTexture.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONode.h"

namespace theoraplayer {
class VideoClip;
}

class RUDOMovieClip : public virtual RUDONode, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMovieClip)
    RUDOMovieClip();
    ~RUDOMovieClip() override;

    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return mClip != nullptr; }

    bool IsDone() override { return false; }
    void OnUpdate(double step) override;
    bool ApplyAttrOp(uint32_t, RUDOAttribute&, uint32_t) override { return false; }
    void Update() override;

    void SetAutoRestart(bool value);
    void SetPriority(float value);
    void SetPlaybackSpeed(float value);

    theoraplayer::VideoClip* mClip = nullptr;  // the kit's manager owns it
    bool mStarted = false;
    bool mAutoRestart = false;
    float mPriority = 1.0f;
    float mPlaybackSpeed = 1.0f;
    RUDOLuaSharedPtr<RUDOMovieClipTexture> mTexture;
};

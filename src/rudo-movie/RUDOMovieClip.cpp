/*
 * Plays a movie by joining a video-kit clip to a texture. Load creates both, OnUpdate advances the
 * clip's time and schedules the node update, and Update then uploads the frame that is due and
 * gives it back to the kit. Until a load succeeds, both updates return at once.
 */
#include "rudo-movie/RUDOMovieClip.h"

#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-movie/RUDOMoviePlayer.h"
#include "rudo-movie/TheoraFileDataSourceInternal.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "video-kit/VideoKit.h"

namespace {

constexpr int kMoviePrecachedFrames = 16;
// Must stay within the 16 frames decoded ahead, or the movie could never start. With 2 frames
// ready it still waits, with 3 it starts.
constexpr int kMovieFramesToStart = 3;

}  // namespace

RUDOMovieClip::RUDOMovieClip() { JB_RTTI_INIT(RUDONode, RUDOAction); }

RUDOMovieClip::~RUDOMovieClip() { Unload(); }

// The old movie goes first, so a failed load leaves no clip rather than the previous one.
bool RUDOMovieClip::Load(const char* path) {
    Unload();
    if (!path || !theoraplayer::manager) return false;
    RUDOFileStream* stream = new RUDOFileStream;
    if (!stream->Open(path, JBFileStream::READ)) {
        // Nothing has retained the stream yet, so it is deleted directly.
        delete stream;
        return false;
    }
    // The kit owns the source from here (also when it makes no clip).
    auto* source = new TheoraFileDataSourceInternal(stream, "Theora", path);
    theoraplayer::VideoClip* clip =
        theoraplayer::manager->createVideoClip(source, theoraplayer::FORMAT_RGB, kMoviePrecachedFrames, false);
    if (!clip) return false;
    mClip = clip;
    RUDOMovieClipTexture* texture = new RUDOMovieClipTexture;
    texture->mWidth = uint32_t(clip->getWidth());
    texture->mHeight = uint32_t(clip->getHeight());
    texture->mDebugName = path;
    texture->FinishInit();
    texture->DoCPUCreate();
    mTexture.Set(this, texture);
    mStarted = false;
    clip->setAutoRestart(mAutoRestart);
    clip->setPriority(mPriority);
    clip->setPlaybackSpeed(mPlaybackSpeed);
    return true;
}

void RUDOMovieClip::Unload() {
    // Without the player the kit has already destroyed its clips with its shutdown.
    if (mClip && RUDOMoviePlayer::Get() && theoraplayer::manager) theoraplayer::manager->destroyVideoClip(mClip);
    mClip = nullptr;
    mStarted = false;
    mTexture.Set(this, nullptr);
}

void RUDOMovieClip::OnUpdate(double step) {
    if (!mClip) return;
    if (!mStarted) {
        // Returning here also skips ScheduleUpdate, so this step requests no upload while the
        // movie waits.
        if (mClip->getReadyFramesCount() < kMovieFramesToStart) return;
        mStarted = true;
        mClip->getTimer()->play();
    }
    mClip->update(float(step));
    // The upload needs the graphics context: in the two-thread loop that is
    // the render thread's, so the node update goes to the render group.
    if (RUDONodeMgr* nodes = RUDONodeMgr::Get()) {
        const RUDORenderMgr* render = RUDORenderMgr::Get();
        RUDONodeGroup* want = render && render->IsAsync() ? nodes->GetRenderGroup() : nodes->GetUpdateGroup();
        // Only a clip in the update group, the render group or no group is moved; one placed in
        // another group stays there.
        if (want && GetNodeGroup() != want && (GetNodeGroup() == nodes->GetUpdateGroup() ||
                                               GetNodeGroup() == nodes->GetRenderGroup() || !GetNodeGroup()))
            SetNodeGroup(want);
    }
    ScheduleUpdate();
}

void RUDOMovieClip::Update() {
    if (!mClip) return;
    theoraplayer::VideoFrame* frame = mClip->fetchNextFrame();
    if (!frame) return;
    if (RUDOMovieClipTexture* texture = mTexture.Get()) texture->UploadFrame(*frame);
    // Popped only after the upload, because the texture reads straight from the frame's memory. It
    // is popped even when nothing was uploaded, so the same frame is not fetched again.
    mClip->popFrame();
}

void RUDOMovieClip::SetAutoRestart(bool value) {
    mAutoRestart = value;
    if (mClip) mClip->setAutoRestart(value);
}

void RUDOMovieClip::SetPriority(float value) {
    mPriority = value;
    if (mClip) mClip->setPriority(value);
}

void RUDOMovieClip::SetPlaybackSpeed(float value) {
    mPlaybackSpeed = value;
    if (mClip) mClip->setPlaybackSpeed(value);
}

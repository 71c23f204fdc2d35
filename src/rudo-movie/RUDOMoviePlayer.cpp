/*
 * Counts initialised players so that the first Init starts the video kit and the last destructor
 * shuts it down; the module entries register the script classes, set up the context's player and
 * update it.
 */
#include "rudo-movie/RUDOMoviePlayer.h"

#include <string>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-movie/RUDOMovieClip.h"
#include "video-kit/VideoKit.h"

namespace {

// Initialised players of all contexts: the kit goes down with the last.
int gMoviePlayersUp = 0;

void MovieKitLog(const std::string& message) { RUDOLogMgr::LogF(nullptr, LOG_ERROR, "%s\n", message.c_str()); }

}  // namespace

RUDOMoviePlayer::RUDOMoviePlayer() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOMoviePlayer::~RUDOMoviePlayer() {
    // With two initialised players the count goes 2, 1, 0, and only the second destructor destroys
    // the kit; a player that was never initialised leaves the count alone.
    if (mInitialized && --gMoviePlayersUp == 0) theoraplayer::destroy();
}

void RUDOMoviePlayer::Init() {
    if (mInitialized) return;
    mInitialized = true;
    if (gMoviePlayersUp++ == 0) {
        theoraplayer::setLogFunction(MovieKitLog);
        theoraplayer::init(2);
    }
}

void RUDOMoviePlayer::Update() {
    if (mInitialized && theoraplayer::manager) theoraplayer::manager->update(0.0f);
}

void RUDOMovieContextInitialize() {
    RUDORegisterLuaClasses<RUDOMovieClip, RUDOMoviePlayer>();
    if (RUDOMoviePlayer* player = RUDOMoviePlayer::Affirm()) player->Init();
}

void RUDOMovieUpdate() {
    if (RUDOMoviePlayer* player = RUDOMoviePlayer::Get()) player->Update();
}

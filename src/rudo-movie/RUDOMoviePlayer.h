// RUDOMoviePlayer: the context's owner of the video kit. Init starts the
// kit (its manager with 2 worker threads); Update runs the kit manager's
// update with a step of 0 once per simulation step (a clip's time moves only
// through its own action); the player's destruction shuts the kit down,
// which stops its workers and destroys the clips still alive. The kit's
// manager is one object of the process: contexts that live at the same time
// share it, and the last initialised player shuts it down. Scripts see the
// player as the context's singleton class (it has no "new": a second owner
// of the kit would shut it down under the first).
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOMoviePlayer : public JBContextClass<RUDOMoviePlayer, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOMoviePlayer)
    RUDOMoviePlayer();
    ~RUDOMoviePlayer() override;

    void Init();
    void Update();
    bool IsInitialized() const { return mInitialized; }

    bool mInitialized = false;
};

// The module's entries: context start-up (classes, the player and its
// Init) and the per-step update after the simulation step.
void RUDOMovieContextInitialize();
void RUDOMovieUpdate();

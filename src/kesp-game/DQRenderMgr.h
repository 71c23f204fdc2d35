// DQRenderMgr: the game's per-context render manager. It holds the current
// camera, which scripts set directly ("setCurrentCamera") or through
// camera-change commands drawn in the render table (DQRenderCommand); the
// holder keeps the camera alive until it is replaced or the context ends.
// The command draws on the render thread while scripts may set the camera
// on the update thread, so the replacement is taken under a lock.
#pragma once

#include <mutex>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-sim/RUDONode.h"

class DQRenderMgr : public JBContextClass<DQRenderMgr, RUDONode> {
public:
    RUDO_LUA_SINGLETON_CLASS(DQRenderMgr)
    DQRenderMgr() { JB_RTTI_INIT(RUDONode); }
    ~DQRenderMgr() override { SetCurrentCamera(nullptr); }

    // The old camera released, the new one (or none) retained.
    void SetCurrentCamera(RUDOCamera* camera) {
        JBStrongPtr<RUDOCamera> old;
        {
            std::lock_guard<std::mutex> hold(mLock);
            old = std::move(mCurrentCamera);
            mCurrentCamera = camera;
        }
        // `old` lets go here, outside the lock.
    }
    // The current camera, with a count of its own for the caller.
    JBStrongPtr<RUDOCamera> GetCurrentCamera() {
        std::lock_guard<std::mutex> hold(mLock);
        return mCurrentCamera;
    }

private:
    std::mutex mLock;
    JBStrongPtr<RUDOCamera> mCurrentCamera;
};

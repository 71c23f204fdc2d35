#include "rudo-steer/RUDOSteerController.h"

#include <cmath>

#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerLimiter.h"

RUDOSteerController::~RUDOSteerController() {
    // The root is kept natively until here (and each group keeps its
    // children so), so the tree can be let go even while the runtime drops
    // every hold at its close: nothing evaluates it any more.
    if (RUDOSteerBehaviourRoot* root = mRoot) {
        mRoot = nullptr;
        root->ClearBehaviours(true);
        root->mController = nullptr;
        LuaRelease(root);
        root->Release();
    }
    if (mLimiter) LuaRelease(mLimiter);
    mLimiter = nullptr;
}

RUDOSteerBehaviourRoot* RUDOSteerController::AffirmRoot() {
    if (!mRoot) {
        mRoot = new RUDOSteerBehaviourRoot;
        mRoot->mController = this;
        mRoot->Retain();
        LuaRetain(mRoot);
    }
    return mRoot;
}

RUDOSteerLimiter* RUDOSteerController::GetLimiter() {
    if (!mLimiter) SetLimiter(new RUDOSteerLimiter);
    return mLimiter;
}

void RUDOSteerController::SetLimiter(RUDOSteerLimiter* limiter) {
    if (!limiter || limiter == mLimiter) return;
    LuaRetain(limiter);
    if (mLimiter) LuaRelease(mLimiter);
    mLimiter = limiter;
}

void RUDOSteerController::OnUpdate(double step) {
    mTotalTime += step;
    if (!mRoot || step == 0.0) return;
    RUDOSteerOutput steering;
    GetLimiter();
    bool ok = mRoot->CalculateSteering(steering, mTotalTime, step);
    // A steering that is not a number everywhere (a script's, or a
    // parameter a script left degenerate) would carry into the body's
    // velocity and location: it counts as none.
    if (ok && !(std::isfinite(steering.mLinear.x) && std::isfinite(steering.mLinear.y) &&
                std::isfinite(steering.mLinear.z) && std::isfinite(steering.mAngular))) {
        ok = false;
        steering.Zero();
    }
    if (ok) ApplySteering(steering, mTotalTime, step);
    mLastSteering = steering;
}

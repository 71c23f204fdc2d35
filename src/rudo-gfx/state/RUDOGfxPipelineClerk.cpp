#include "rudo-gfx/state/RUDOGfxPipelineClerk.h"

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"

RUDOGfxPipeline::~RUDOGfxPipeline() {
    for (JBGfxRetained* r : mRetained) delete r;
}

RUDOGfxPipelineClerk::~RUDOGfxPipelineClerk() {
    for (RUDOGfxPipeline*& p : mPipelines) {
        delete p;
        p = nullptr;
    }
    delete mImmediate;
}

void RUDOGfxPipelineClerk::AffirmImmediate() {
    if (mImmediate) return;
    if (JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice()) mImmediate = device->CreateImmediate();
}

JBGfx* RUDOGfxPipelineClerk::SelectDrawingAPI(uint32_t pipeline) {
    mCurrent = mImmediate;
    if (pipeline < TOTAL_PIPELINES && mPipelines[pipeline]) {
        mCurrent = mPipelines[pipeline]->mCurrent;
    } else if (pipeline == LOADING_PIPELINE) {
        return SelectDrawingAPI(DRAWING_PIPELINE);
    }
    return mCurrent;
}

void RUDOGfxPipelineClerk::BeginFrame(RUDOGfxStateGPUCache& gpu) {
    mCurrent = mImmediate;
    if (mPipelines[LOADING_PIPELINE]) {
        mCurrent = mPipelines[LOADING_PIPELINE]->mCurrent;
    } else {
        SelectDrawingAPI(DRAWING_PIPELINE);
    }
    JBGfx* first = mCurrent;
    if (first) gpu.ResetState();
    mCurrent = mImmediate;
    if (mPipelines[DRAWING_PIPELINE]) mCurrent = mPipelines[DRAWING_PIPELINE]->mCurrent;
    if (mCurrent && mCurrent != first) gpu.ResetState();
}

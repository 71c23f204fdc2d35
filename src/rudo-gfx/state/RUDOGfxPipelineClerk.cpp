/*
 * Chooses the command interface that drawing goes to. A lookup takes a pipeline's own interface
 * when that pipeline exists and otherwise ends at the immediate one, which AffirmImmediate makes
 * once a device is there. Until then, and without pipelines, the selections yield null and
 * BeginFrame resets nothing.
 */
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
    delete mImmediate.exchange(nullptr);
}

void RUDOGfxPipelineClerk::AffirmImmediate() {
    if (mImmediate.load()) return;
    if (JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice()) mImmediate.store(device->CreateImmediate());
}

JBGfx* RUDOGfxPipelineClerk::PipelineCurrent(uint32_t pipeline) const {
    if (pipeline < TOTAL_PIPELINES && mPipelines[pipeline]) return mPipelines[pipeline]->mCurrent;
    if (pipeline == LOADING_PIPELINE) return PipelineCurrent(DRAWING_PIPELINE);
    return mImmediate.load();
}

JBGfx* RUDOGfxPipelineClerk::SelectDrawingAPI(uint32_t pipeline) {
    JBGfx* selected = PipelineCurrent(pipeline);
    mCurrent.store(selected);
    return selected;
}

// When loading and drawing resolve to the same interface, the second reset is skipped; a null
// interface is not reset either.
void RUDOGfxPipelineClerk::BeginFrame(RUDOGfxStateGPUCache& gpu) {
    JBGfx* first = PipelineCurrent(LOADING_PIPELINE);
    if (first) gpu.ResetState();
    JBGfx* drawing = PipelineCurrent(DRAWING_PIPELINE);
    mCurrent.store(drawing);
    if (drawing && drawing != first) gpu.ResetState();
}

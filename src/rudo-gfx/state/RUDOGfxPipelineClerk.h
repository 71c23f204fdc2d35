// RUDOGfxPipelineClerk: owns the immediate command interface and decides
// which interface is current. It knows two pipelines, drawing and loading,
// each of which could carry recording interfaces; none is made in this
// system, so the immediate interface is current at all times.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class JBGfx;
class JBGfxRetained;
class RUDOGfxStateGPUCache;

// What a pipeline would hold: its recording interfaces and the current one.
struct RUDOGfxPipeline {
    ~RUDOGfxPipeline();
    std::vector<JBGfxRetained*> mRetained;  // owned
    std::vector<JBGfxRetained*> mFree;
    std::vector<JBGfxRetained*> mPending;
    JBGfx* mCurrent = nullptr;
};

class RUDOGfxPipelineClerk {
public:
    enum : uint32_t { DRAWING_PIPELINE = 0, LOADING_PIPELINE = 1, TOTAL_PIPELINES = 2 };

    RUDOGfxPipelineClerk() = default;
    virtual ~RUDOGfxPipelineClerk();
    RUDOGfxPipelineClerk(const RUDOGfxPipelineClerk&) = delete;
    RUDOGfxPipelineClerk& operator=(const RUDOGfxPipelineClerk&) = delete;

    void AffirmImmediate();
    void UseImmediate() { mCurrent.store(mImmediate.load()); }
    JBGfx* SelectDrawingAPI(uint32_t pipeline);
    // Resets the GPU state once on every distinct interface drawn into.
    void BeginFrame(RUDOGfxStateGPUCache& gpu);
    void SetPipelineLogging(bool enable) { mPipelineLogging = enable; }
    bool GetPipelineLogging() const { return mPipelineLogging; }

    // Either thread may ask at any time: the update thread does when it
    // drops an object that holds device state (the collector taking a
    // prop), while the render thread begins a frame.
    JBGfx* GetCurrent() const { return mCurrent.load(); }
    JBGfx* GetImmediate() const { return mImmediate.load(); }

private:
    // The interface the pipeline draws with (the immediate one without a
    // pipeline; the loading pipeline falls back to the drawing one).
    JBGfx* PipelineCurrent(uint32_t pipeline) const;

    // Single words read from both threads, written by the thread that
    // renders: atomic. The current one only ever takes its final value (no
    // passing value a reader could see).
    std::atomic<JBGfx*> mImmediate{nullptr};  // owned
    RUDOGfxPipeline* mPipelines[TOTAL_PIPELINES] = {nullptr, nullptr};
    std::atomic<JBGfx*> mCurrent{nullptr};
    bool mPipelineLogging = false;
};

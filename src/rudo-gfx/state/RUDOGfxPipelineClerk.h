// RUDOGfxPipelineClerk: owns the immediate command interface and decides
// which interface is current. It knows two pipelines, drawing and loading,
// each of which could carry recording interfaces; none is made in this
// system, so the immediate interface is current at all times.
#pragma once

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
    void UseImmediate() { mCurrent = mImmediate; }
    JBGfx* SelectDrawingAPI(uint32_t pipeline);
    // Resets the GPU state once on every distinct interface drawn into.
    void BeginFrame(RUDOGfxStateGPUCache& gpu);
    void SetPipelineLogging(bool enable) { mPipelineLogging = enable; }
    bool GetPipelineLogging() const { return mPipelineLogging; }

    JBGfx* GetCurrent() const { return mCurrent; }
    JBGfx* GetImmediate() const { return mImmediate; }

private:
    JBGfx* mImmediate = nullptr;  // owned
    RUDOGfxPipeline* mPipelines[TOTAL_PIPELINES] = {nullptr, nullptr};
    JBGfx* mCurrent = nullptr;
    bool mPipelineLogging = false;
};

// Sprites submitted per second through the sprite deck into the vertex
// cache, beside the graphics-manager bench's quad-writing loop (the same
// quads written straight into the cache with the state set once). The
// deck's path is the one a prop takes per sprite: Draw of an item, its
// material pushed (texture and the built-in deck shader), the graphics state
// loaded, the quad copied and written, the frame popped. A frame is 1000
// sprites, flushed to a recording command interface that answers like an
// immediate one; both paths record the same bytes (checked), so the
// difference is the deck's own work.
//
//   rudo-deck_sprite_deck_bench [sprites [repetitions]]   (defaults 2000000 and 5)
//   (JB_BENCH_SMOKE set: 4000 sprites, 1 repetition, a run check only)
#include <cstdio>
#include <cstdlib>

#include "../../rudo-gfx/bench/GfxBenchContext.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "testing/JBBenchTiming.h"

namespace {

class SpriteBenchTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(SpriteBenchTexture)
    SpriteBenchTexture() {
        JB_RTTI_INIT(RUDOTextureBase);
        mWidth = mHeight = 2;
    }
    ~SpriteBenchTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        JBGfxTextureDesc desc;
        desc.width = desc.height = 2;
        mTexture = ActiveGfx()->CreateTexture(desc);
        return true;
    }
};

constexpr int kSpriteBenchQuads = 64;
constexpr long kSpriteBenchFrame = 1000;

// Quad q: a 2 x 2 unit square on an 8 x 8 grid.
JBQuad SpriteBenchQuad(int q) {
    JBQuad quad;
    const float x = static_cast<float>(q % 8) * 4.0f, y = static_cast<float>(q / 8) * 4.0f;
    quad.Init(x, y, x + 2.0f, y + 2.0f);
    return quad;
}

}  // namespace

RUDO_LUA_FACE(SpriteBenchTexture) {}

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long n = argc > 1 ? std::atol(argv[1]) : smoke ? 4000 : 2000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    if (n <= 0 || runs <= 0) return 1;

    gfxbench::RecordingContext opened = gfxbench::OpenRecordingContext();
    JBContext* context = opened.context;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    RUDOGfxMgr* mgr = opened.mgr;
    gfxbench::Recorder& recorder = *opened.recorder;
    RUDOGfxState& state = mgr->GetGfxState();
    RUDOMaterialMgr::Affirm();
    RUDOShader* shader = RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER);
    shader->GetProgram()->FinishInit();
    JBStrongPtr<SpriteBenchTexture> texture = new SpriteBenchTexture();
    texture->FinishInit();
    mgr->GetResourceClerk().Update();

    JBStrongPtr<RUDOSpriteDeck2D> deck = new RUDOSpriteDeck2D();
    deck->AffirmMaterialBatch()->SetTexture(0, texture);
    JBQuad uv;
    uv.Init(0.0f, 1.0f, 1.0f, 0.0f);
    for (int q = 0; q < kSpriteBenchQuads; ++q) {
        deck->SetQuad(static_cast<uint32_t>(q), SpriteBenchQuad(q));
        deck->SetUVQuad(static_cast<uint32_t>(q), uv);
        deck->SetSprite(static_cast<uint32_t>(q), static_cast<uint32_t>(q), static_cast<uint32_t>(q), 0);
    }
    JBQuad quads[kSpriteBenchQuads];
    for (int q = 0; q < kSpriteBenchQuads; ++q) quads[q] = SpriteBenchQuad(q);

    auto endFrame = [&] {
        state.FlushToGPU();
        recorder.GetStream().Clear();
    };
    auto viaDeck = [&](long count) {
        for (long k = 0; k < count; ++k) {
            deck->Draw(static_cast<uint32_t>(k));
            if (k % kSpriteBenchFrame == kSpriteBenchFrame - 1) endFrame();
        }
        endFrame();
    };
    // The quad bench's loop: the state set once, then the quads written.
    auto quadLoop = [&](long count) {
        state.SetShader(shader);
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetTexture(texture, 0);
        for (long k = 0; k < count; ++k) {
            state.WriteQuad(quads[k % kSpriteBenchQuads], uv);
            if (k % kSpriteBenchFrame == kSpriteBenchFrame - 1) endFrame();
        }
        endFrame();
    };

    // Both paths record the same commands for the same sprites.
    viaDeck(3);
    quadLoop(3);
    // The bytes one run of 100 sprites records.
    auto bytesOf = [&](bool useDeck) {
        recorder.GetStream().Clear();
        for (long k = 0; k < 100; ++k) {
            if (useDeck)
                deck->Draw(static_cast<uint32_t>(k));
            else
                state.WriteQuad(quads[k % kSpriteBenchQuads], uv);
        }
        state.FlushToGPU();
        const uint64_t bytes = recorder.GetStream().GetLength();
        recorder.GetStream().Clear();
        return bytes;
    };
    state.SetShader(shader);
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetTexture(texture, 0);
    const uint64_t quadBytes = bytesOf(false);
    const uint64_t deckBytes = bytesOf(true);
    if (deckBytes != quadBytes || deckBytes == 0) {
        std::printf("sprite_deck_bench: the paths record %llu and %llu bytes\n",
                    static_cast<unsigned long long>(deckBytes), static_cast<unsigned long long>(quadBytes));
        return 1;
    }

    double td = 0, tq = 0;
    jbbench::BestPair(
        runs, [&] { viaDeck(n); }, [&] { quadLoop(n); }, &td, &tq);
    std::printf("%ld sprites in frames of %ld, best of %d runs:\n", n, kSpriteBenchFrame, runs);
    std::printf("%-40s engine %12.0f   quad-writing loop %12.0f   ratio %.2f\n",
                "sprites/s into the vertex cache:", n / td, n / tq, (n / td) / (n / tq));

    deck.Release();
    texture.Release();
    mgr->SetActiveGfx(nullptr);
    runtime->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
    return 0;
}

// Skeletons animated and drawn per frame, beside the 60 Hz frame budget.
//
// 100 skeletons of 30 bones (a chain, one region attachment per bone), each
// played by a RUDOSpineAnimation whose two tracks mix a looping swing over
// a looping sway, and drawn whole (RUDOSpineSkeletonSimple: world
// transforms at draw, every slot's triangles written into the vertex cache)
// on the recording graphics interface, whose commands go nowhere. The
// reference is the frame budget of 60 Hz, 16.7 ms: the figure is the time
// of one frame of all of them and its share of that budget.
//
//   rudo-skeleton_skeleton_bench      (JB_BENCH_SMOKE: 5 skeletons, 10 frames)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-gfx/bench/GfxBenchContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-skeleton/RUDOSpineAnimation.h"
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {

constexpr int kBones = 30;

// A chain of kBones bones, a region per bone, and two looping animations.
std::string ChainJson() {
    std::string bones = R"({"name":"b0"})", slots, skin, swing, sway;
    for (int i = 1; i < kBones; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) +
                 "\",\"x\":8,\"length\":8,\"rotation\":3}";
    for (int i = 0; i < kBones; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + n + "\",\"attachment\":\"r\"}";
        skin += std::string(i ? "," : "") + "\"s" + n + "\":{\"r\":{\"x\":4,\"width\":8,\"height\":4}}";
        swing += std::string(i ? "," : "") + "\"b" + n +
                 "\":{\"rotate\":[{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]},{\"time\":1,\"angle\":20},"
                 "{\"time\":2,\"angle\":0}]}";
        sway += std::string(i ? "," : "") + "\"b" + n +
                "\":{\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":1.5,\"x\":1,\"y\":2},{\"time\":3,\"x\":0,"
                "\"y\":0}],\"scale\":[{\"time\":0,\"x\":1,\"y\":1},{\"time\":3,\"x\":1.1,\"y\":0.9}]}";
    }
    return "{\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skin +
           "}},\"animations\":{\"swing\":{\"bones\":{" + swing + "}},\"sway\":{\"bones\":{" + sway + "}}}}";
}

}  // namespace


int main() {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int skeletons = smoke ? 5 : 100;
    const int frames = smoke ? 10 : 600;
    jb_vfs_init();
    gfxbench::RecordingContext opened = gfxbench::OpenRecordingContext();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();

    const char* atlasText = "\npage.png\nsize: 16,16\nr\n  xy: 0, 0\n  size: 8, 4\n";
    skAtlas* atlas = skAtlas_parse(atlasText, static_cast<int>(std::string(atlasText).size()), "", nullptr);
    const std::string json = ChainJson();
    {
        // The data object reads through the runtime: give it the parsed data.
        skSkeletonJson* reader = skSkeletonJson_create(atlas);
        skSkeletonData* check = skSkeletonJson_readSkeletonData(reader, json.c_str());
        if (!check) {
            std::fprintf(stderr, "bench skeleton does not read: %s\n", reader->error);
            return 1;
        }
        skSkeletonData_dispose(check);
        skSkeletonJson_dispose(reader);
    }
    const std::string path = "/tmp/rudo_skeleton_bench_chain.json";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(json.data(), 1, json.size(), f);
        std::fclose(f);
    }
    JBStrongPtr<RUDOSpineSkeletonData> data(new RUDOSpineSkeletonData());
    if (!data->ReadSkeletonData(path.c_str(), atlas)) return 1;
    std::remove(path.c_str());

    std::vector<JBStrongPtr<RUDOSpineSkeletonSimple>> props;
    std::vector<JBStrongPtr<RUDOSpineAnimation>> anims;
    for (int i = 0; i < skeletons; ++i) {
        props.emplace_back(new RUDOSpineSkeletonSimple());
        props.back()->Load(data.Get(), 0.001f);
        anims.emplace_back(new RUDOSpineAnimation());
        RUDOSpineAnimation* anim = anims.back().Get();
        anim->mSkeletonData.Set(anim, data.Get());
        anim->mSkeleton.Set(anim, props.back().Get());
        anim->AddTrack()->AddSpan(0, "swing", true, 0.1f * i, 1e6f, false);
        RUDOSpineAnimationTrack* over = anim->AddTrack();
        RUDOSpineAnimationSpan* sway = over->AddSpan(0, "sway", true, 0, 1e6f, false);
        (void)sway;
        anim->mBlendFactor = 0.7f;  // the second track mixes over the first
    }

    RUDOGfxState& state = opened.mgr->GetGfxState();
    const double step = 1.0 / 60.0;
    double animSeconds = 0, drawSeconds = 0;
    float t = 0;
    for (int f = 0; f < frames; ++f) {
        const auto a0 = std::chrono::steady_clock::now();
        for (auto& anim : anims) anim->Apply(t, t + static_cast<float>(step));
        const auto a1 = std::chrono::steady_clock::now();
        for (auto& prop : props) prop->Draw(0);
        state.FlushToGPU();
        const auto a2 = std::chrono::steady_clock::now();
        animSeconds += std::chrono::duration<double>(a1 - a0).count();
        drawSeconds += std::chrono::duration<double>(a2 - a1).count();
        t += static_cast<float>(step);
    }
    const double frameMs = (animSeconds + drawSeconds) * 1000.0 / frames;
    const double budgetMs = 1000.0 / 60.0;
    std::printf("skeletons: %d of %d bones, %d frames%s\n", skeletons, kBones, frames, smoke ? " (smoke)" : "");
    std::printf("  animate: %.3f ms/frame, draw: %.3f ms/frame\n", animSeconds * 1000.0 / frames,
                drawSeconds * 1000.0 / frames);
    std::printf("  engine frame: %.3f ms  reference (60 Hz budget): %.3f ms  ratio: %.3f\n", frameMs, budgetMs,
                frameMs / budgetMs);
    anims.clear();
    props.clear();
    data = nullptr;
    skAtlas_dispose(atlas);
    JBContextMgr::Delete(opened.context);
    return 0;
}

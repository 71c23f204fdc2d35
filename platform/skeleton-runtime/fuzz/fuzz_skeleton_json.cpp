// The JSON skeleton reader over any text, with an atlas holding the regions
// the seeds name; data that reads is then posed as a game poses it: every
// skin set, every animation applied and mixed at times before, inside and
// past it (looped and not), the world transform updated and every shown
// attachment's world vertices computed. An input that makes applying an
// animation spin shows as a timeout.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "skeleton-runtime/SkRuntime.h"

namespace {

// The regions of the seed corpus (make_corpus.py writes skeletons that use them).
const char kAtlas[] =
    "\npage.png\nsize: 64, 64\nfilter: Linear, Linear\n"
    "body\n  xy: 0, 0\n  size: 16, 32\n  orig: 20, 36\n  offset: 2, 2\n"
    "arm\n  rotate: true\n  xy: 16, 0\n  size: 8, 24\n"
    "skin\n  xy: 32, 0\n  size: 32, 32\n"
    "arm2\n  xy: 0, 32\n  size: 8, 8\n  index: 3\n";

skAtlas* gAtlas = nullptr;

void Pose(skSkeleton* sk) {
    skSkeleton_updateWorldTransform(sk);
    std::vector<float> vertices;
    for (int i = 0; i < sk->slotsCount; ++i) {
        skSlot* slot = sk->slots[i];
        skAttachment* a = slot->attachment;
        if (!a) continue;
        vertices.assign(static_cast<size_t>(skAttachment_worldVerticesLength(a)) + 8, 0.0f);
        switch (a->type) {
            case SK_ATTACHMENT_REGION:
                skRegionAttachment_computeWorldVertices(reinterpret_cast<skRegionAttachment*>(a), slot->bone,
                                                        vertices.data());
                break;
            case SK_ATTACHMENT_MESH:
                skMeshAttachment_computeWorldVertices(reinterpret_cast<skMeshAttachment*>(a), slot, vertices.data());
                break;
            case SK_ATTACHMENT_WEIGHTED_MESH:
                skWeightedMeshAttachment_computeWorldVertices(reinterpret_cast<skWeightedMeshAttachment*>(a), slot,
                                                              vertices.data());
                break;
            default: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gAtlas = skAtlas_parse(kAtlas, static_cast<int>(sizeof kAtlas - 1), "", nullptr);
    return gAtlas ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // the reader wants a terminated text
    skSkeletonJson* reader = skSkeletonJson_create(gAtlas);
    skSkeletonData* skeleton = skSkeletonJson_readSkeletonData(reader, text.c_str());
    skSkeletonJson_dispose(reader);
    if (!skeleton) return 0;
    skSkeleton* sk = skSkeleton_create(skeleton);
    Pose(sk);
    for (int s = 0; s < skeleton->skinsCount; ++s) {
        skSkeleton_setSkin(sk, skeleton->skins[s]);
        skSkeleton_setSlotsToSetupPose(sk);
        Pose(sk);
    }
    skEvent* events[16];
    for (int i = 0; i < skeleton->animationsCount; ++i) {
        const skAnimation* animation = skeleton->animations[i];
        const float d = animation->duration;
        const float times[] = {-1.0f, 0.0f, 0.25f * d, 0.5f * d, d, d + 0.5f, 3.5f * d + 0.1f};
        float last = -1.0f;
        for (float t : times) {
            for (int loop = 0; loop < 2; ++loop) {
                int count = 0;
                skAnimation_apply(animation, sk, last, t, loop, events, &count, 16);
                skAnimation_mix(animation, sk, last, t, loop, events, &count, 16, 0.5f);
                Pose(sk);
            }
            last = t;
        }
        skSkeleton_setToSetupPose(sk);
    }
    skSkeleton_dispose(sk);
    skSkeletonData_dispose(skeleton);
    return 0;
}

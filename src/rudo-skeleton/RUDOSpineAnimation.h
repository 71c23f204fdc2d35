// RUDOSpineAnimation: a timer that plays animations of a skeleton's data on
// a skeleton prop, described as tracks of spans. Each update applies every
// due span of every track (the oldest active span of a track as the base
// pose, later ones over it, a span that has ended fading out over its mix
// duration) and reports the first keyed event of an application to the
// listener of EVENT_SPINE_ANIMATION_EVENT.
//
//     anim->Init(data); anim->SetSkeleton(prop);
//     RUDOSpineAnimationTrack* track = anim->AddTrack();
//     track->AddSpan(0, "walk", true, 0, 4, false);   // 4 s of looped walk
//     anim->Start(nullptr, false);
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-skeleton/RUDOSpineAnimationMixTable.h"
#include "rudo-skeleton/RUDOSpineSkeletonBase.h"
#include "rudo-skeleton/RUDOSpineSkeletonData.h"

struct skAnimation;
struct skEvent;
class RUDOSpineAnimation;

class RUDOSpineAnimationSpan : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAnimationSpan)
    RUDOSpineAnimationSpan() { JB_RTTI_INIT(RUDOLuaObject); }

    skAnimation* mAnimation = nullptr;
    float mStart = 0;
    float mLength = 0;
    float mOffset = 0;
    float mEnd = 0;
    float mMixDuration = 0;
    bool mLoop = false;
    bool mReverse = false;
};

class RUDOSpineAnimationTrack : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAnimationTrack)
    // Spans active at once in one track; later ones are not applied.
    static constexpr int MAX_ACTIVE_SPANS = 8;

    RUDOSpineAnimationTrack() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOSpineAnimationTrack() override { SetOwner(nullptr); }

    // The animation that made the track, through a weak handle: a track a
    // script keeps may outlive it.
    void SetOwner(RUDOSpineAnimation* owner);
    RUDOSpineAnimation* GetOwner() const;

    RUDOSpineAnimationSpan* AddSpan(float start, const char* name, bool loop, float offset, float length, bool reverse);
    bool RemoveSpan(RUDOSpineAnimationSpan* span) { return mSpans.Remove(span); }
    void Clear() { mSpans.Clear(); }
    // One application of a span from timer time `previous` to `time` (with
    // `weight` below 1 a mix); the events the runtime collected.
    int ApplySpan(RUDOSpineAnimationSpan* span, float previous, float time);
    int MixSpan(RUDOSpineAnimationSpan* span, float previous, float time, float weight);

    RUDOLuaSharedList<RUDOSpineAnimationSpan> mSpans;  // oldest first

private:
    JBRefCountedObjectHandle* mOwner = nullptr;

    int ApplySpanAt(RUDOSpineAnimationSpan* span, float previous, float time, float weight, bool mix);
};

class RUDOSpineAnimation : public virtual RUDOTimer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAnimation)
    enum : uint32_t {
        EVENT_SPINE_ANIMATION_START = 11,
        EVENT_SPINE_ANIMATION_END = 12,
        EVENT_SPINE_ANIMATION_COMPLETE = 13,
        EVENT_SPINE_ANIMATION_EVENT = 14,
    };
    // Fired events kept per application; the rest of one application's are dropped.
    static constexpr int EVENT_BUFFER_SIZE = 64;

    RUDOSpineAnimation();
    ~RUDOSpineAnimation() override;

    void OnUpdate(double step) override;
    // Every track's due spans from timer time `previous` to `time`; events
    // only when previous >= 0. Then the skeleton's UpdateSpine.
    void Apply(float previous, float time);
    RUDOSpineAnimationTrack* AddTrack();
    bool RemoveTrack(RUDOSpineAnimationTrack* track);
    void ReportSpineEvent(RUDOSpineAnimationTrack* track, int count);

    RUDOLuaSharedList<RUDOSpineAnimationTrack> mTracks;
    RUDOLuaSharedPtr<RUDOSpineSkeletonData> mSkeletonData;
    RUDOLuaSharedPtr<RUDOSpineSkeletonBase> mSkeleton;
    RUDOLuaSharedPtr<RUDOSpineAnimationMixTable> mMixTable;
    float mPreviousTime = 0;
    float mBlendFactor = 1;
    skEvent** mEvents = nullptr;
};

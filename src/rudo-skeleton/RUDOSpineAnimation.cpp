// Tracks and spans: making spans (with the mix table's durations), the
// weights of active spans, applying and mixing them, and event reports.
#include "rudo-skeleton/RUDOSpineAnimation.h"

#include <cstdlib>

#include "skeleton-runtime/SkRuntime.h"

// --- tracks and spans ---------------------------------------------------------------------------------

void RUDOSpineAnimationTrack::SetOwner(RUDOSpineAnimation* owner) {
    if (mOwner) mOwner->Release();
    mOwner = owner ? static_cast<JBRefCountedObject*>(owner)->GetHandle() : nullptr;
    if (mOwner && mOwner->GetRefCount() == 0) mOwner->Retain();
}

// Gives null once the handle no longer leads to an object, so callers must test the result each
// time. The cast down has to be dynamic because the animation class derives virtually from its
// bases.
RUDOSpineAnimation* RUDOSpineAnimationTrack::GetOwner() const {
    return mOwner && mOwner->GetObject() ? dynamic_cast<RUDOSpineAnimation*>(mOwner->GetObject()) : nullptr;
}

// Returns null, adding nothing, unless the owner is alive, has skeleton data and that data knows
// the name.
RUDOSpineAnimationSpan* RUDOSpineAnimationTrack::AddSpan(float start, const char* name, bool loop, float offset,
                                                         float length, bool reverse) {
    RUDOSpineAnimation* owner = GetOwner();
    RUDOSpineSkeletonData* data = owner ? owner->mSkeletonData.Get() : nullptr;
    skAnimation* animation = data && name ? data->FindAnimation(name) : nullptr;
    if (!animation) return nullptr;
    RUDOSpineAnimationSpan* span = new RUDOSpineAnimationSpan();
    span->mAnimation = animation;
    span->mStart = start;
    span->mOffset = offset;
    span->mLoop = loop;
    span->mReverse = reverse;
    // A negative length means the rest of the clip: a 2 s animation with offset 0.5 gets 1.5 s.
    span->mLength = length >= 0 ? length : animation->duration - offset;
    span->mEnd = start + span->mLength;
    // The fade belongs to the outgoing span, so the table's time goes on the span added last,
    // whatever its start time. Without an entry that span keeps the mix duration it has. This must
    // come before the Add below, or the new span would be found as its own predecessor.
    if (mSpans.Size() && owner->mMixTable.Get()) {
        RUDOSpineAnimationSpan* last = mSpans[mSpans.Size() - 1];
        if (const RUDOSpineAnimationMixEntry* entry = owner->mMixTable.Get()->GetMix(last->mAnimation->name, name))
            last->mMixDuration = entry->mMixDuration;
    }
    mSpans.Add(this, span);
    return span;
}

int RUDOSpineAnimationTrack::ApplySpanAt(RUDOSpineAnimationSpan* span, float previous, float time, float weight,
                                         bool mix) {
    RUDOSpineAnimation* owner = GetOwner();
    RUDOSpineSkeletonBase* prop = owner ? owner->mSkeleton.Get() : nullptr;
    skSkeleton* skeleton = prop ? prop->GetSkeleton() : nullptr;
    if (!skeleton) return 0;
    const float duration = span->mAnimation->duration;
    // Maps timer time to clip time. With start 2 and offset 0.5, time 3 gives 1.5; reversed in a 4
    // s clip it gives 2.5, so a forward step then runs from a larger clip time to a smaller one.
    auto animTime = [&](float t) {
        const float a = t - span->mStart + span->mOffset;
        return span->mReverse ? duration - a : a;
    };
    // Each application counts from zero into the one buffer the owner shares among its tracks, so
    // events must be reported before the next application.
    int count = 0;
    if (mix)
        skAnimation_mix(span->mAnimation, skeleton, animTime(previous), animTime(time), span->mLoop, owner->mEvents,
                        &count, RUDOSpineAnimation::EVENT_BUFFER_SIZE, weight);
    else
        skAnimation_apply(span->mAnimation, skeleton, animTime(previous), animTime(time), span->mLoop, owner->mEvents,
                          &count, RUDOSpineAnimation::EVENT_BUFFER_SIZE);
    return count;
}

int RUDOSpineAnimationTrack::ApplySpan(RUDOSpineAnimationSpan* span, float previous, float time) {
    return ApplySpanAt(span, previous, time, 1.0f, false);
}

int RUDOSpineAnimationTrack::MixSpan(RUDOSpineAnimationSpan* span, float previous, float time, float weight) {
    return ApplySpanAt(span, previous, time, weight, true);
}

// --- the animation -------------------------------------------------------------------------

RUDOSpineAnimation::RUDOSpineAnimation() {
    JB_RTTI_INIT(RUDOTimer);
    // Zeroed, so that the first entry reads as null until an application stores an event.
    mEvents = static_cast<skEvent**>(calloc(EVENT_BUFFER_SIZE, sizeof(skEvent*)));
}

RUDOSpineAnimation::~RUDOSpineAnimation() { free(mEvents); }

void RUDOSpineAnimation::OnUpdate(double step) {
    DoStep(static_cast<float>(step));
    // Read after DoStep, so that the interval applied runs from the time of the last update to the
    // new one.
    const float time = GetTime();
    Apply(mPreviousTime, time);
    mPreviousTime = time;
}

RUDOSpineAnimationTrack* RUDOSpineAnimation::AddTrack() {
    RUDOSpineAnimationTrack* track = new RUDOSpineAnimationTrack();
    track->SetOwner(this);
    mTracks.Add(this, track);
    return track;
}

bool RUDOSpineAnimation::RemoveTrack(RUDOSpineAnimationTrack* track) {
    if (!track || track->GetOwner() != this || !mTracks.Contains(track)) return false;
    // Done before the removal, which may drop the last reference to the track.
    track->SetOwner(nullptr);
    return mTracks.Remove(track);
}

// For each track, a first pass collects the active spans and gives just-ended ones their last
// application; a second pass then poses the active ones in list order. A negative `previous`, as
// the script's apply passes, poses without reporting events.
void RUDOSpineAnimation::Apply(float previous, float time) {
    RUDOSpineSkeletonBase* prop = mSkeleton.Get();
    if (!prop) return;
    const bool wantEvents = previous >= 0;
    // Reports run script code, which may change the track list: walk a copy.
    const std::vector<RUDOSpineAnimationTrack*> tracks(mTracks.begin(), mTracks.end());
    for (RUDOSpineAnimationTrack* track : tracks) {
        if (!mTracks.Contains(track)) continue;  // removed by a listener
        struct Active {
            RUDOSpineAnimationSpan* span;
            float weight;
        } active[RUDOSpineAnimationTrack::MAX_ACTIVE_SPANS];
        int activeCount = 0;
        const std::vector<RUDOSpineAnimationSpan*> spans(track->mSpans.begin(), track->mSpans.end());
        for (RUDOSpineAnimationSpan* span : spans) {
            if (span->mStart > time) continue;
            const float mix = span->mMixDuration;
            if (time <= span->mEnd + mix) {
                // With end 4 and mix 0.5, time 4.2 gives 1 - 0.2 / 0.5 = 0.6. Before the end the
                // result exceeds 1 and is clamped; a zero mix skips the division.
                float weight = mix > 0 ? 1.0f - (time - span->mEnd) / mix : 1.0f;
                if (weight > 1) weight = 1;
                if (activeCount < RUDOSpineAnimationTrack::MAX_ACTIVE_SPANS) active[activeCount++] = {span, weight};
            } else if (wantEvents && previous <= span->mEnd + mix) {
                // The step in which its mix ended: once more, for its last events.
                const int count = track->ApplySpan(span, previous, time);
                ReportSpineEvent(track, count);
            }
        }
        for (int i = 0; i < activeCount; ++i) {
            // The first active span ignores its own fade and serves as the base, but the blend
            // factor still scales it: at 0.5 even a lone span is mixed.
            const float weight = (i == 0 ? 1.0f : active[i].weight) * mBlendFactor;
            const int count = weight >= 0.99f ? track->ApplySpan(active[i].span, previous, time)
                                              : track->MixSpan(active[i].span, previous, time, weight);
            if (count > 0 && wantEvents) ReportSpineEvent(track, count);
        }
    }
    // Fetched again because a listener may have changed or cleared the skeleton during the
    // reports.
    if (RUDOSpineSkeletonBase* skeleton = mSkeleton.Get()) skeleton->UpdateSpine();
}

// Only the first buffered event reaches the listener; `count` merely tells whether there was one.
void RUDOSpineAnimation::ReportSpineEvent(RUDOSpineAnimationTrack* track, int count) {
    if (count <= 0 || !mEvents[0]) return;
    const skEvent* e = mEvents[0];
    FireListenerWithSelf(EVENT_SPINE_ANIMATION_EVENT, static_cast<RUDOLuaObject*>(track),
                         static_cast<const char*>(e->data->name), e->intValue, e->floatValue,
                         static_cast<const char*>(e->stringValue));
}

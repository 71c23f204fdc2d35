// Animations: their timelines' curves, and applying or mixing each kind of
// timeline onto a skeleton at a time (README.md gives the rules).
#include <cfloat>
#include <cmath>
#include <cstring>

#include "skeleton-runtime/SkRuntime.h"

namespace {

// The last key whose time is at or before `time` (keys from 0; -1 before the first).
int SkKeyAt(const skTimeline* t, float time) {
    // Each key fills stride floats with its time first, and the times must ascend for the halving
    // to work. With times 0, 1, 2 and time 1.5, mid 1 is kept in found, mid 2 is too late, and 1
    // comes back.
    int lo = 0, hi = t->framesCount - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (t->frames[mid * t->stride] <= time) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// Key k and the share of the way to key k + 1 at `time`; false before the first key.
// At or after the last key, k is the last and the share 0.
bool SkKeyShare(const skTimeline* t, float time, int* key, float* share) {
    if (t->framesCount == 0 || time < t->frames[0]) return false;
    // The test above has already turned away times before the first key, so k is not -1 here.
    const int k = SkKeyAt(t, time);
    *key = k;
    if (k >= t->framesCount - 1) {
        *share = 0;
        return true;
    }
    const float t0 = t->frames[k * t->stride], t1 = t->frames[(k + 1) * t->stride];
    // Two keys at the same time would divide by zero, so such a span counts as share 0.
    float p = t1 > t0 ? (time - t0) / (t1 - t0) : 0.0f;
    p = p < 0 ? 0 : p > 1 ? 1 : p;
    *share = skTimeline_curvePercent(t, k, p);
    return true;
}

// The value of column c at (key, share).
float SkKeyValue(const skTimeline* t, int key, float share, int c) {
    const float a = t->frames[key * t->stride + c];
    // The last key has no successor to read, so its value holds from there on.
    if (key >= t->framesCount - 1) return a;
    const float b = t->frames[(key + 1) * t->stride + c];
    return a + (b - a) * share;
}

// Into -180..180 in one step: a loop of subtractions would never end on a
// huge angle (a float of 1e30 minus 360 is the same float) or an infinity.
float SkWrapDegrees(float amount) {
    amount = std::fmod(amount, 360.0f);
    // 270 becomes -90, the same direction by the shorter turn; exactly 180 stays 180.
    if (amount > 180) amount -= 360;
    else if (amount < -180) amount += 360;
    return amount;
}

// Appends the events whose key time is after lastTime and at or before time. *count is read before
// it is written, so the caller must set it first; events already in the array are kept.
void SkFireEvents(const skTimeline* t, float lastTime, float time, skEvent** events, int* count, int capacity) {
    if (!events || !count) return;
    const int n = t->framesCount;
    if (n == 0) return;
    if (lastTime > time) {  // looped past the end: the rest of that pass, then from the start
        // With keys at 0, 0.5 and 1.8, going from 1.7 to 0.1 fires 1.8 in this inner call, then 0
        // below. FLT_MAX as the end takes in whatever keys remain.
        SkFireEvents(t, lastTime, FLT_MAX, events, count, capacity);
        // A start below zero lets a key at time 0 fire in the new pass.
        lastTime = -1.0f;
    } else if (lastTime >= t->frames[(n - 1) * t->stride]) {
        return;
    }
    if (time < t->frames[0]) return;
    // Starts at the key after lastTime, so an event fired at the end of one step does not fire
    // again in the next.
    int k = lastTime < t->frames[0] ? 0 : SkKeyAt(t, lastTime) + 1;
    // Once the array is full, further events are dropped and *count stays at capacity.
    for (; k < n && time >= t->frames[k * t->stride]; ++k)
        if (*count < capacity) events[(*count)++] = t->events[k];
}

// Values move from what the skeleton holds now towards the timeline's value by alpha: 1 lands on
// it, 0.5 goes halfway. Before a timeline's first key the skeleton is left as it is. Only the
// event timeline uses lastTime.
void SkApplyTimeline(const skTimeline* t, skSkeleton* sk, float lastTime, float time, skEvent** events, int* count,
                     int capacity, float alpha) {
    int key;
    float share;
    switch (t->type) {
        case SK_TIMELINE_EVENT: SkFireEvents(t, lastTime, time, events, count, capacity); return;
        case SK_TIMELINE_ROTATE: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            skBone* bone = sk->bones[t->index];
            float angle = t->frames[key * t->stride + 1];
            // The turn between two keys takes the short way: from 170 to -170 the difference -340
            // wraps to 20, so a share of 0.5 gives 180.
            if (key < t->framesCount - 1) angle += SkWrapDegrees(t->frames[(key + 1) * t->stride + 1] - angle) * share;
            // Keys are relative to the rotation in the bone's data. The difference is wrapped
            // again so that mixing also turns the short way.
            bone->rotation += SkWrapDegrees(bone->data->rotation + angle - bone->rotation) * alpha;
            return;
        }
        case SK_TIMELINE_TRANSLATE: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            skBone* bone = sk->bones[t->index];
            // Keys are offsets from the position in the bone's data.
            bone->x += (bone->data->x + SkKeyValue(t, key, share, 1) - bone->x) * alpha;
            bone->y += (bone->data->y + SkKeyValue(t, key, share, 2) - bone->y) * alpha;
            return;
        }
        case SK_TIMELINE_SCALE: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            skBone* bone = sk->bones[t->index];
            // Scale keys multiply the scale in the bone's data, so a key of 1 means that scale
            // unchanged.
            bone->scaleX += (bone->data->scaleX * SkKeyValue(t, key, share, 1) - bone->scaleX) * alpha;
            bone->scaleY += (bone->data->scaleY * SkKeyValue(t, key, share, 2) - bone->scaleY) * alpha;
            return;
        }
        case SK_TIMELINE_COLOR: {
            skSlot* slot = sk->slots[t->index];
            if ((slot->lock & SK_LOCK_COLOR) || !SkKeyShare(t, time, &key, &share)) return;
            float* c[4] = {&slot->r, &slot->g, &slot->b, &slot->a};
            // Colour keys are absolute values in columns 1 to 4, in the order r, g, b, a.
            for (int i = 0; i < 4; ++i) *c[i] += (SkKeyValue(t, key, share, 1 + i) - *c[i]) * alpha;
            return;
        }
        case SK_TIMELINE_ATTACHMENT: {
            skSlot* slot = sk->slots[t->index];
            if ((slot->lock & SK_LOCK_ATTACHMENT) || !SkKeyShare(t, time, &key, &share)) return;
            const char* name = t->attachmentNames[key];
            // A name cannot be blended, so the key's attachment is set whatever alpha is. A null
            // name sets no attachment.
            skSlot_setAttachment(slot, name ? skSkeleton_getAttachment(sk, t->index, name) : nullptr);
            return;
        }
        case SK_TIMELINE_DRAWORDER: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            const int* order = t->drawOrders[key];
            // order[i] is the index of the slot drawn at place i, so a key's order needs
            // slotsCount entries. A null order puts the slots back in their own sequence. Alpha
            // plays no part.
            for (int i = 0; i < sk->slotsCount; ++i) sk->drawOrder[i] = sk->slots[order ? order[i] : i];
            return;
        }
        case SK_TIMELINE_FFD: {
            skSlot* slot = sk->slots[t->index];
            // The vertices fit one attachment only, so nothing happens while the slot shows
            // another. An attachment timeline must therefore come earlier in the list for its
            // change to count in the same pass.
            if (slot->attachment != t->attachment || !SkKeyShare(t, time, &key, &share)) return;
            const int n = t->frameVerticesCount;
            if (slot->attachmentVerticesCapacity < n) {
                // The old contents are not carried over to the larger array.
                sk_free(slot->attachmentVertices);
                slot->attachmentVertices = SK_ARRAY(float, n);
                slot->attachmentVerticesCapacity = n;
            }
            // Vertices the slot did not hold yet are taken whole.
            if (slot->attachmentVerticesCount != n) alpha = 1;
            slot->attachmentVerticesCount = n;
            const float* a = t->frameVertices[key];
            // On the last key both ends are the same array, which holds its shape.
            const float* b = key < t->framesCount - 1 ? t->frameVertices[key + 1] : a;
            for (int i = 0; i < n; ++i) {
                const float v = a[i] + (b[i] - a[i]) * share;
                slot->attachmentVertices[i] += (v - slot->attachmentVertices[i]) * alpha;
            }
            return;
        }
        case SK_TIMELINE_IK: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            skIkConstraint* ik = sk->ikConstraints[t->index];
            ik->mix += (SkKeyValue(t, key, share, 1) - ik->mix) * alpha;
            // The bend direction is a whole choice, not an amount: it comes from the current key
            // without share or alpha.
            ik->bendDirection = static_cast<int>(t->frames[key * t->stride + 2]);
            return;
        }
        case SK_TIMELINE_TRANSFORM: {
            if (!SkKeyShare(t, time, &key, &share)) return;
            skTransformConstraint* tc = sk->transformConstraints[t->index];
            tc->translateMix += (SkKeyValue(t, key, share, 1) - tc->translateMix) * alpha;
            return;
        }
    }
}

// Wraps the times for a looping animation, then applies the timelines in list order, so a later
// one works on what an earlier one left.
void SkApplyAnimation(const skAnimation* self, skSkeleton* skeleton, float lastTime, float time, int loop,
                      skEvent** events, int* eventsCount, int capacity, float alpha) {
    if (!self || !skeleton) return;
    if (loop && self->duration > 0) {
        time = fmodf(time, self->duration);
        // fmodf keeps the sign, so with a duration of 2 a time of -0.5 becomes 1.5, while 5
        // becomes 1.
        if (time < 0) time += self->duration;
        // A negative lastTime is kept, so that events at time 0 still fire on a first call. With a
        // duration of 2, a step from 1.9 to 2.1 becomes 1.9 to 0.1, which SkFireEvents reads as a
        // loop.
        if (lastTime > 0) lastTime = fmodf(lastTime, self->duration);
    }
    for (int i = 0; i < self->timelinesCount; ++i)
        SkApplyTimeline(self->timelines[i], skeleton, lastTime, time, events, eventsCount, capacity, alpha);
}

}  // namespace

float skTimeline_curvePercent(const skTimeline* self, int frame, float percent) {
    // A timeline without curve types is linear throughout.
    const int type = self->curveTypes ? self->curveTypes[frame] : SK_CURVE_LINEAR;
    // Share 0 holds the key's value until the next key is reached.
    if (type == SK_CURVE_STEPPED) return 0;
    if (type != SK_CURVE_BEZIER) return percent;
    // Piecewise linear through the sampled points, from (0, 0) to (1, 1).
    const float* p = self->curvePoints + frame * 2 * SK_BEZIER_SEGMENTS;
    float px = 0, py = 0;
    for (int i = 0; i < SK_BEZIER_SEGMENTS; ++i) {
        const float x = p[2 * i], y = p[2 * i + 1];
        if (x >= percent) {
            // A sample no further along than the one before has no width to divide by, so its y is
            // taken directly.
            if (x <= px) return y;
            // Between samples (0.2, 0.1) and (0.4, 0.5), a percent of 0.3 gives 0.1 + 0.4 * 0.1 /
            // 0.2 = 0.3.
            return py + (y - py) * (percent - px) / (x - px);
        }
        px = x, py = y;
    }
    return py + (1 - py) * (percent - px) / (1 - px > 0 ? 1 - px : 1);
}

// Samples the curve once here so that skTimeline_curvePercent only has to search the points.
// curveTypes and curvePoints must already be allocated for this frame.
void skTimeline_setBezier(skTimeline* self, int frame, float cx1, float cy1, float cx2, float cy2) {
    self->curveTypes[frame] = SK_CURVE_BEZIER;
    float* p = self->curvePoints + frame * 2 * SK_BEZIER_SEGMENTS;
    for (int i = 1; i <= SK_BEZIER_SEGMENTS; ++i) {
        const float s = static_cast<float>(i) / SK_BEZIER_SEGMENTS, u = 1 - s;
        // Cubic Bezier with fixed ends (0, 0) and (1, 1): the first end adds nothing and the last
        // adds s cubed. With cx1 0.25, cx2 0.75 and s 0.5, x is 0.09375 + 0.28125 + 0.125 = 0.5.
        // The sample at s = 1 is exactly (1, 1).
        p[2 * (i - 1)] = 3 * u * u * s * cx1 + 3 * u * s * s * cx2 + s * s * s;
        p[2 * (i - 1) + 1] = 3 * u * u * s * cy1 + 3 * u * s * s * cy2 + s * s * s;
    }
}

void skAnimation_apply(const skAnimation* self, skSkeleton* skeleton, float lastTime, float time, int loop,
                       skEvent** events, int* eventsCount, int capacity) {
    SkApplyAnimation(self, skeleton, lastTime, time, loop, events, eventsCount, capacity, 1.0f);
}

void skAnimation_mix(const skAnimation* self, skSkeleton* skeleton, float lastTime, float time, int loop,
                     skEvent** events, int* eventsCount, int capacity, float alpha) {
    SkApplyAnimation(self, skeleton, lastTime, time, loop, events, eventsCount, capacity, alpha);
}

// Frees the animation with its timelines and their keys. SkFireEvents hands out the timeline's own
// event pointers, so those must not be used after this.
void skAnimation_dispose(skAnimation* self) {
    if (!self) return;
    for (int i = 0; i < self->timelinesCount; ++i) {
        skTimeline* t = self->timelines[i];
        for (int k = 0; k < t->framesCount; ++k) {
            // Which arrays exist differs between timelines, hence the null tests. The per-key
            // blocks go first, while the arrays that point to them can still be read.
            if (t->attachmentNames) sk_free(t->attachmentNames[k]);
            if (t->events && t->events[k]) {
                sk_free(t->events[k]->stringValue);
                sk_free(t->events[k]);
            }
            if (t->drawOrders) sk_free(t->drawOrders[k]);
            if (t->frameVertices) sk_free(t->frameVertices[k]);
        }
        sk_free(t->attachmentNames);
        sk_free(t->events);
        sk_free(t->drawOrders);
        sk_free(t->frameVertices);
        sk_free(t->frames);
        sk_free(t->curveTypes);
        sk_free(t->curvePoints);
        sk_free(t);
    }
    sk_free(self->timelines);
    sk_free(self->name);
    sk_free(self);
}

/*
 * Keeps colour stops in a singly linked list sorted by position and turns that list into a strip
 * of coloured vertices. SetSpan maintains the order, which Draw and GetBounds rely on when they
 * walk the list from its head. Both place a stop with the same formula, so a change to one must be
 * made in the other. CopyDrawnItems gives the drawn copy its own nodes, so each deck frees only
 * its own list.
 */
#include "rudo-deck/RUDOGradientDeck.h"

#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

RUDOGradientDeck::RUDOGradientDeck() {
    JB_RTTI_INIT(RUDODeck);
    mRect.Init(-0.5f, -0.5f, 0.5f, 0.5f);
}

RUDOGradientDeck::~RUDOGradientDeck() { FreeSpans(); }

void RUDOGradientDeck::FreeSpans() {
    while (mSpans) {
        RUDOGradientDeckSpan* next = mSpans->mNext;
        delete mSpans;
        mSpans = next;
    }
    // The head is null by now, so with the count back at 0 the deck can be filled again, as
    // CopyDrawnItems does.
    mSpanCount = 0;
}

void RUDOGradientDeck::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOGradientDeck& to = static_cast<RUDOGradientDeck&>(copy);
    to.mRect = mRect;
    to.mDirection = mDirection;  // set straight by the face
    // Without a change the copy keeps the stops from an earlier hand-over.
    if (!changed) return;
    to.FreeSpans();
    // Points at the pointer to fill next, first the head and then each new node's mNext, so the
    // order is kept and an empty list needs no special case.
    RUDOGradientDeckSpan** link = &to.mSpans;
    for (const RUDOGradientDeckSpan* span = mSpans; span; span = span->mNext) {
        *link = new RUDOGradientDeckSpan{span->mPosition, span->mColor, nullptr};
        link = &(*link)->mNext;
    }
    to.mSpanCount = mSpanCount;
}

void RUDOGradientDeck::SetSpan(float position, float r, float g, float b, float a) {
    // Marked before the search, so that a recolour counts as a change as well as an insertion.
    MarkItemsChanged();
    const uint32_t color = JBColor::PackRGBA(r, g, b, a);
    RUDOGradientDeckSpan* before = nullptr;  // the last stop below the position
    for (RUDOGradientDeckSpan* span = mSpans; span; span = span->mNext) {
        if (span->mPosition == position) {
            span->mColor = color;
            return;
        }
        if (span->mPosition < position) before = span;
    }
    RUDOGradientDeckSpan* span = new RUDOGradientDeckSpan{position, color, nullptr};
    // With stops at 0 and 1, a new one at 0.5 goes between them; with nothing below the position,
    // the head itself is relinked.
    RUDOGradientDeckSpan*& link = before ? before->mNext : mSpans;
    span->mNext = link;
    link = span;
    ++mSpanCount;
}

JBBounds RUDOGradientDeck::GetBounds(uint32_t) {
    if (mSpanCount < 2) return JBBounds();  // nothing drawn
    // The cross axis spans the rectangle; the gradient axis runs from the
    // first stop to the last, each its position times the extent.
    const bool vertical = mDirection == DIRECTION_VERITICAL;
    const float extent = vertical ? mRect.yMax - mRect.yMin : mRect.xMax - mRect.xMin;
    JBMetaRect<float> box;
    bool first = true;
    for (const RUDOGradientDeckSpan* span = mSpans; span; span = span->mNext) {
        // For a rectangle from y 10 to 30 the extent is 20, so a stop at 0.25 lies at y 5.
        const float along = extent * span->mPosition;
        for (const float across : {vertical ? mRect.xMin : mRect.yMin, vertical ? mRect.xMax : mRect.yMax}) {
            const float x = vertical ? across : along, y = vertical ? along : across;
            if (first) box.Init(x, y);
            else box.Grow(x, y);
            first = false;
        }
    }
    return JBBounds(box);
}

void RUDOGradientDeck::Draw(uint32_t) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials || mSpanCount < 2) return;
    materials->SetShaderById(RUDOShaderMgr::LINE_SHADER);
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    // The count must match what the loop writes: three stops give six vertices, hence four
    // triangles.
    if (!state.BeginPrim(JGL_PRIM_TRIANGLE_STRIP, 2 * mSpanCount, 0)) return;
    const bool vertical = mDirection == DIRECTION_VERITICAL;
    const float extent = vertical ? mRect.yMax - mRect.yMin : mRect.xMax - mRect.xMin;
    for (const RUDOGradientDeckSpan* span = mSpans; span; span = span->mNext) {
        const float along = extent * span->mPosition;
        if (vertical) {
            state.WriteVtx(mRect.xMin, along, 0.0f, 1.0f);
            state.WriteColor32(span->mColor);
            state.WriteVtx(mRect.xMax, along, 0.0f, 1.0f);
        } else {
            state.WriteVtx(along, mRect.yMin, 0.0f, 1.0f);
            state.WriteColor32(span->mColor);
            state.WriteVtx(along, mRect.yMax, 0.0f, 1.0f);
        }
        // Completes the second vertex of either branch; both edges share the stop's colour.
        state.WriteColor32(span->mColor);
    }
    state.EndPrim();
}

// RUDOGradientDeck: an untextured rectangle whose colour runs through a list
// of colour stops along one axis, drawn as one triangle strip with a pair of
// vertices per stop (the rasteriser blends between them). Every item index
// draws the whole gradient.
//
// A stop's position scales the rectangle's extent along the gradient axis
// and is measured from 0, not from the rectangle's minimum; the cross axis
// uses the rectangle's two edges. Vertex colours are the stops' own: the pen
// colour is not mixed in.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "rudo-deck/RUDODeck.h"

struct RUDOGradientDeckSpan {
    float mPosition;
    uint32_t mColor;  // packed RGBA, red lowest
    RUDOGradientDeckSpan* mNext;
};

class RUDOGradientDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGradientDeck)
    enum : uint32_t { DIRECTION_VERITICAL = 0, DIRECTION_HORIZONTAL = 1 };

    RUDOGradientDeck();
    ~RUDOGradientDeck() override;

    // RUDODeck
    void Draw(uint32_t index) override;
    // The box of the strip Draw draws (empty below two stops).
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    JBBounds GetBounds(uint32_t index) override;
    using RUDODeck::GetBounds;

    // Recolours the stop at exactly this position, else inserts one in order.
    void SetSpan(float position, float r, float g, float b, float a);
    void SetRect(const JBMetaRect<float>& rect) {
        mRect = rect;
        SetBoundsDirty();
    }

    const RUDOGradientDeckSpan* GetSpans() const { return mSpans; }
    uint32_t GetSpanCount() const { return mSpanCount; }

    JBMetaRect<float> mRect;
    uint32_t mDirection = DIRECTION_VERITICAL;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOGradientDeck(); }
    // The stops, the rectangle and the direction.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    void FreeSpans();

    RUDOGradientDeckSpan* mSpans = nullptr;
    uint32_t mSpanCount = 0;
};

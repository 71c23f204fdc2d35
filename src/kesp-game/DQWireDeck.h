// DQWireDeck: the game's wire, the spline deck's curve drawn as a ribbon of
// triangles on its right side, the pen width wide, mitred at the corners.
// With a shader set on the prop (the wire's shader), the curve side is
// white and the far side black, and both vertices of a sample carry the
// unit direction the curve arrives from as texture coordinates, so the
// shader can shade across and along it; under the default shader the
// ribbon is flat in the prop's colour. The
// ribbon is rebuilt with the samples: a new pen width shows only after the
// next change that marks the deck dirty.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec2D.h"
#include "kesp-game/KESPCatmullRomPathDeck.h"

class DQWireDeck : public KESPCatmullRomPathDeck {
public:
    RUDO_LUA_FACTORY_CLASS(DQWireDeck)
    DQWireDeck() { JB_RTTI_INIT(KESPCatmullRomPathDeck); }

    void Draw(uint32_t index) override;
    void AffirmCurve() override;

    // Two vertices and two texture coordinates per sample (only x and y of
    // the samples are used); false, leaving both arrays as they were, below
    // two samples.
    static bool BuildRibbon(const JBLeanArray<KESPPathPoint>& samples, JBLeanArray<KESPPathPoint>& verts,
                            JBLeanArray<JBMetaVec2D<float>>& uvs, float width);

    // Kept for scripts ("setWidth"); the ribbon's width is the pen width.
    int32_t mWidth = 2;
    JBLeanArray<KESPPathPoint> mRibbonVerts;
    JBLeanArray<JBMetaVec2D<float>> mRibbonUVs;

protected:
    RUDODeck* NewDrawnCopy() const override { return new DQWireDeck(); }
    void CopyDrawnItems(RUDODeck& copy, bool changed) override {
        KESPCatmullRomPathDeck::CopyDrawnItems(copy, changed);
        static_cast<DQWireDeck&>(copy).mWidth = mWidth;
    }
};

// The two-thread loop's drawn copies of decks and material batches: a copy
// holds what the deck or batch drew at its capture, edits after it reach
// the next capture only, items are copied again only when the deck changed,
// and what a deck draws through (its batches, a proxy's deck) is the drawn
// copy of that. Captured here without a render manager, as a caller that
// captures by itself: each capture refreshes.
#include <gtest/gtest.h>

#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-deck/RUDOGeometry2DDeck.h"
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"

namespace {

// A counted object for the length of a test.
template <class T>
struct Held {
    Held() : object(new T()) { object->Retain(); }
    ~Held() { object->Release(); }
    T* operator->() const { return object; }
    T* object;
};

JBQuad Rect(float x0, float y0, float x1, float y1) {
    JBQuad quad;
    quad.Init(x0, y0, x1, y1);
    return quad;
}

float X0(const JBQuad& quad) { return quad.GetBounds().xMin; }

}  // namespace

TEST(DrawnCopyTest, ASpriteDecksCopyKeepsItsCaptureUntilTheNextAndCopiesOnlyWhatChanged) {
    Held<RUDOSpriteDeck2D> deck;
    deck->SetQuad(0, Rect(1, 0, 2, 1));
    deck->SetUVQuad(0, Rect(0, 0, 0.5f, 1));
    RUDOSpriteDeck2D* copy = static_cast<RUDOSpriteDeck2D*>(deck->CaptureDrawnCopy());
    ASSERT_NE(copy, deck.object);
    ASSERT_EQ(copy->mQuads.Size(), 1u);
    EXPECT_EQ(X0(copy->mQuads[0]), 1.0f);

    // Edits after the capture: the copy is as captured, arrays grown or not.
    deck->SetQuad(0, Rect(5, 0, 6, 1));
    deck->SetQuad(3, Rect(7, 0, 8, 1));
    deck->SetSprite(0, 0, 3, 0);
    EXPECT_EQ(copy->mQuads.Size(), 1u);
    EXPECT_EQ(X0(copy->mQuads[0]), 1.0f);
    EXPECT_EQ(copy->mSprites.Size(), 0u);

    // The next capture takes them, into the same copy.
    EXPECT_EQ(deck->CaptureDrawnCopy(), copy);
    ASSERT_EQ(copy->mQuads.Size(), 4u);
    EXPECT_EQ(X0(copy->mQuads[0]), 5.0f);
    EXPECT_EQ(X0(copy->mQuads[3]), 7.0f);
    ASSERT_EQ(copy->mSprites.Size(), 1u);
    EXPECT_EQ(copy->mSprites[0].mQuad, 3u);

    // Unchanged since: the items are not copied again (a mark left in the
    // copy stays), until a change.
    copy->mQuads[0] = Rect(-9, 0, 0, 1);
    deck->CaptureDrawnCopy();
    EXPECT_EQ(X0(copy->mQuads[0]), -9.0f);
    deck->SetUVQuad(0, Rect(0.5f, 0, 1, 1));
    deck->CaptureDrawnCopy();
    EXPECT_EQ(X0(copy->mQuads[0]), 5.0f);
    EXPECT_EQ(X0(copy->mUVQuads[0]), 0.5f);
}

TEST(DrawnCopyTest, ADecksBatchesAreDrawnFromTheirCopiesOfTheSameCapture) {
    Held<RUDOSpriteDeck2D> deck;
    Held<RUDOMaterialBatch> parent;
    RUDOBlendMode add, multiply;
    add.SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE);
    multiply.SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_DST_COLOR, JGL_BLEND_FACTOR_ZERO);
    parent->SetBlendMode(0, add);
    deck->SetParentMaterialBatch(parent.object);
    deck->AffirmMaterialBatch()->SetBlendMode(0, multiply);
    RUDOSpriteDeck2D* copy = static_cast<RUDOSpriteDeck2D*>(deck->CaptureDrawnCopy());

    RUDOMaterialBatch* ownCopy = copy->GetMaterialBatch();
    ASSERT_NE(ownCopy, nullptr);
    EXPECT_NE(ownCopy, deck->GetMaterialBatch());
    EXPECT_NE(copy->GetParentMaterialBatch(), parent.object);
    EXPECT_EQ(ownCopy->GetParent(), copy->GetParentMaterialBatch());
    // Edits to either batch after the capture: the copies draw the old ones.
    deck->GetMaterialBatch()->Reserve(3);
    parent->SetBlendMode(0, multiply);
    ASSERT_NE(ownCopy->GetMaterial(0), nullptr);
    EXPECT_TRUE(ownCopy->GetMaterial(0)->mBlendMode == multiply);
    EXPECT_EQ(ownCopy->Size(), 1u);
    ASSERT_NE(copy->GetParentMaterialBatch()->GetMaterial(0), nullptr);
    EXPECT_TRUE(copy->GetParentMaterialBatch()->GetMaterial(0)->mBlendMode == add);
    deck->CaptureDrawnCopy();
    EXPECT_EQ(ownCopy->Size(), 3u);
    EXPECT_TRUE(copy->GetParentMaterialBatch()->GetMaterial(0)->mBlendMode == multiply);
}

TEST(DrawnCopyTest, LinkedDecksAndOwnedItemsAreCopiesOfTheirOwn) {
    // A remapper draws its deck's copy; a remapper over itself ends.
    Held<RUDOSpriteDeck2D> inner;
    inner->SetQuad(0, Rect(1, 0, 2, 1));
    Held<RUDODeckRemapper> remap;
    remap->SetDeck(inner.object);
    remap->Reserve(2);
    remap->SetRemap(0, 1);
    RUDODeckRemapper* copy = static_cast<RUDODeckRemapper*>(remap->CaptureDrawnCopy());
    ASSERT_NE(copy, remap.object);
    EXPECT_EQ(copy->GetDeck(), inner->CaptureDrawnCopy());
    remap->SetRemap(0, 0);
    EXPECT_EQ(copy->Remap(0), 1u);
    remap->SetDeck(remap.object);
    remap->CaptureDrawnCopy();
    EXPECT_EQ(copy->Remap(0), 0u);
    EXPECT_EQ(copy->GetDeck(), copy);
    remap->SetDeck(nullptr);
    remap->CaptureDrawnCopy();

    // Shapes and gradient stops: the copy's own, not the deck's, so that the
    // deck may free or change them while the frame draws the copy.
    Held<RUDOGeometry2DDeck> shapes;
    shapes->Reserve(1);
    auto* rect = new RUDOGeometry2DDeckPrimRect();
    rect->mRect.Init(0, 0, 3, 3);
    shapes->SetItem(0, rect);
    RUDOGeometry2DDeck* shapesCopy = static_cast<RUDOGeometry2DDeck*>(shapes->CaptureDrawnCopy());
    ASSERT_NE(shapesCopy->GetItem(0), nullptr);
    EXPECT_NE(shapesCopy->GetItem(0), shapes->GetItem(0));
    shapes->Reserve(0);  // frees the deck's shape
    EXPECT_EQ(static_cast<RUDOGeometry2DDeckPrimRect*>(shapesCopy->GetItem(0))->mRect.xMax, 3.0f);

    Held<RUDOGradientDeck> gradient;
    gradient->SetSpan(0.0f, 1, 0, 0, 1);
    gradient->SetSpan(1.0f, 0, 0, 1, 1);
    RUDOGradientDeck* gradientCopy = static_cast<RUDOGradientDeck*>(gradient->CaptureDrawnCopy());
    gradient->SetSpan(0.5f, 0, 1, 0, 1);
    EXPECT_EQ(gradientCopy->GetSpanCount(), 2u);
    gradient->CaptureDrawnCopy();
    ASSERT_EQ(gradientCopy->GetSpanCount(), 3u);
    EXPECT_NE(gradientCopy->GetSpans(), gradient->GetSpans());
    EXPECT_EQ(gradientCopy->GetSpans()->mNext->mPosition, 0.5f);
}

/*
 * Pins the byte sizes of the math value types and makes the listed templates compile in full for
 * float and double, so that a changed field or a broken member shows up early.
 */
#include <gtest/gtest.h>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBQuad.h"
#include "jb-math/JBQuaternion.h"

// Every template is instantiated once so a header that no longer compiles shows here.
template struct JBMetaVec2D<float>;
template struct JBMetaVec3D<float>;
template struct JBMetaRect<float>;
template struct JBMetaAffine2D<float>;
template struct JBMetaAffine3D<float>;
template struct JBMetaVec2D<double>;
template struct JBMetaVec3D<double>;
template struct JBMetaRect<double>;
template struct JBMetaAffine2D<double>;
template struct JBMetaAffine3D<double>;

// The sizes leave no room for padding: three floats make 12 bytes, and aligning JBMetaVec3D to 16
// would fail here.
TEST(JBMathLayout, PlainValueSizes) {
    EXPECT_EQ(sizeof(JBMetaVec2D<float>), 8u);
    EXPECT_EQ(sizeof(JBMetaVec3D<float>), 12u);
    EXPECT_EQ(sizeof(JBMetaRect<float>), 16u);
    EXPECT_EQ(sizeof(JBBox), 24u);
    EXPECT_EQ(sizeof(JBBounds), 28u);
    EXPECT_EQ(sizeof(JBPrism), 48u);
    EXPECT_EQ(sizeof(JBQuad), 32u);
    EXPECT_EQ(sizeof(JBMetaAffine2D<float>), 24u);
    EXPECT_EQ(sizeof(JBMetaAffine3D<float>), 48u);
    EXPECT_EQ(sizeof(JBMatrix3x3), 36u);
    EXPECT_EQ(sizeof(JBMatrix4x4), 64u);
    EXPECT_EQ(sizeof(JBQuaternion), 16u);
}

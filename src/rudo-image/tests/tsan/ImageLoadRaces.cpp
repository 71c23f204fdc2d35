/*
 * Holds one empty test, which passes without running any code.
 */
#include <gtest/gtest.h>
TEST(ImageLoadRaces, Placeholder) {}

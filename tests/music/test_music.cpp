/*
 * Checks only that composeModule, called with 1, returns a non-empty result.
 */
#include <gtest/gtest.h>
#include "tools/vrkmusic/music.h"
TEST(Music, Placeholder) { EXPECT_FALSE(vrk::music::composeModule(1).empty()); }

// The half-band table both resamplers filter with: symmetric, every even tap
// but the centre zero, summing to one.
#include "dsp/HalfBandTable.h"

#include <gtest/gtest.h>

namespace
{
TEST (HalfBandTable, IsSymmetricWithZeroEvenTapsAndUnitSum)
{
    float sum = 0.0f;
    for (int k = 0; k < kHalfBandTaps; ++k)
    {
        EXPECT_EQ (gfHalfBandTable[k], gfHalfBandTable[kHalfBandTaps - 1 - k]) << "tap " << k;
        if (k % 2 == 0 && k != kHalfBandCentre)
        {
            EXPECT_EQ (gfHalfBandTable[k], 0.0f) << "tap " << k;
        }
        sum += gfHalfBandTable[k];
    }
    EXPECT_EQ (gfHalfBandTable[kHalfBandCentre], 0.49977398f);
    EXPECT_EQ (gfHalfBandTable[1], -0.0004927838f);
    EXPECT_NEAR (sum, 1.0f, 1.0e-6f);
}
} // namespace

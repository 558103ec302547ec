// Fitting a picture's size into a box.
#include "pallwick/common/src/services/ZPFitSize.h"

#include <gtest/gtest.h>

TEST(FitSizeKeepingRatio, Cases)
{
    struct SRow
    {
        int width, height;
        wxSize box, expected;
    } rows[] = {
        {400, 300, {200, 200}, {200, 150}},
        {100, 50, {200, 200}, {100, 50}},      // never enlarged
        {0, 500, {100, 100}, {0, 100}},        // a dimension of 0 counts as ratio 1
        {3000, 1500, {80, 60}, {80, 40}},
        {3000, 1500, {640, 480}, {640, 320}},
        {4, 3, {2, 2}, {2, 2}},                // 1.5 rounds up
        {5, 3, {1, 10}, {1, 1}},               // 0.6 rounds to 1
        {200, 200, {200, 200}, {200, 200}},    // exactly the box
        {-5, 10, {3, 5}, {-2, 5}},             // -2.5 gives -2: halves toward +infinity
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.expected, fnFitSizeKeepingRatio(row.width, row.height, row.box))
            << row.width << "x" << row.height << " in " << row.box.GetWidth() << "x"
            << row.box.GetHeight();
}

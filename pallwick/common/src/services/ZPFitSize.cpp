// Fitting a size into a box.
#include "pallwick/common/src/services/ZPFitSize.h"

#include <algorithm>
#include <cmath>

namespace
{
int round_half_up(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}
} // namespace

wxSize fnFitSizeKeepingRatio(int width, int height, const wxSize& box)
{
    if (box.GetWidth() >= width && box.GetHeight() >= height)
        return wxSize(width, height);
    // A 200 x 100 picture in a 50 x 50 box has the ratios 0.25 and 0.5; the smaller one wins and
    // gives 50 x 25. The larger would give 100 x 50, which overflows the width.
    const double horizontal = width > 0 ? double(box.GetWidth()) / width : 1.0;
    const double vertical = height > 0 ? double(box.GetHeight()) / height : 1.0;
    const double ratio = std::min(horizontal, vertical);
    return wxSize(round_half_up(width * ratio), round_half_up(height * ratio));
}

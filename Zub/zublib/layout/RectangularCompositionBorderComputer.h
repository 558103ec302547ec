// Zub::Text::RectangularCompositionBorderComputer: the outline of a union of rectangles, for
// the border object. It holds nothing yet: the border object keeps one and draws no outline.
#pragma once

namespace Zub::Text
{

class RectangularCompositionBorderComputer
{
};

} // namespace Zub::Text

// Zub::Text::SAnnotationStyle: how an annotation is shown, as the colorizer fills it for each
// limit and the presenter, the colour layers and the graphic objects read it; its flags.
#pragma once

#include "Zub/zublib/text/ZubColour.h"

#include <cstdint>

namespace Zub::Text
{

// The colour value 0: transparent black (ZubColour itself defaults to opaque black).
inline constexpr ZubColour transparent_black{0, 0, 0, 0};

// Bits of SAnnotationStyle::flags.
enum EAnnotationStyleFlag : uint32_t
{
    // Text-attached object wanted: 0x1 and 0x2 in the list drawn below the text, 0x4 above.
    annotation_text_attached_below_1 = 0x1,
    annotation_text_attached_below_2 = 0x2,
    annotation_text_attached_above = 0x4,
    // Hatching in one diagonal direction.
    annotation_hatching_one = 0x8,
    // Cell of the selection colour layer: 0x40 cell 0, 0x20 cell 1, 0x40000 cell 2, 0x60 cell 3.
    annotation_selection_cell_1 = 0x20,
    annotation_selection_cell_0 = 0x40,
    annotation_selection_cell_3 = 0x60,
    annotation_selection_cell_2 = 0x40000,
    // The annotation pushes its colour layer at its start and pops it at its end.
    annotation_push_layer = 0x80,
    // The limit sets the colour of a colour-layer cell.
    annotation_set_cell = 0x100,
    // Border object wanted.
    annotation_border = 0x200,
    // Marker wanted at the limit.
    annotation_marker = 0x800,
    // Marker line to the right edge, to the left edge, at the marker's top instead of its bottom.
    annotation_marker_line_right = 0x1000,
    annotation_marker_line_left = 0x2000,
    annotation_marker_line_top = 0x4000,
    // Hatching in both diagonal directions (when 0x8 is not also set).
    annotation_hatching_both = 0x8000,
    // Cell colours also go to the line-end layer; graphic objects also receive the rectangles
    // of line ends (0x10000) and of line heads (0x20000).
    annotation_line_ends = 0x10000,
    annotation_line_heads = 0x20000,
};

struct SAnnotationStyle
{
    // The colour given to colour layers.
    ZubColour colour0 = transparent_black;
    // Not read by the view model.
    ZubColour colour1 = transparent_black;
    // The colour of graphic objects (drawn opaque).
    ZubColour colour2 = transparent_black;
    // Colour-layer identifier and the cell inside that layer.
    int32_t layer = -1;
    int32_t cell = -1;
    // EAnnotationStyleFlag bits.
    uint32_t flags = 0;
    // Margin-annotation level (0: none).
    int32_t margin = 0;
};

} // namespace Zub::Text

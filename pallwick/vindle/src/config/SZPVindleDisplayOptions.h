// SZPVindleDisplayOptions: how compared texts look (font, white space, wrapping, margin,
// the colours of each kind of change, the two margin markers), the colours derived from
// them for the summary markup and reports, and the XML form of the record and its markers.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>
#include <memory>

// The drawn picture of a marker. Only the GUI layer makes one; headless code just carries
// and shares the handle.
class IZPMarkerPicture
{
public:
    virtual ~IZPMarkerPicture() = default;
};

// A margin marker: shape 0 circle, 1 rounded rectangle, 2 arrow, 3 small rectangle, 4 short
// arrow, 5 none, 6 down arrow, 7 minus, 8 plus; colours of its background (white in the
// drawing) and foreground (black in the drawing).
struct SZPMarker
{
    std::uint32_t shape = 0;
    ZubColour bgcolor{0, 0, 0, 0};
    ZubColour fgcolor{0, 0, 0, 0};
    // Cached picture, rebuilt on demand, not saved; copies share it.
    std::shared_ptr<IZPMarkerPicture> picture;

    // Shape and colours; the picture is not compared.
    bool operator==(const SZPMarker& other) const
    {
        return shape == other.shape && bgcolor == other.bgcolor && fgcolor == other.fgcolor;
    }
};

// Opaque colour from its red, green and blue channels.
constexpr ZubColour ZPRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return ZubColour{blue, green, red, 255};
}

struct SZPVindleDisplayOptions
{
    // Native font description; empty until an options set fills it.
    ZubDescStr default_font;
    bool display_line_endings = false;
    bool display_white_spaces = false;
    bool wrap_lines = true;
    bool show_margin = true;
    // Set in a new record, copied and compared with it, never saved nor loaded.
    bool unsaved_flag = true;
    SZPMarker user_marker{1, ZPRgb(0x00, 0xFF, 0xFF), ZPRgb(0, 0, 0), nullptr};
    SZPMarker conflict_marker{4, ZPRgb(0xE6, 0x00, 0x00), ZPRgb(0, 0, 0), nullptr};
    ZubColour unchanged_text_bgcolor = ZPRgb(0xFF, 0xFF, 0xFF);
    ZubColour unchanged_text_fgcolor = ZPRgb(0x00, 0x00, 0x00);
    ZubColour inserted_text_bgcolor = ZPRgb(0xB6, 0xD5, 0xE8);
    ZubColour deleted_text_bgcolor = ZPRgb(0xFF, 0xCA, 0xFF);
    ZubColour changed_text_bgcolor = ZPRgb(0xC6, 0xFF, 0xC6);
    ZubColour ignored_change_text_bgcolor = ZPRgb(0xF3, 0xF6, 0xD6);
    ZubColour linking_line_color = ZPRgb(0x00, 0x00, 0x00);
    bool show_line_numbers = true;
    bool show_ancestor = true;
    // Unset (all four channels 0) by default.
    ZubColour selection_bgcolor{0, 0, 0, 0};
    ZubColour selection_fgcolor{0, 0, 0, 0};

    // Every member but the markers' cached pictures.
    bool operator==(const SZPVindleDisplayOptions& other) const;
};

// The colour pushed away from options.unchanged_text_bgcolor beyond `colour` (the background
// mixed towards it with weight 1016).
ZubColour fnGetEmphasisedColour(const SZPVindleDisplayOptions& options, const ZubColour& colour);
// The colour of a difference of `colour` in the comparison summary markup.
ZubColour fnGetSummaryMarkupColour(const SZPVindleDisplayOptions& options,
                                   const ZubColour& colour);

// XML forms (attributes "shape", "bgcolor", "fgcolor"; the display options' members in
// declaration order, the markers as child elements). Save: a non-empty name appends that
// child to parent, an empty one writes into parent; storage mode (0) skips members equal to
// their XML default, and unset colours are never written; report mode (1) writes the 29
// derived colours first. Load: an absent element is 1116 for the caller; a missing required
// member 1090; members read before a failure keep their new values.
int SaveMarkerToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, const SZPMarker& marker, int mode);
int LoadMarkerFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, SZPMarker& marker);
int SaveDisplayOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                            const ZubDescStr& name, const SZPVindleDisplayOptions& options,
                            int mode);
// The members alone, written into parent itself, which is closed after them.
int SaveDisplayOptionsMembersToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, const SZPVindleDisplayOptions& options,
                                   int mode);
int LoadDisplayOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, SZPVindleDisplayOptions& options);

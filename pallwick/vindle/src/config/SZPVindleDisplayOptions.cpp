// Display options: comparison, derived colours and the XML form.
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

#include <string>

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// Weights of the derived colours (out of 255).
constexpr int emphasis_weight = 1016;
// About a quarter. Together with the emphasis it nearly cancels out: 1016 * 64 = 65024 against 255
// * 255 = 65025, so tinting the background once with an emphasised colour gives about the original
// colour again.
constexpr int markup_weight = 64;
// About half of each colour, for text that belongs to two kinds of change.
constexpr int mix_weight = 128;

// An absent colour without XML default reads as unset, which is not a failure.
int read_colour(XmlSerializer& s, Element e, const char* name, ZubColour& colour)
{
    return optional(s.ReadColour(e, utf8(name), colour));
}

// The 29 colours of report mode: per pair of change kinds (inserted, changed, ignored,
// deleted) the background of a line holding both and the colour of its text.
int write_report_colours(XmlSerializer& s, Element e, const SZPVindleDisplayOptions& options,
                         int mode)
{
    const ZubColour& unchanged = options.unchanged_text_bgcolor;
    // These letters start the attribute names and run parallel to kinds: a inserted, c changed, i
    // ignored, r deleted. Reordering one array without the other would put colours under the wrong
    // names.
    const char letters[4] = {'a', 'c', 'i', 'r'};
    const ZubColour kinds[4] = {options.inserted_text_bgcolor, options.changed_text_bgcolor,
                                options.ignored_change_text_bgcolor,
                                options.deleted_text_bgcolor};
    // The emphasised form of each kind, as fnGetEmphasisedColour gives it. With the default
    // colours, deleted has green 202 on a background of 255; the distance 53 grows to about 211,
    // which leaves green near 44.
    ZubColour strong[4];
    for (int k = 0; k < 4; ++k)
        strong[k] = ZubColour::blend(unchanged, kinds[k], emphasis_weight);

    auto write = [&](char first, char second, const char* suffix, const ZubColour& colour)
    {
        // The braces build a string of the two characters. With parentheses the first one would be
        // taken as a repeat count. The local string also keeps the characters alive during the
        // write.
        const std::string name = std::string{first, second} + suffix;
        return s.WriteColour(e, utf8(name.c_str()), colour, mode);
    };
    // Backgrounds: ten pairs (4 + 3 + 2 + 1) and four with u, so 14 attributes. The text colours
    // below make another 14, and the closing uu colour brings the total to 29.
    for (int x = 0; x < 4; ++x)
    {
        // One tint with the emphasised colour, which lands close to kinds[x].
        const ZubColour base = ZubColour::blend(unchanged, strong[x], markup_weight);
        // Starting at x writes each pair once, in letter order: there is an ac colour but no ca,
        // so a reader of the report has to sort the letters.
        for (int y = x; y < 4; ++y)
        {
            // A second tint on top of the first. For x == y this is the same calculation as
            // fnGetSummaryMarkupColour, so the report and the summary markup agree on a single
            // kind.
            const int code = write(letters[x], letters[y], "_text_bgcolor",
                                   ZubColour::blend(base, strong[y], markup_weight));
            if (code >= 1000)
                return code;
        }
        // A kind paired with unchanged text takes the configured background itself, without the
        // rounding of the derived ones.
        const int code = write(letters[x], 'u', "_text_bgcolor", kinds[x]);
        if (code >= 1000)
            return code;
    }
    for (int x = 0; x < 4; ++x)
    {
        for (int y = x; y < 4; ++y)
        {
            // A single kind uses its emphasised colour directly; two different kinds are mixed
            // about evenly.
            const ZubColour colour =
                x == y ? strong[x] : ZubColour::blend(strong[x], strong[y], mix_weight);
            const int code = write(letters[x], letters[y], "_text_fgcolor", colour);
            if (code >= 1000)
                return code;
        }
        // Next to unchanged text the kind alone decides, so au has the same text colour as aa.
        const int code = write(letters[x], 'u', "_text_fgcolor", strong[x]);
        if (code >= 1000)
            return code;
    }
    // There is no uu background among the derived colours; the unchanged background is written
    // later as an ordinary member.
    return write('u', 'u', "_text_fgcolor", options.unchanged_text_fgcolor);
}
} // namespace

bool SZPVindleDisplayOptions::operator==(const SZPVindleDisplayOptions& other) const
{
    // unsaved_flag counts here although it is not part of the XML form, so a record read back from
    // XML can differ from the saved one by this flag alone.
    return default_font.compare(other.default_font) == 0 &&
           display_line_endings == other.display_line_endings &&
           display_white_spaces == other.display_white_spaces && wrap_lines == other.wrap_lines &&
           show_margin == other.show_margin && unsaved_flag == other.unsaved_flag &&
           user_marker == other.user_marker && conflict_marker == other.conflict_marker &&
           unchanged_text_bgcolor == other.unchanged_text_bgcolor &&
           unchanged_text_fgcolor == other.unchanged_text_fgcolor &&
           inserted_text_bgcolor == other.inserted_text_bgcolor &&
           deleted_text_bgcolor == other.deleted_text_bgcolor &&
           changed_text_bgcolor == other.changed_text_bgcolor &&
           ignored_change_text_bgcolor == other.ignored_change_text_bgcolor &&
           linking_line_color == other.linking_line_color &&
           show_line_numbers == other.show_line_numbers && show_ancestor == other.show_ancestor &&
           selection_bgcolor == other.selection_bgcolor &&
           selection_fgcolor == other.selection_fgcolor;
}

// Uses the same weight as the report colours, which keeps both in step when the weight changes.
ZubColour fnGetEmphasisedColour(const SZPVindleDisplayOptions& options, const ZubColour& colour)
{
    return ZubColour::blend(options.unchanged_text_bgcolor, colour, emphasis_weight);
}

// Emphasises the colour, then tints the unchanged background with it twice. With the default
// deleted colour, green goes from 202 to about 44 by emphasis; the first tint of 255 gives about
// 202 and the second about 162, a little stronger than the configured colour.
ZubColour fnGetSummaryMarkupColour(const SZPVindleDisplayOptions& options,
                                   const ZubColour& colour)
{
    const ZubColour emphasised = fnGetEmphasisedColour(options, colour);
    const ZubColour tinted =
        ZubColour::blend(options.unchanged_text_bgcolor, emphasised, markup_weight);
    return ZubColour::blend(tinted, emphasised, markup_weight);
}

int SaveMarkerToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                    const SZPMarker& marker, int mode)
{
    XmlSerializer& s = serializer;
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // The shape has no XML default and so is written even when it is 0. A colour that is
            // unset leaves no attribute, which is why loading accepts absent colours.
            return chain([&] { return s.WriteUInt(e, utf8("shape"), marker.shape, mode); },
                         [&] { return s.WriteColour(e, utf8("bgcolor"), marker.bgcolor, mode); },
                         [&] { return s.WriteColour(e, utf8("fgcolor"), marker.fgcolor, mode); });
        });
}

// Fills marker directly, so a failure after the shape leaves it partly changed. A caller that
// needs all or nothing reads into a copy, as LoadDisplayOptionsFromXML does.
int LoadMarkerFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                      SZPMarker& marker)
{
    XmlSerializer& s = serializer;
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Only the shape must be present, since saving writes it in each case.
            return chain([&] { return required(s.ReadUInt(e, utf8("shape"), marker.shape)); },
                         [&] { return read_colour(s, e, "bgcolor", marker.bgcolor); },
                         [&] { return read_colour(s, e, "fgcolor", marker.fgcolor); });
        });
}

int SaveDisplayOptionsToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                            const SZPVindleDisplayOptions& options, int mode)
{
    Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // The derived colours exist for reports alone. They have to come before the members, because
    // writing the members closes the element, and loading ignores them.
    if (mode == 1)
    {
        code = write_report_colours(serializer, e, options, mode);
        if (code >= 1000)
            return code;
    }
    // The empty name puts the members into e itself, beside the derived colours, instead of into a
    // further child.
    code = SaveDisplayOptionsMembersToXML(serializer, e, ZubDescStr(), options, mode);
    if (code >= 1000)
        return code;
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int SaveDisplayOptionsMembersToXML(XmlSerializer& serializer, Element parent,
                                   const ZubDescStr& name, const SZPVindleDisplayOptions& o,
                                   int mode)
{
    XmlSerializer& s = serializer;
    // These three defaults must equal those in LoadDisplayOptionsFromXML: storage mode omits a
    // member that equals its default, and loading then supplies its own. If they differed, an
    // omitted colour would come back as another one.
    static const bool wrap_default = true;
    static const ZubColour black = ZPRgb(0, 0, 0);
    static const ZubColour ignored_default = ZPRgb(0xF3, 0xF6, 0xD6);
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            auto write_colour = [&](const char* key, const ZubColour& value,
                                    const ZubColour* def = nullptr)
            { return s.WriteColour(e, utf8(key), value, mode, def); };
            // Members passed without a default are written in storage mode too, which lets loading
            // treat the flags, the font and the markers as required.
            return chain(
                [&] { return s.WriteString(e, utf8("default_font"), o.default_font, mode); },
                [&]
                { return s.WriteBool(e, utf8("display_line_endings"), o.display_line_endings, mode); },
                [&]
                { return s.WriteBool(e, utf8("display_white_spaces"), o.display_white_spaces, mode); },
                [&] { return s.WriteBool(e, utf8("wrap_lines"), o.wrap_lines, mode, &wrap_default); },
                [&] { return s.WriteBool(e, utf8("show_margin"), o.show_margin, mode); },
                [&] { return SaveMarkerToXML(s, e, utf8("user_marker"), o.user_marker, mode); },
                [&] { return s.WriteBool(e, utf8("show_line_numbers"), o.show_line_numbers, mode); },
                [&] { return s.WriteBool(e, utf8("show_ancestor"), o.show_ancestor, mode); },
                [&]
                { return SaveMarkerToXML(s, e, utf8("conflict_marker"), o.conflict_marker, mode); },
                [&] { return write_colour("unchanged_text_bgcolor", o.unchanged_text_bgcolor); },
                [&]
                { return write_colour("unchanged_text_fgcolor", o.unchanged_text_fgcolor, &black); },
                [&] { return write_colour("inserted_text_bgcolor", o.inserted_text_bgcolor); },
                [&] { return write_colour("deleted_text_bgcolor", o.deleted_text_bgcolor); },
                [&] { return write_colour("changed_text_bgcolor", o.changed_text_bgcolor); },
                [&]
                {
                    return write_colour("ignored_change_text_bgcolor",
                                        o.ignored_change_text_bgcolor, &ignored_default);
                },
                [&] { return write_colour("linking_line_color", o.linking_line_color); },
                [&] { return write_colour("selection_bgcolor", o.selection_bgcolor); },
                [&] { return write_colour("selection_fgcolor", o.selection_fgcolor); });
        });
}

// Reads directly into o, so members before a failing one keep their new values; a caller that
// wants the old record back must hold a copy.
int LoadDisplayOptionsFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                              SZPVindleDisplayOptions& o)
{
    XmlSerializer& s = serializer;
    // Counterparts of the defaults in SaveDisplayOptionsMembersToXML, to be changed only together
    // with them.
    static const bool wrap_default = true;
    static const ZubColour black = ZPRgb(0, 0, 0);
    static const ZubColour ignored_default = ZPRgb(0xF3, 0xF6, 0xD6);
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Flags without an XML default are written in either mode, so an absent one means an
            // incomplete record and fails with 1090.
            auto read_bool = [&](const char* key, bool& value)
            { return required(s.ReadBool(e, utf8(key), value)); };
            // A marker is read into a copy so that a failing one stays unchanged.
            auto read_marker = [&](const char* key, SZPMarker& marker)
            {
                SZPMarker read = marker;
                // An absent marker element arrives as 1116, and required turns it into the failure
                // for a missing member. Otherwise the caller could take it for absent display
                // options.
                const int code = required(LoadMarkerFromXML(s, e, utf8(key), read));
                if (code < 1000)
                    marker = read;
                return code;
            };
            return chain(
                [&] { return required(s.ReadString(e, utf8("default_font"), o.default_font)); },
                [&] { return read_bool("display_line_endings", o.display_line_endings); },
                [&] { return read_bool("display_white_spaces", o.display_white_spaces); },
                [&] { return s.ReadBool(e, utf8("wrap_lines"), o.wrap_lines, &wrap_default); },
                [&] { return read_bool("show_margin", o.show_margin); },
                [&] { return read_marker("user_marker", o.user_marker); },
                [&] { return read_bool("show_line_numbers", o.show_line_numbers); },
                [&] { return read_bool("show_ancestor", o.show_ancestor); },
                [&] { return read_marker("conflict_marker", o.conflict_marker); },
                [&] { return read_colour(s, e, "unchanged_text_bgcolor", o.unchanged_text_bgcolor); },
                [&]
                {
                    // Absent means black here and not unset, because saving omits this colour when
                    // it is black.
                    return s.ReadColour(e, utf8("unchanged_text_fgcolor"), o.unchanged_text_fgcolor,
                                        &black);
                },
                [&] { return read_colour(s, e, "inserted_text_bgcolor", o.inserted_text_bgcolor); },
                [&] { return read_colour(s, e, "deleted_text_bgcolor", o.deleted_text_bgcolor); },
                [&] { return read_colour(s, e, "changed_text_bgcolor", o.changed_text_bgcolor); },
                [&]
                {
                    // An absent attribute stands for the default colour that saving left out.
                    return s.ReadColour(e, utf8("ignored_change_text_bgcolor"),
                                        o.ignored_change_text_bgcolor, &ignored_default);
                },
                [&] { return read_colour(s, e, "linking_line_color", o.linking_line_color); },
                [&] { return read_colour(s, e, "selection_bgcolor", o.selection_bgcolor); },
                [&] { return read_colour(s, e, "selection_fgcolor", o.selection_fgcolor); });
        });
}

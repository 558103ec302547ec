// The XML form of the image comparison's difference settings, from one member list.
#include "pallwick/vindle/src/config/ZPImagesDiffOptionsXml.h"

#include "pallwick/vindle/src/config/ZPXmlMembers.h"

using ZPXmlMembers::kept;
using Element = XmlSerializer::Element;

namespace
{
// No writing defaults: the mode changes nothing.
constexpr auto image_members = [](auto& io, auto& o)
{
    return ZPXmlItem::chain(
        [&] { return io.number("exactness_threshold", o.exactness_threshold); },
        [&] { return io.number("difference_threshold", o.difference_threshold); },
        [&] { return io.flag("chanel_per_chanel", o.chanel_per_chanel); },
        [&] { return io.colour("exact_colour", o.exact_colour, kept); },
        [&] { return io.colour("diff_colour", o.diff_colour, kept); },
        [&] { return io.colour("intermediate_colour", o.intermediate_colour, kept); },
        [&] { return io.colour("blanking_colour", o.blanking_colour, kept); },
        [&] { return io.flag("compute_psnr", o.compute_psnr); },
        [&] { return io.flag("simple_diff_counters", o.simple_diff_counters); });
};
} // namespace

int SaveImagesDiffOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               const ZPImagesDiff::SDiffOptions& options, int mode)
{
    return ZPXmlMembers::save(s, parent, name, options, mode, image_members);
}

int LoadImagesDiffOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 ZPImagesDiff::SDiffOptions& options)
{
    return ZPXmlMembers::load(s, parent, name, options, image_members);
}

// The XML form of the image comparison's difference settings, from one table.
#include "pallwick/vindle/src/config/ZPImagesDiffOptionsXml.h"

#include "pallwick/vindle/src/config/ZPXmlAttributeTable.h"

#include <iterator>

using ZPXmlAttributeTable::EAbsent;
using ZPXmlAttributeTable::EType;
using Element = XmlSerializer::Element;

namespace
{
using Options = ZPImagesDiff::SDiffOptions;

// No writing defaults: the mode changes nothing.
const ZPXmlAttributeTable::SAttribute<Options> image_table[] = {
    {"exactness_threshold", EType::number, ZP_XML_MEMBER(Options, exactness_threshold), false, 0,
     EAbsent::mandatory},
    {"difference_threshold", EType::number, ZP_XML_MEMBER(Options, difference_threshold), false, 0,
     EAbsent::mandatory},
    {"chanel_per_chanel", EType::flag, ZP_XML_MEMBER(Options, chanel_per_chanel), false, 0,
     EAbsent::mandatory},
    {"exact_colour", EType::colour, ZP_XML_MEMBER(Options, exact_colour), false, 0, EAbsent::kept},
    {"diff_colour", EType::colour, ZP_XML_MEMBER(Options, diff_colour), false, 0, EAbsent::kept},
    {"intermediate_colour", EType::colour, ZP_XML_MEMBER(Options, intermediate_colour), false, 0,
     EAbsent::kept},
    {"blanking_colour", EType::colour, ZP_XML_MEMBER(Options, blanking_colour), false, 0,
     EAbsent::kept},
    {"compute_psnr", EType::flag, ZP_XML_MEMBER(Options, compute_psnr), false, 0,
     EAbsent::mandatory},
    {"simple_diff_counters", EType::flag, ZP_XML_MEMBER(Options, simple_diff_counters), false, 0,
     EAbsent::mandatory},
};
} // namespace

int SaveImagesDiffOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               const ZPImagesDiff::SDiffOptions& options, int mode)
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      return ZPXmlAttributeTable::write(
                                          s, e, options, std::begin(image_table),
                                          std::end(image_table), mode);
                                  });
}

int LoadImagesDiffOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 ZPImagesDiff::SDiffOptions& options)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      return ZPXmlAttributeTable::read(s, e, options,
                                                                       std::begin(image_table),
                                                                       std::end(image_table));
                                  });
}

// The XML form of the image comparison's difference settings.
#pragma once

#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/images/ZPImagesDiff.h"

// The element `name` under parent (an empty name: parent itself, after the attributes it
// already has) with "exactness_threshold", "difference_threshold" (signed decimal),
// "chanel_per_chanel", the four colours "exact_colour", "diff_colour",
// "intermediate_colour", "blanking_colour" ("#RRGGBB" or "#RRGGBBAA", upper case; an unset
// colour is not written), "compute_psnr" and "simple_diff_counters", in every mode.
int SaveImagesDiffOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, const ZPImagesDiff::SDiffOptions& options,
                               int mode);
// 1116 with nothing changed when the element is absent. The thresholds and switches are
// mandatory (1090, after the members before it were stored); an absent colour, or one whose
// text is not a colour code, becomes unset (alpha 0) and the read goes on.
int LoadImagesDiffOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, ZPImagesDiff::SDiffOptions& options);

// The pieces of a text comparison report (ZPVindleTextDocument::export_to_xml): the class
// names of line and run kinds and the writer of a piece of text as mixed content. Free
// functions; one serializer per thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>
#include <string_view>

// The class of a pair of kinds (ELineOperation: 0 "A", 1 "R", 3 "C", 4 "U", 5 "I"), the two
// letters in alphabetical order ("AR", "CU", "II"); empty when a kind is 2, 7 or unknown.
const char* fnReportLineClass(int first, int second);

// Writes the UTF-8 `text` into `element` as mixed content, character by character:
// characters above U+0020 as text, " " as "s", TAB as "t" with its "width" (w - column mod w,
// w = max(1, tab_width)), LF and CR as "lf" and "cr", other controls and the non-characters
// U+FFFE and U+FFFF (not allowed in XML) as "cc" with their "name", bytes that are not UTF-8
// as U+FFFD; "brk" before a character at a non-zero multiple of 12 columns. `column` (code
// points, tabs counted by width) runs on across calls; `has_content` is set when anything
// was written. The serializer's first failure.
int fnWriteReportText(XmlSerializer& serializer, XmlSerializer::Element element,
                      std::uint32_t tab_width, std::string_view text, std::int32_t& column,
                      bool& has_content, int mode);

// The formats a comparison document is loaded from or written to, and their names (activity
// texts, the "sub_reports_format" member that scripts see), their file extensions and the
// test for status and template file names. Free functions, any thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// 6 is unused. Formats 1, 2 and 7 share the status export options.
enum EMergeDocumentFormat : std::int32_t
{
    merge_format_result = 0,
    merge_format_status = 1,    // ".crvs"
    merge_format_template = 2,  // ".crvt"
    merge_format_unixpatch = 3, // ".patch"
    merge_format_xml = 4,       // ".xml"
    merge_format_html = 5,      // ".html"
    merge_format_location = 7,  // a status or template by its extension; the result's location
    merge_format_user_choice = 8,
    merge_format_none = 9
};

// "result", "status", "template", "unixpatch", "xml", "html" for 0 to 5, "unknown" for any
// other value (static UTF-8 texts, borrowed).
ZubDescStr fnActivityFormatName(std::int32_t format);
// True and `format` set to 0 to 5 when `name` equals one of those six names exactly
// (case-sensitive); otherwise false and `format` becomes 9 ("unknown" is no format name).
bool fnFindActivityFormat(const ZubDescStr& name, std::int32_t& format);

// ".crvs", ".crvt", ".patch", ".xml", ".html" for formats 1 to 5; an empty UTF-8 text for
// any other format (static texts, borrowed).
ZubDescStr fnGetMergeDocumentFormatExtension(std::int32_t format);
// True when the extension of `path` (the text after its last '.', in its last component)
// is "crvs" or "crvt", compared exactly (case-sensitive).
bool fnIsStatusOrTemplateFile(const ZubDescStr& path);

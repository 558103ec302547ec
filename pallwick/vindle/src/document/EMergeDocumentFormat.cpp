// Format names.
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"

#include "Zub/zublib/core/CZUBFileName.h"

#include <iterator>

namespace
{
const char* const format_names[] = {"result", "status", "template", "unixpatch", "xml", "html"};

ZubDescStr borrowed(const char* text)
{
    ZubDescStr out(ZubEnc::utf8);
    out.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return out;
}
} // namespace

ZubDescStr fnActivityFormatName(std::int32_t format)
{
    if (format < 0 || format >= std::int32_t(std::size(format_names)))
        return borrowed("unknown");
    return borrowed(format_names[format]);
}

bool fnFindActivityFormat(const ZubDescStr& name, std::int32_t& format)
{
    for (std::int32_t value = 0; value < std::int32_t(std::size(format_names)); ++value)
        if (name.compare(borrowed(format_names[value]), 0, false) == 0)
        {
            format = value;
            return true;
        }
    format = merge_format_none;
    return false;
}

ZubDescStr fnGetMergeDocumentFormatExtension(std::int32_t format)
{
    static const char* const extensions[] = {"", ".crvs", ".crvt", ".patch", ".xml", ".html"};
    if (format < 0 || format >= std::int32_t(std::size(extensions)))
        return borrowed("");
    return borrowed(extensions[format]);
}

bool fnIsStatusOrTemplateFile(const ZubDescStr& path)
{
    const ZubDescStr extension = CZUBFileName(path).GetExtension(false);
    return extension.compare(borrowed("crvs"), 0) == 0 ||
           extension.compare(borrowed("crvt"), 0) == 0;
}

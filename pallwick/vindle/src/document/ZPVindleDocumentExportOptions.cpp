#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleDocumentExportOptions, IZPConfigurationObject);

ZubDescStr fnGetExportOptionsKey(bool is_export, std::int32_t format)
{
    if (format == merge_format_status || format == merge_format_template ||
        format == merge_format_location)
        return ZubDescStr("status", ZUB_STR_END, ZubEnc::utf8);
    ZubDescStr key(ZubEnc::utf8);
    if (format >= merge_format_result && format <= merge_format_html)
        key = fnActivityFormatName(format);
    key += ZubDescStr(is_export ? "_export" : "_import", ZUB_STR_END, ZubEnc::utf8);
    return key;
}

int ZPVindleDocumentExportOptions::find_or_create_options(
    const ZPConfig& configuration, bool is_export, std::int32_t format,
    ZubSmartPtr<ZPVindleDocumentExportOptions>& out, bool create)
{
    out.empty();
    ZPConfig::ObjectPtr member = configuration.get_member(fnGetExportOptionsKey(is_export, format),
                                                          create);
    if (auto* options = dynamic_cast<ZPVindleDocumentExportOptions*>(member.pointer()))
    {
        out = options;
        return 0;
    }
    return ZubError(1091, "!create in ZPVindleDocumentExportOptions::find_or_create_options")
        .code();
}

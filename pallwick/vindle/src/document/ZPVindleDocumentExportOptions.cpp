// Base behaviour of export and import options.
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"

ZubDescStr ZPVindleDocumentExportOptions::get_file_extension(std::int32_t format) const
{
    switch (format)
    {
    case 1:
        return ZubDescStr(".crvs", ZUB_STR_END, ZubEnc::utf8);
    case 2:
        return ZubDescStr(".crvt", ZUB_STR_END, ZubEnc::utf8);
    case 3:
        return ZubDescStr(".patch", ZUB_STR_END, ZubEnc::utf8);
    case 4:
        return ZubDescStr(".xml", ZUB_STR_END, ZubEnc::utf8);
    case 5:
        return ZubDescStr(".html", ZUB_STR_END, ZubEnc::utf8);
    default:
        return ZubDescStr();
    }
}

ZubError ZPVindleDocumentExportOptions::read_import_data(
    bool, std::int32_t, ZPVDDocument&, SNQUserSettings*, NQUserInterface*,
    ZubSmartPtr<ZPDocumentImportExportData>& data, ZubSmartPtr<ZPDocumentImportExportState>& state)
{
    data.empty();
    state.empty();
    return ZubError();
}

std::int32_t ZPVindleDocumentExportOptions::get_import_usage(std::int32_t) const
{
    return 15;
}

ZubError ZPVindleDocumentExportOptions::on_import_success(std::int32_t, std::int32_t,
                                                          ZPVDDocument&, SNQUserSettings*,
                                                          NQUserInterface*,
                                                          ZPDocumentImportExportState*)
{
    ZubError::clear_thread_description();
    return ZubError(1003);
}

ZubError ZPVindleDocumentExportOptions::get_target_descriptions(bool, std::int32_t,
                                                                CZUBList<STargetDescription>&) const
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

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

ZubError ZPVindleDocumentExportOptions::find_or_create_options(
    const ZPConfig& configuration, bool is_export, std::int32_t format,
    ZubSmartPtr<ZPVindleDocumentExportOptions>& out, bool create)
{
    out.empty();
    ZPConfig::ObjectPtr member =
        configuration.get_member(fnGetExportOptionsKey(is_export, format), create);
    if (auto* options = dynamic_cast<ZPVindleDocumentExportOptions*>(member.pointer()))
    {
        out = options;
        return ZubError();
    }
    return ZubError(1091, "!create in ZPVindleDocumentExportOptions::find_or_create_options");
}

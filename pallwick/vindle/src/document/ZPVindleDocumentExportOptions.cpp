// Base behaviour of export and import options.
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"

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

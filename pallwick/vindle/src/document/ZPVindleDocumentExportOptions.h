// ZPVindleDocumentExportOptions: the base of the options of one export or import format
// (status and templates, reports, patches), kept by key in an options set's export options.
// Until the export and import options land this holds the base, its keys and the look-up;
// the concrete classes derive from it.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/document/STargetDescription.h"

#include <cstdint>

class ZPVindleDocumentExportOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // The places the format is written to (export) or read from (import); 1007 for the
    // direction a class does not serve.
    virtual int get_target_descriptions(bool is_export, std::int32_t format,
                                        CZUBList<STargetDescription>& list) const = 0;

    // The member of the format's key in `configuration`, created from its declared class
    // when `create` is set; kept when it derives from this class. 1091 ("!create in
    // ZPVindleDocumentExportOptions::find_or_create_options") when there is none.
    static int find_or_create_options(const ZPConfig& configuration, bool is_export,
                                      std::int32_t format,
                                      ZubSmartPtr<ZPVindleDocumentExportOptions>& out,
                                      bool create);
    static int find_options(const ZPConfig& configuration, bool is_export, std::int32_t format,
                            ZubSmartPtr<ZPVindleDocumentExportOptions>& out)
    {
        return find_or_create_options(configuration, is_export, format, out, false);
    }

private:
    wxDECLARE_ABSTRACT_CLASS(ZPVindleDocumentExportOptions);
};

// "status" for formats 1, 2 and 7 in either direction, else "<keyword>_export" or
// "<keyword>_import" (keyword "xml", "html", "unixpatch", ...; empty for a format without).
ZubDescStr fnGetExportOptionsKey(bool is_export, std::int32_t format);

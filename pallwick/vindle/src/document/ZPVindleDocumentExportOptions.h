// ZPVindleDocumentExportOptions: the options of one export or import format of a document,
// as loading and saving drive them: the access mode, the file extension, the import's read
// step and what to do after a successful import. The concrete options classes (status,
// reports, patches) derive from it.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/document/STargetDescription.h"

#include <cstdint>

class NQUserInterface;
class ZPDocumentImportExportData;
class ZPDocumentImportExportState;
class ZPVDDocument;
struct SNQUserSettings;

// Where an export goes.
enum EMergeDocumentAccessMode : std::int32_t
{
    access_mode_file = 0,      // the document's targets
    access_mode_clipboard = 1, // the clipboard
    access_mode_preview = 2    // a temporary file opened in its application
};

// Reference counted (ZubSmartPtr). Main thread.
class ZPVindleDocumentExportOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // 0, 1 or 2 (EMergeDocumentAccessMode) for `format`.
    virtual std::int32_t get_access_mode(std::int32_t format) const = 0;
    // The file extension of `format`, with its dot: 1 ".crvs", 2 ".crvt", 3 ".patch",
    // 4 ".xml", 5 ".html", others empty. UTF-8.
    virtual ZubDescStr get_file_extension(std::int32_t format) const;
    // The import's read step: the data and state that `import_data` receives. Base: both
    // emptied, 0.
    virtual ZubError read_import_data(bool saving, std::int32_t format, ZPVDDocument& document,
                                      SNQUserSettings* settings, NQUserInterface* ui,
                                      ZubSmartPtr<ZPDocumentImportExportData>& data,
                                      ZubSmartPtr<ZPDocumentImportExportState>& state);
    // What the document does after a successful import (1 show, 2 save, 3 to 12
    // `on_import_success`, others nothing). Base: 15.
    virtual std::int32_t get_import_usage(std::int32_t format) const;
    // Usages 3 to 12. Base: 1003.
    virtual ZubError on_import_success(std::int32_t usage, std::int32_t format,
                                       ZPVDDocument& document, SNQUserSettings* settings,
                                       NQUserInterface* ui, ZPDocumentImportExportState* state);
    // The stylesheet that post-processes XML (reports); empty for none.
    virtual ZubDescStr get_stylesheet() const { return ZubDescStr(); }
    // The places the format is written to (export) or read from (import), replacing the
    // list's content. Base: 1091 (every concrete class answers).
    virtual ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                             CZUBList<STargetDescription>& list) const;

    // The member of the format's key (fnGetExportOptionsKey) in `configuration`, created
    // from its declared class when `create` is set, kept when it derives from this class.
    // 1091 ("!create in ZPVindleDocumentExportOptions::find_or_create_options") when none.
    static ZubError find_or_create_options(const ZPConfig& configuration, bool is_export,
                                           std::int32_t format,
                                           ZubSmartPtr<ZPVindleDocumentExportOptions>& out,
                                           bool create);
    static ZubError find_options(const ZPConfig& configuration, bool is_export,
                                 std::int32_t format,
                                 ZubSmartPtr<ZPVindleDocumentExportOptions>& out)
    {
        return find_or_create_options(configuration, is_export, format, out, false);
    }
};

// "status" for formats 1, 2 and 7 in either direction, else "<keyword>_export" or
// "<keyword>_import" (keyword "xml", "html", "unixpatch", ...; empty for a format without).
ZubDescStr fnGetExportOptionsKey(bool is_export, std::int32_t format);

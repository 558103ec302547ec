// Writing a document to its targets: the document base's entry over the output writer of
// ZPVDDocumentOutputs (preparation, backups, serialisation, post-processing).
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

namespace
{
// The document and its export options as the output writer sees them.
class DocumentWriter : public ZPVDDocumentOutputs::IWriter
{
public:
    // Borrows both arguments. The writer lives only inside ZPVDDocument::write_targets, so they
    // outlast it.
    DocumentWriter(ZPVDDocument& document, ZPVindleDocumentExportOptions* options)
        : m_document(document), m_options(options)
    {
    }
    int ensure_serializable(int format, NQUserInterface* ui) override
    {
        return m_document.ensure_serializable(format, ui).code();
    }
    void release_cached_streams() override { m_document.release_cached_streams(); }
    // Adds the export options, which the IWriter interface does not carry, and reduces the
    // document's ZubError to its code.
    int serialize_output(ZubByteStreamIter& out, int format, const STargetDescription& target,
                         int role, NQUserInterface* ui, SNQUserSettings& settings,
                         int flags) override
    {
        return m_document.serialize_output(out, format, target, role, ui, m_options, &settings,
                                           flags)
            .code();
    }
    // The format is ignored: the options hold one stylesheet text, and null options count as no
    // stylesheet.
    ZubDescStr get_stylesheet(int) const override
    {
        return m_options ? m_options->get_stylesheet() : ZubDescStr();
    }

private:
    ZPVDDocument& m_document;
    ZPVindleDocumentExportOptions* m_options;
};
} // namespace

ZubError ZPVDDocument::write_targets(ZPVDDocument& document, CZUBList<STargetDescription>& targets,
                                     std::int32_t format, bool folder_item, bool& skipped,
                                     SNQUserSettings* settings, NQUserInterface* ui,
                                     ZPVindleDocumentExportOptions* options)
{
    // Stands in for null settings, since the output writer takes a reference. It must live until
    // the call below has returned, and changes made to it are then lost.
    SNQUserSettings own;
    DocumentWriter writer(document, options);
    // The output writer reports a plain code, which becomes the ZubError returned here.
    return ZPVDDocumentOutputs::write_targets(writer, targets, format, folder_item, skipped,
                                              settings ? *settings : own, ui);
}

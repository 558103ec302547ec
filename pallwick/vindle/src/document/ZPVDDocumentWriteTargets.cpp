// Writing a document to its targets, plainly: each target's file is created, the document
// serialised into it and the file validated, in list order; the first failure ends the
// writing. No preparation, backups or post-processing.
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"

ZubError ZPVDDocument::write_targets(ZPVDDocument& document, CZUBList<STargetDescription>& targets,
                                     std::int32_t format, bool, bool& skipped,
                                     SNQUserSettings* settings, NQUserInterface* ui,
                                     ZPVindleDocumentExportOptions* options)
{
    skipped = false;
    ZubError code = document.ensure_serializable(format, ui);
    if (code.code() >= 1000)
        return code;
    document.release_cached_streams();
    for (auto it = targets.Begin(); it != targets.End(); ++it)
    {
        const STargetDescription& target = *it;
        if (!target.url || !target.url->get_file_system())
        {
            ZubError::clear_thread_description();
            return ZubError(1003);
        }
        try
        {
            ZubSmartPtr<IZPDCFileStream> stream;
            target.url->get_file_system()->create_file(*target.url,
                                                       kWrite | kCreateAlways | kAutoAbort, true,
                                                       ui, stream, nullptr);
            if (!stream)
            {
                ZubError::clear_thread_description();
                return ZubError(1003);
            }
            ZubByteStream bytes(stream.pointer(), false);
            ZubByteStreamIter writer(&bytes, 0);
            code = document.serialize_output(writer, format == 5 ? 4 : format, target,
                                             target.output_index, ui, options, settings, 0);
            if (code.code() >= 1000)
                return code;
            bytes.flush(true);
            if (!bytes.is_ok())
                return bytes.get_error();
            code = stream->Validate();
            if (code.code() >= 1000)
                return code;
        }
        catch (const ZubError& error)
        {
            return error;
        }
    }
    return ZubError();
}

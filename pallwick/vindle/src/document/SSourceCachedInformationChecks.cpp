// Questions asked of a source's cache: does a recogniser accept the source, and has the file
// changed on disk since it was read.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubMimeRecognizer.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

// Answers two questions about a source from its cache without changing the cached fields.
// Recognition builds hints from the effective URL and the description and adds the bytes of the
// open stream when they can be read. The disk check binds the description's URL instead and
// compares fresh metadata with the record.
bool SSourceCachedInformation::recognizes_content(const ZubMime::Recognizer& recognizer,
                                                  bool name_only) const
{
    const ZPUrlPtr url = get_effective_url();
    ZubMime::SHints hints;
    if (url)
        hints.name = url->get_path();
    // A description must have its loading encoding set, as it is read without a test.
    if (description)
        hints.encoding = description->loading_encoding->encoding;
    hints.name_only = name_only;
    hints.kind = folder_answered && is_folder ? 1 : 0;
    // The seek stands last, so a question by name or about a known folder leaves the stream's
    // position alone. A failed seek falls back to recognition without content.
    if (!stream || name_only || hints.kind == 1 || stream->Seek(0, CFileSeekFromStart).code() >= 1000)
        return ZPVindleDocumentType::source_recognized(recognizer, hints, nullptr);
    // Borrowed: the cache keeps its stream open.
    ZubByteStream bytes(stream.pointer(), false);
    return ZPVindleDocumentType::source_recognized(recognizer, hints, &bytes);
}

ZubError SSourceCachedInformation::is_modified_on_disk(bool look, bool skip, NQUserInterface* ui,
                                                       bool& modified) const
{
    modified = false;
    if (skip || !description || !description->url)
        return ZubError();
    // Set before the early exits, so that no look, no item, a deleted item and a thrown error
    // report a change.
    modified = true;
    if (!look)
        return ZubError();
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*description->url);
        if (!item)
            return ZubError();
        using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;
        const SFileMetaData current = item->get_metadata(
            SFileMetaData::present_modification_date | SFileMetaData::present_size, true, ui);
        if (current.is_deleted())
            return ZubError();
        // With no date or size recorded yet there is nothing to compare, and the file counts as
        // unmodified.
        modified = fnFileMetaDataChanged(metadata, current);
        return ZubError();
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

// What a source cache finds out about its source: the URL it is read from, its metadata,
// its stream, whether it is a folder and which file type it has.
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cmath>

namespace
{
using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

// Finds out about a source on demand and keeps the answers in its cache. Most questions start from
// the effective URL, which is bound to an item that is then asked for its metadata, its stream or
// whether it is a folder. Detecting the file type combines these: it rules out folders, opens the
// stream when a candidate needs content and takes the first match. Codes of 1000 or more are
// failures, and the stream and the folder answer are reused until they are reset or dropped.
constexpr int kOpenForReading = kRead | kOpenExisting | kShareRead; // 545

ZubError item_missing(const IZPDCVFSUrl& url)
{
    return ZubError(1064, zub_translate("Item $0 missing"), url.get_editable_path());
}

bool values_differ(double a, double b)
{
    // Unordered (a NaN on either side) counts as different.
    return !(a == b);
}
} // namespace

// With equal dates and sizes 100 and 120 the result is true; if either record lacks the size,
// equal dates alone give false. Deletion is not compared, so is_modified_on_disk tests it
// separately.
bool fnFileMetaDataChanged(const SFileMetaData& recorded, const SFileMetaData& current)
{
    if (recorded.has(SFileMetaData::present_modification_date) &&
        current.has(SFileMetaData::present_modification_date) &&
        values_differ(recorded.modification_date.to_double(),
                      current.modification_date.to_double()))
        return true;
    return recorded.has(SFileMetaData::present_size) && current.has(SFileMetaData::present_size) &&
           values_differ(recorded.size, current.size);
}

// The first URL set wins, so dropping the converted URL brings the local copy back into use.
ZPUrlPtr SSourceCachedInformation::get_effective_url() const
{
    if (override_url)
        return ZPUrlPtr(override_url.pointer());
    if (converted_url)
        return ZPUrlPtr(converted_url.pointer());
    if (local_copy_url)
        return ZPUrlPtr(local_copy_url.pointer());
    return description ? description->url : ZPUrlPtr();
}

// The temporary's null description is moved in along with the rest, which is why the pointer is
// saved first and put back afterwards.
void SSourceCachedInformation::reset()
{
    // The cache stays attached to its role's description.
    SSourceDescription* const kept = description;
    *this = SSourceCachedInformation();
    description = kept;
}

void SSourceCachedInformation::set_source_url(const ZPUrlPtr& url, bool reset_cache)
{
    if (description)
        description->url = url;
    // Without the reset, an override, converted or local copy URL still in the cache keeps winning
    // over the new one in get_effective_url.
    if (reset_cache)
        reset();
}

bool SSourceCachedInformation::update_file_metadata(IZPDCFileSystemItem* item, NQUserInterface* ui)
{
    SFileMetaData current;
    if (item)
    {
        // Read again: the question is whether the item changed since last seen.
        current = item->get_metadata(SFileMetaData::present_modification_date |
                                         SFileMetaData::present_size,
                                     true, ui);
    }
    else
    {
        current.flags = SFileMetaData::present_deleted;
        current.deleted = true;
    }
    // Compared before the record is replaced; a second call on an untouched file therefore gives
    // false.
    const bool changed = fnFileMetaDataChanged(metadata, current);
    metadata = current;
    return changed;
}

ZubError SSourceCachedInformation::open_url_stream(const ZPUrlPtr& url,
                                                   ZubSmartPtr<IZPDCFileStream>& out,
                                                   ZPVindleApp*, NQUserInterface* ui,
                                                   bool* changed, int open_flags)
{
    try
    {
        // An open stream is reused whatever `url` and `open_flags` say; to read from another URL,
        // the caller must release it first.
        if (stream)
        {
            const ZubSmartPtr<IZPDCFileSystemItem> item = stream->get_file();
            const bool metadata_changed = update_file_metadata(item.pointer(), ui);
            if (changed)
                *changed = metadata_changed;
            out = stream;
            stream->set_breaker(ui);
            return stream->Seek(0, CFileSeekFromStart);
        }
        // This exit leaves the recorded metadata and `*changed` as they were.
        if (!url)
        {
            out.empty();
            ZubError::clear_thread_description();
            return ZubError(1064);
        }
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        // Runs before the test for a missing item, so that a missing one is recorded as deleted.
        const bool metadata_changed = update_file_metadata(item.pointer(), ui);
        if (changed)
            *changed = metadata_changed;
        if (!item)
        {
            out.empty();
            return item_missing(*url);
        }
        IZPDCFile* file = item->get_file_interface();
        if (!file)
        {
            out.empty();
            ZubError::clear_thread_description();
            return ZubError(1040);
        }
        // The cache keeps the stream it hands out, so later calls take the branch at the top.
        stream = file->open(open_flags, ui, nullptr);
        out = stream;
        return ZubError();
    }
    catch (const ZubError& error)
    {
        // An error thrown while reusing the cached stream drops that stream too, and the next call
        // binds the URL anew.
        stream.empty();
        out.empty();
        return error;
    }
}

ZubError SSourceCachedInformation::check_is_folder(bool& folder, NQUserInterface* ui)
{
    // Failures are remembered as well: a source that was missing keeps giving 1064 until the
    // folder test is cleared, even if the item has appeared since.
    if (folder_answered)
    {
        folder = is_folder;
        return folder_error.as_error();
    }
    folder = false;
    ZubError code;
    const ZPUrlPtr url = get_effective_url();
    try
    {
        if (!url)
        {
            ZubError::clear_thread_description();
            code = ZubError(1064);
        }
        else if (const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url))
        {
            bool answer = false;
            code = ZubError(item->is_object_folder_safe(answer, ui, false));
            // The item's answer counts only when the call succeeded; on failure `folder` stays
            // false.
            folder = code < 1000 && answer;
        }
        else
        {
            code = item_missing(*url);
        }
    }
    catch (const ZubError& error)
    {
        code = error;
        folder = false;
    }
    // Must come before the fields below are set, or this passing state would be cached as the
    // answer.
    if (code.code() == 1033)
        return code; // not answered: asked again next time
    folder_answered = true;
    is_folder = folder;
    folder_error = ZubDescriptiveError(code);
    return folder_error.as_error();
}

ZubGuid SSourceCachedInformation::validate_file_type(const ZubGuid& id,
                                                     const SZPVindleSharedDocumentsOptions& shared,
                                                     const ZPVindleDocumentType* type)
{
    // Both null forms come out as EZero, so callers can store the result directly.
    if (is_null_file_type(id))
        return ZubGuid(ZubGuid::EZero);
    const ZPConfig::ObjectPtr member = shared.file_types_options.get_member_by_guid(id);
    const auto* file_type = dynamic_cast<const SZPVindleFileTypesOptions*>(member.pointer());
    // An identifier that is unknown or names another kind of object fails the cast; with a null
    // `type` the document type is not checked.
    if (!file_type || (type && file_type->document_type != type))
        return ZubGuid(ZubGuid::EZero);
    return id;
}

ZubError SSourceCachedInformation::detect_file_type(ZPVindleApp* app, NQUserInterface* ui,
                                                    const SZPVindleSharedDocumentsOptions& shared,
                                                    const ZPVindleDocumentType* type,
                                                    ZubGuid& file_type_out)
{
    file_type_out = ZubGuid(ZubGuid::EZero);
    const ZPUrlPtr url = get_effective_url();
    if (!description || !url || !url->has_path())
        return ZubError();
    bool folder = false;
    const ZubError folder_code = check_is_folder(folder, ui);
    // A missing source (1064) does not stop detection, since file types that need no content can
    // still be tried. Other failures, 1033 included, end it.
    if (folder_code >= 1000 && folder_code.code() != 1064)
        return folder_code;
    if (folder || url->points_to_well(nullptr, nullptr))
        return ZubError();

    const ZPConfig& types = shared.file_types_options;
    const std::uint32_t count = types.next_number();
    ZubGuid found(ZubGuid::EZero);
    // Positions are the keys "0", "1" and so on, below next_number; a position without a file type
    // is skipped, as is an inactive type.
    for (std::uint32_t position = 0; position < count; ++position)
    {
        const ZubDescStr key = ZubDescStr::from_integer(position, 10);
        const ZPConfig::ObjectPtr member = types.get_member(key, false);
        const auto* file_type = dynamic_cast<const SZPVindleFileTypesOptions*>(member.pointer());
        if (!file_type || !file_type->active)
            continue;
        // The stream is opened when the first type that needs header bytes is reached, so a match
        // before it costs no opening. It then stays in the cache for the types that follow.
        if (file_type->get_binary_header_maximal_length() > 0 && !stream)
        {
            ZubSmartPtr<IZPDCFileStream> opened;
            const ZubError code = open_url_stream(url, opened, app, ui, nullptr, kOpenForReading);
            if (code >= 1000)
                return code;
        }
        if (file_type->matches_source(*this))
        {
            found = types.get_guid(key);
            break;
        }
    }
    // Validated after the search, not during it: if the match at position 2 belongs to another
    // document type, the result is null and position 3 is not tried.
    file_type_out = validate_file_type(found, shared, type);
    return ZubError();
}

ZubError SSourceCachedInformation::ensure_file_type(ZPVindleApp* app, NQUserInterface* ui,
                                                    const SZPVindleSharedDocumentsOptions& shared,
                                                    const ZPVindleDocumentType* type)
{
    // A type already set is kept without checking it against `type` again.
    if (!is_null_file_type(file_type))
        return ZubError();
    if (description && !is_null_file_type(description->file_type))
    {
        // A description's type that fails validation leaves the null identifier, and detection is
        // not tried in its place.
        file_type = validate_file_type(description->file_type, shared, type);
        return ZubError();
    }
    ZubGuid detected(ZubGuid::EZero);
    const ZubError code = detect_file_type(app, ui, shared, type, detected);
    // On failure `file_type` stays null, so a later call detects again.
    if (code >= 1000)
        return code;
    file_type = detected;
    return code;
}

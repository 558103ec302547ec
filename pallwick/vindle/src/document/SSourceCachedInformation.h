// SSourceCachedInformation: what a document keeps of one of its sources while it works with
// it (the local copy and the converters' output, their errors, the filtering state, the file
// type in use, the folder answer, the recognised MIME type, the open stream, the last
// metadata), and the read-only view over a set of them.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

class SSourceDescription;
class ZPVindleDocumentType;

// One per source: one per role in a comparison document, one in a single-source document.
// The URL a source is read from is the converted URL, else the local copy URL, else the
// description's URL. Main thread, like its document.
struct SSourceCachedInformation
{
    // What the converters were run for: the document type and whether the document is a
    // sub-document (a pointer-sized key; none and false when never filtered).
    struct SFilteringKey
    {
        const ZPVindleDocumentType* document_type = nullptr;
        bool as_sub_document = false;

        bool operator==(const SFilteringKey& other) const
        {
            return document_type == other.document_type &&
                   as_sub_document == other.as_sub_document;
        }
        bool operator!=(const SFilteringKey& other) const { return !(*this == other); }
    };

    // Not owned: the owner keeps the description alive and sets the pointer.
    SSourceDescription* description = nullptr;
    // The file actually read for a source that is not local.
    ZubSmartPtr<IZPDCVFSUrl> local_copy_url;
    ZubDescriptiveError load_error;
    // The output of the converters.
    ZubSmartPtr<IZPDCVFSUrl> converted_url;
    ZubDescriptiveError conversion_error;
    bool filtered = false;
    SFilteringKey filtering_key;
    bool converted = false;
    // The file type in use; all zeros (the null identifier) when none.
    ZubGuid file_type = ZubGuid(ZubGuid::EZero);
    // The folder test: whether it was answered, its outcome and its answer.
    bool folder_answered = false;
    ZubDescriptiveError folder_error;
    bool is_folder = false;
    // The MIME type recognised for the source, and a second text kept with it.
    ZubDescStr mime_type;
    ZubDescStr second_text;
    ZubSmartPtr<IZPDCFileStream> stream;
    // The last metadata of the file (size -1, no presence flag at first).
    IZPDCFileSystemItem::SFileMetaData metadata;

    // Every member at its default, then `clear_error`.
    SSourceCachedInformation();
    // A copy shares the referenced objects (URLs, stream, descriptions of the errors) and
    // takes the description pointer too.
    SSourceCachedInformation(const SSourceCachedInformation& other) = default;
    SSourceCachedInformation& operator=(const SSourceCachedInformation& other) = default;
    // Every member moves, the description pointer too; `other` ends in the default state.
    SSourceCachedInformation(SSourceCachedInformation&& other) noexcept;
    SSourceCachedInformation& operator=(SSourceCachedInformation&& other) noexcept;

    // Every member but the description pointer; the referenced objects are shared.
    void assign(const SSourceCachedInformation& other);
    // Move assignment under a name (`other` ends in the default state).
    void move_from(SSourceCachedInformation& other) { *this = std::move(other); }
    // Drops (and so closes) the open stream; nothing else changes.
    void release_stream() { stream.empty(); }

    // Resets. The folder test: not answered, success, not a folder.
    void clear_folder_check();
    // The conversion: converted URL dropped, conversion error cleared, not filtered, key
    // cleared, not converted, then the folder-test reset.
    void clear_conversion();
    // Conversion error success, not filtered, not converted, then the folder-test reset.
    void clear_error();
    // Open stream and local copy URL dropped, the conversion reset, load error cleared.
    void unload();
};

// A read-only view over the cached information of some sources.
class SSourcesCachePointersProxyConst
{
public:
    virtual ~SSourcesCachePointersProxyConst() = default;
    virtual std::uint32_t get_sources_count() const = 0;
    // Null when source i has none.
    virtual const SSourceCachedInformation* get_source_cache(std::uint32_t i) const = 0;
};

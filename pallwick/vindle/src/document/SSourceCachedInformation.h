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

class NQUserInterface;
class SSourceDescription;
class ZPVindleApp;
class ZPVindleDocumentType;
struct SZPVindleSharedDocumentsOptions;
namespace ZubMime
{
class Recognizer;
}

// One per source: one per role in a comparison document, one in a single-source document.
// The URL a source is read from (`get_effective_url`) is the override URL, else the
// converted URL, else the local copy URL, else the description's URL. Main thread, like its
// document.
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
    // Used before every other URL when set (the converters must then run again).
    ZubSmartPtr<IZPDCVFSUrl> override_url;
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

    // ---- Source operations ---------------------------------------------------------------

    // The override URL, else the converted URL, else the local copy URL, else the
    // description's URL; null when none.
    ZPUrlPtr get_effective_url() const;
    // Every member back to its default (errors cleared); the description pointer stays.
    void reset();
    // The description's URL becomes `url` (nothing without description); with `reset_cache`
    // the cache is reset too.
    void set_source_url(const ZPUrlPtr& url, bool reset_cache);
    // Records the metadata of `item` (modification date and size; a null item: only the
    // deleted flag, set) in place of the recorded one; true when it changed
    // (fnFileMetaDataChanged).
    bool update_file_metadata(IZPDCFileSystemItem* item, NQUserInterface* ui);
    // The stream of the source at `url` (the cache's own stream again when it has one:
    // breaker from `ui`, rewound to offset 0). `changed` (may be null) tells whether the
    // item's metadata changed since recorded. 1064 "Item $0 missing" without item, 1040 for
    // an item without file content; a failure leaves the cache and `stream` without stream.
    // `open_flags`: open modes of the file interface (545 reads).
    ZubError open_url_stream(const ZPUrlPtr& url, ZubSmartPtr<IZPDCFileStream>& stream,
                             ZPVindleApp* app, NQUserInterface* ui, bool* changed,
                             int open_flags);
    // Whether the source is a folder, asked once of the effective URL's item and then
    // answered from the cache (1064 when the URL binds to nothing; after 1033 the answer
    // stays unknown).
    ZubError check_is_folder(bool& folder, NQUserInterface* ui);
    // Whether `recognizer` accepts the source, named by the effective URL's path, with the
    // description's loading encoding as hint: by the content of the open stream (read from
    // offset 0), by name only with `name_only`, without stream or when the recogniser does
    // not read content. Not recognised (3), a failure or a thrown error: false
    // (SSourceCachedInformationChecks.cpp).
    bool recognizes_content(const ZubMime::Recognizer& recognizer, bool name_only) const;
    // The "mime-type" attribute (always written, also empty) and the "last-metadata" child
    // of a role element of saved comparisons. Returns the first failure, else 0.
    int save_to_xml(XmlSerializer& serializer, XmlSerializer::Element element, int mode) const;
    // Reads them: an absent "mime-type" keeps the MIME type; an absent "last-metadata" clears
    // the metadata's presence flags; one holding no field is 1090.
    int load_from_xml(XmlSerializer& serializer, XmlSerializer::Element element);
    // Whether the file changed since its metadata was recorded: not with `skip` or without a
    // description URL; always without `look`; else the description's URL is bound (nothing
    // bound, or a deleted item: changed) and its modification date and size are compared
    // with the record (fnFileMetaDataChanged). A failure to bind is returned with `modified`
    // true (SSourceCachedInformationChecks.cpp).
    ZubError is_modified_on_disk(bool look, bool skip, NQUserInterface* ui, bool& modified) const;
    // The first active file type of `shared`, in position order, whose masks and recogniser
    // accept the source, validated against `type` (may be null); the null identifier for a
    // folder, a well, a source without description, URL or path.
    ZubError detect_file_type(ZPVindleApp* app, NQUserInterface* ui,
                              const SZPVindleSharedDocumentsOptions& shared,
                              const ZPVindleDocumentType* type, ZubGuid& file_type_out);
    // Fills `file_type` when it is still null: the description's file type (validated),
    // else the detected one.
    ZubError ensure_file_type(ZPVindleApp* app, NQUserInterface* ui,
                              const SZPVindleSharedDocumentsOptions& shared,
                              const ZPVindleDocumentType* type);
    // The stream of the source for a comparison of `key` (the document type expected and the
    // sub-document flag): before its stream is open, the
    // converters of `shared` run for this source (fnApplySourceFilters, ZPProcessedFilters.h)
    // and their failure, or a recorded conversion error of 1000 or more (its description
    // pending again), is returned; then open_url_stream on the effective URL. Callers read
    // with `open_flags` 545.
    ZubError open_stream(ZubSmartPtr<IZPDCFileStream>& stream_out, ZPVindleApp* app,
                         NQUserInterface* ui, const SZPVindleSharedDocumentsOptions& shared,
                         const SFilteringKey& key, bool* changed, int open_flags);
    // `id` when a file type of `shared` has it and, with a type given, belongs to it; else
    // the null identifier (EZero).
    static ZubGuid validate_file_type(const ZubGuid& id,
                                      const SZPVindleSharedDocumentsOptions& shared,
                                      const ZPVindleDocumentType* type);
    // ENone and EZero both mean "no file type".
    static bool is_null_file_type(const ZubGuid& id)
    {
        return id == ZubGuid(ZubGuid::ENone) || id == ZubGuid(ZubGuid::EZero);
    }
};

// Whether a source changed on disk between two metadata records: the modification dates
// (as day numbers) when both have one, then the sizes when both have one; different or
// unordered values count as a change, a field missing on either side is not compared.
bool fnFileMetaDataChanged(const IZPDCFileSystemItem::SFileMetaData& recorded,
                           const IZPDCFileSystemItem::SFileMetaData& current);

// A read-only view over the cached information of some sources.
class SSourcesCachePointersProxyConst
{
public:
    virtual ~SSourcesCachePointersProxyConst() = default;
    virtual std::uint32_t get_sources_count() const = 0;
    // Null when source i has none.
    virtual const SSourceCachedInformation* get_source_cache(std::uint32_t i) const = 0;
};

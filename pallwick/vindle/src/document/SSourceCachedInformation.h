// SSourceCachedInformation: what a comparison document keeps of one source while it works
// with it (the description it belongs to, the open stream, the resolved file type, the file
// metadata, the URLs tried, the loaded state), and the read-only view over a set of them.
// Until the document framework lands this holds the members and operations the
// configuration uses.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

class SSourceDescription;

struct SSourceCachedInformation
{
    // Not owned: the caller keeps the descriptions alive.
    SSourceDescription* description = nullptr;
    ZubSmartPtr<IZPDCFileStream> stream;
    ZubGuid resolved_file_type;
    IZPDCFileSystemItem::SFileMetaData metadata;
    // The MIME type recognised for the source ("mime-type" in saved comparisons).
    ZubDescStr mime_type;
    // The URLs open_stream tries, in order.
    CZUBList<ZPUrlPtr> urls;
    ZubDescriptiveError load_error;
    bool loaded = false;

    // Every member but the description pointer.
    void assign(const SSourceCachedInformation& other);
    // Every member, the description included; `other` ends in the default, unloaded state.
    void move_from(SSourceCachedInformation& other);
    // Drops the stream, the URLs and the load error; not loaded.
    void unload();
    // Drops (and so closes) the open stream.
    void release_stream() { stream.empty(); }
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

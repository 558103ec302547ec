// The sources cache of comparison documents.
#include "pallwick/vindle/src/config/ZPSourcesCache.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

namespace
{
constexpr int inconsistency_code = 1003;

[[noreturn]] void inconsistent()
{
    throw ZubError(inconsistency_code, "Inconsistency found");
}
} // namespace

void fnAttachSourceDescriptions(ZPSourcesCache& cache, SSourceDescription* const* descriptions,
                                std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count && i < cache.nb_elem(); ++i)
        cache[i].description = descriptions[i];
}

void fnAllocateSourcesCache(ZPSourcesCache& cache, const SSourcesCachePointersProxyConst& provider,
                            bool reset)
{
    if (reset)
    {
        cache = ZPSourcesCache();
        if (!cache.allocate(provider.get_sources_count()))
            throw ZubError(1024, "FixedStorage");
    }
    else if (cache.nb_elem() != provider.get_sources_count())
        inconsistent();
    for (std::uint32_t i = 0; i < provider.get_sources_count() && i < cache.nb_elem(); ++i)
    {
        const SSourceCachedInformation* source = provider.get_source_cache(i);
        if (source)
        {
            cache[i].assign(*source);
            if (reset)
                cache[i].description = source->description;
        }
        else if (reset)
            cache[i].unload();
    }
}

void fnCopySourceCachedInformation(ZPSourcesCache& destination, ZPSourcesCache& source)
{
    for (std::uint32_t i = 0; i < destination.nb_elem() && i < source.nb_elem(); ++i)
        destination[i].move_from(source[i]);
}

void fnReleaseSourceStreams(ZPSourcesCache& cache)
{
    for (std::uint32_t i = 0; i < cache.nb_elem(); ++i)
        cache[i].release_stream();
}

void fnUnloadSources(ZPSourcesCache& cache)
{
    for (std::uint32_t i = 0; i < cache.nb_elem(); ++i)
        cache[i].unload();
}

void fnForgetSourcesMetadata(ZPSourcesCache& cache)
{
    for (std::uint32_t i = 0; i < cache.nb_elem(); ++i)
        cache[i].metadata = IZPDCFileSystemItem::SFileMetaData();
}

void fnCompleteResultSourceDefaults(ZPSourcesCache& cache)
{
    if (cache.nb_elem() != 4)
        inconsistent();
    SSourceCachedInformation& left = cache[0];
    SSourceCachedInformation& result = cache[3];
    if (!result.description || !left.description)
        inconsistent();
    SEncodingProperties& saving = *result.description->saving_encoding;
    if (saving.encoding == SEncodingProperties::automatic_encoding)
        saving.copy_from(*left.description->saving_encoding);
    if (result.description->file_type == ZubGuid())
        result.file_type = left.file_type;
    else
        result.file_type = result.description->file_type;
}

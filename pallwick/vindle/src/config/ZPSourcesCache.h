// Functions over a comparison document's sources cache: one SSourceCachedInformation per
// role in a fixed array (index = role: 0 left, 1 right, 2 ancestor, 3 result).
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include <cstdint>

using ZPSourcesCache = FixedStorage<SSourceCachedInformation>;

// Element i takes descriptions[i] for i < count (callers pass 4).
void fnAttachSourceDescriptions(ZPSourcesCache& cache, SSourceDescription* const* descriptions,
                                std::uint32_t count);
// With reset: the array is freed and reallocated with the provider's count, every element
// assigned from the provider's cache with its description pointer (unloaded when the
// provider has none). Without reset: the counts must agree (else ZubError 1003 thrown, the
// array unchanged); elements keep their descriptions and a missing cache leaves its element.
void fnAllocateSourcesCache(ZPSourcesCache& cache, const SSourcesCachePointersProxyConst& provider,
                            bool reset);
// Moves element i of source into element i of destination for every index of destination
// (source must have as many); the source elements end in their default state.
void fnCopySourceCachedInformation(ZPSourcesCache& destination, ZPSourcesCache& source);
// Drop every element's stream / unload every element / forget every element's metadata.
// Nothing on an array without data.
void fnReleaseSourceStreams(ZPSourcesCache& cache);
void fnUnloadSources(ZPSourcesCache& cache);
void fnForgetSourcesMetadata(ZPSourcesCache& cache);
// Completes the result side from the left: an automatic result saving encoding becomes a
// copy of the left's; the result's resolved file type is the left's when the result
// description's is unset (all bits), else the result description's. ZubError 1003 unless the
// array holds exactly 4 elements.
void fnCompleteResultSourceDefaults(ZPSourcesCache& cache);

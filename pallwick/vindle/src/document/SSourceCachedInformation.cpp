// Cached information of a source.
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

void SSourceCachedInformation::assign(const SSourceCachedInformation& other)
{
    if (&other == this)
        return;
    stream = other.stream;
    resolved_file_type = other.resolved_file_type;
    metadata = other.metadata;
    mime_type = other.mime_type;
    urls = other.urls;
    load_error = other.load_error;
    loaded = other.loaded;
}

void SSourceCachedInformation::move_from(SSourceCachedInformation& other)
{
    if (&other == this)
        return;
    assign(other);
    description = other.description;
    other = SSourceCachedInformation();
}

void SSourceCachedInformation::unload()
{
    stream.empty();
    urls.Empty();
    load_error = ZubDescriptiveError();
    loaded = false;
}

// Cached information of a source: construction, copies, moves and resets.
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include <utility>

// Holds the copying, moving and partial resetting of what is cached for a source. Moving is built
// on sharing: the references are copied over and the other side is then overwritten with a default
// state. The resets nest, from the folder answer through the conversion to a full unload, since
// dropping a URL can change which item the folder answer was about.
SSourceCachedInformation::SSourceCachedInformation()
{
    clear_error();
}

SSourceCachedInformation::SSourceCachedInformation(SSourceCachedInformation&& other) noexcept
    : SSourceCachedInformation()
{
    *this = std::move(other);
}

SSourceCachedInformation& SSourceCachedInformation::operator=(
    SSourceCachedInformation&& other) noexcept
{
    // Without this test a self-move would end by wiping the object.
    if (&other == this)
        return *this;
    description = other.description;
    assign(other);
    // A copy of the default state drops other's references; ours were taken above.
    const SSourceCachedInformation fresh;
    // `fresh` is const, so this picks the copy assignment; a move here would call this operator
    // again without end.
    other = fresh;
    return *this;
}

// The move operations rely on this list, so a new member must be added here too, or a move loses
// it while the defaulted copy keeps it.
void SSourceCachedInformation::assign(const SSourceCachedInformation& other)
{
    if (&other == this)
        return;
    local_copy_url = other.local_copy_url;
    override_url = other.override_url;
    load_error = other.load_error;
    converted_url = other.converted_url;
    conversion_error = other.conversion_error;
    filtered = other.filtered;
    filtering_key = other.filtering_key;
    converted = other.converted;
    file_type = other.file_type;
    folder_answered = other.folder_answered;
    folder_error = other.folder_error;
    is_folder = other.is_folder;
    mime_type = other.mime_type;
    second_text = other.second_text;
    stream = other.stream;
    metadata = other.metadata;
}

void SSourceCachedInformation::clear_folder_check()
{
    folder_answered = false;
    folder_error = ZubDescriptiveError();
    is_folder = false;
}

void SSourceCachedInformation::clear_conversion()
{
    converted_url.empty();
    conversion_error = ZubDescriptiveError();
    filtered = false;
    filtering_key = SFilteringKey();
    converted = false;
    clear_folder_check();
}

// Unlike clear_conversion, this keeps the converted URL and the filtering key.
void SSourceCachedInformation::clear_error()
{
    conversion_error = ZubDescriptiveError();
    filtered = false;
    converted = false;
    clear_folder_check();
}

void SSourceCachedInformation::unload()
{
    stream.empty();
    local_copy_url.empty();
    clear_conversion();
    load_error = ZubDescriptiveError();
}

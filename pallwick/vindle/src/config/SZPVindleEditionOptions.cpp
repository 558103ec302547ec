// Edition options of text file types.
#include "pallwick/vindle/src/config/SZPVindleEditionOptions.h"

#include "Zub/zublib/text/ZubSystemEncoding.h"

// Compares edition settings by value, looking into the owned saving encoding and not at its
// address, and resolves a saving encoding still left automatic.
bool SZPVindleEditionOptions::operator==(const SZPVindleEditionOptions& other) const
{
    return default_encoding == other.default_encoding &&
           *default_saving_encoding == *other.default_saving_encoding &&
           tab_inserts_spaces == other.tab_inserts_spaces &&
           tabs_into_spaces == other.tabs_into_spaces;
}

void SZPVindleEditionOptions::complete_saving_encoding(SEncodingProperties& properties) const
{
    if (properties.encoding != SEncodingProperties::automatic_encoding)
        return;
    // Only the encoding and its signature flag are taken over; the other members of properties
    // stay as the caller set them.
    properties.encoding = default_saving_encoding->encoding;
    properties.use_signature = default_saving_encoding->use_signature;
    if (properties.encoding != SEncodingProperties::automatic_encoding)
        return;
    properties.encoding = ZubSystemEncoding::get_ansi_encoding();
    properties.use_signature = true;
}

// SZPVindleEditionOptions: the edition settings of a text file type (default encodings and
// tab handling), and the completion of an automatic saving encoding from them.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"

#include <cstdint>

struct SZPVindleEditionOptions
{
    // Assumed when loading a text.
    EEncoding default_encoding = SEncodingProperties::automatic_encoding;
    // Used for writing when a side's own saving encoding is automatic; owned.
    ZubSmartValue<SEncodingProperties> default_saving_encoding;
    bool tab_inserts_spaces = false;
    std::uint32_t tabs_into_spaces = 4;

    // All fields, the five members of the saving encoding included.
    bool operator==(const SZPVindleEditionOptions& other) const;

    // An automatic encoding takes the default saving encoding and its signature flag; still
    // automatic, it becomes the platform's single-byte default (1252) with a signature
    // (which a writer writes only in a Unicode encoding).
    void complete_saving_encoding(SEncodingProperties& properties) const;
};

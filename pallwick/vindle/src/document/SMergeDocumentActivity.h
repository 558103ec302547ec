// SMergeDocumentActivity: what a comparison document is wanted for (viewing, merging, an export
// or an import in a format), passed to document creation, to the choice of a document type
// and to the converters. Plain value.
#pragma once

#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"

#include <cstdint>

struct SMergeDocumentActivity
{
    enum EKind : std::int32_t
    {
        kind_view = 0,
        kind_merge = 1,
        kind_export = 2,
        kind_import = 3,
        kind_unknown = 4
    };

    std::int32_t kind = kind_unknown;
    // EMergeDocumentFormat; merge_format_none when the kind has no format.
    std::int32_t format = merge_format_none;
    // The document is a sub-document of another one (an item of a folder comparison).
    bool as_sub_doc = true;

    bool operator==(const SMergeDocumentActivity& other) const = default;
};

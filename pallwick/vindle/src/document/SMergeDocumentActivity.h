// SMergeDocumentActivity: what a comparison document is wanted for (viewing, merging, an
// export or an import in a format, as a sub-document or not); passed to document creation,
// the document-type choice and the converters.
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
    // The export or import format (EMergeDocumentFormat); 9 when none.
    std::int32_t format = merge_format_none;
    // The document is an item of another one (a folder comparison).
    bool as_sub_doc = true;

    bool operator==(const SMergeDocumentActivity&) const = default;
};

// SMergeDocumentActivity: what a comparison document is opened for (viewing, merging, an
// export or an import in a format, as a sub-document of another one), with its text form
// ("merge", "export:xml", "view;as-sub-doc:yes") and the names of its kinds. Plain value;
// the functions run on any thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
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
    // An EMergeDocumentFormat; 9 (none) for the kinds that take no format.
    std::int32_t format = merge_format_none;
    // The document serves a container document (an item of a folder comparison).
    bool as_sub_doc = true;

    SMergeDocumentActivity() = default;
    SMergeDocumentActivity(std::int32_t activity_kind, std::int32_t activity_format,
                           bool sub_document)
        : kind(activity_kind), format(activity_format), as_sub_doc(sub_document)
    {
    }
    bool operator==(const SMergeDocumentActivity& other) const
    {
        return kind == other.kind && format == other.format && as_sub_doc == other.as_sub_doc;
    }
    bool operator!=(const SMergeDocumentActivity& other) const { return !(*this == other); }
};

// "view", "merge", "export", "import" for kinds 0 to 3, "unknown" for any other value
// (static UTF-8 texts, borrowed).
ZubDescStr fnActivityKindName(std::int32_t kind);
// The kind whose name equals `name` exactly; 4 (unknown) for any other text.
std::int32_t fnFindActivityKind(const ZubDescStr& name);

// The kind's name; for export and import ':' and the format's name; then ";as-sub-doc:yes"
// when the flag is set. A UTF-8 text.
ZubDescStr fnActivityToString(const SMergeDocumentActivity& activity);
// Reads a text written by fnActivityToString (or with ";as-sub-doc:no"). False for a text of
// more than four parts, for a third or fourth part that is not ";as-sub-doc:<word>", and for
// an export or import without a known format name; `activity` may then hold the parts read
// so far. An unknown kind name reads as kind 4. With fewer than three parts the as-sub-doc
// flag keeps the value it had.
bool fnParseActivity(const ZubDescStr& text, SMergeDocumentActivity& activity);

// The identity of an annotation (Zub::Text::SAnnotationInfo), one of its ends as it travels
// through ordered streams (SAnnotationLimit), and the runs of presented items of a rendered
// text (SPresentedItems). Plain values.
#pragma once

#include "Zub/zublib/layout/SVisualPosition.h"

#include <cstdint>

namespace Zub::Text
{

// One run of presented items of a rendered text.
struct SPresentedItems
{
    // Document position (items) of the run's first item; all ones for a filler run that
    // shows no text.
    uint64_t text_start = 0;
    // Length of the run on screen.
    SVisualPosition visual_extent;
    // Not 0 when the run stands for folded (hidden) text: the number of items folded.
    uint64_t folded_length = 0;
};

// Kind of the annotations that stand for presented items.
inline constexpr int32_t presented_items_kind = -1;

struct SAnnotationInfo
{
    // The annotated thing (an association, a zone; for presented items the text start).
    uint64_t object = ~uint64_t(0);
    // What kind of annotation this is; its sources own the meaning, -1 is presented items.
    int32_t kind = 0;
    // A sub-index inside the object (for presented items, the folded length).
    uint64_t index = ~uint64_t(0);

    // Exclusive or of the five 32-bit words: the halves of object, kind, the halves of index.
    struct Hash
    {
        uint32_t operator()(const SAnnotationInfo& info) const
        {
            return uint32_t(info.object) ^ uint32_t(info.object >> 32) ^ uint32_t(info.kind) ^
                   uint32_t(info.index) ^ uint32_t(info.index >> 32);
        }
    };
    // Object, kind and index all equal (a limit's other fields do not count).
    struct Equality
    {
        bool operator()(const SAnnotationInfo& a, const SAnnotationInfo& b) const
        {
            return a.object == b.object && a.kind == b.kind && a.index == b.index;
        }
    };

    // True when this is a presented-items annotation (kind -1); then `items`, when not null,
    // receives text start = object, folded length = index and an all-ones visual extent
    // (the info carries none). Otherwise false and `items` is untouched.
    bool to_presented_items(SPresentedItems* items) const
    {
        if (kind != presented_items_kind)
            return false;
        if (items)
        {
            items->text_start = object;
            items->visual_extent = SVisualPosition(-1);
            items->folded_length = index;
        }
        return true;
    }
};

// One end of an annotation; usable wherever its SAnnotationInfo is expected.
struct SAnnotationLimit : SAnnotationInfo
{
    // The annotation starts here.
    bool is_start = false;
    // The annotation ends here (both set: a point annotation such as a bookmark).
    bool is_end = false;
    // The position lies strictly inside a fold of the view.
    bool inside_fold = false;
    // Data position in the source's document; all ones when the limit has none.
    uint64_t position = ~uint64_t(0);
    // Where the limit stands: the key by which streams are ordered.
    SVisualPosition at;

    // The ordering key of a limit, for the ordered mixer.
    struct AtAccessor
    {
        SVisualPosition operator()(const SAnnotationLimit& limit) const { return limit.at; }
    };
};

} // namespace Zub::Text

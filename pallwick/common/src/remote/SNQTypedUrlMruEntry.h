// SNQTypedUrlMruEntry: a recently-used URL tagged with the key of the list it came from, and
// the history tree that merges several recently-used lists by date.
#pragma once

#include "Zub/zublib/core/ZubRBTree.h"
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"

struct SNQTypedUrlMruEntry
{
    ZPUrlPtr url;
    ZubDate date;
    // The key of the group of lists the entry came from ("texts", "folders"); not part of
    // the order.
    ZubDescStr type;

    // Dates first, by the owner's date function (ZubComparator<ZubDate> unless set), then
    // URLs by SNQUrlMruEntry::Comparator.
    struct DatesFirstComparator
    {
        ZubComparator<ZubDate>::compare_fn compare_dates = &ZubComparator<ZubDate>::compare_item;
        void* user = nullptr;

        int operator()(const SNQTypedUrlMruEntry& a, const SNQTypedUrlMruEntry& b) const;
    };
};

// Oldest first under the default date function. Single-thread object.
using SNQTypedUrlMruTree =
    ZubRBTree<SNQTypedUrlMruEntry, SNQTypedUrlMruEntry::DatesFirstComparator>;

// Inserts every entry of `list`, in list order, with `type`; an entry equal to one already
// in the tree (same date, same URL) is not inserted again.
void fnAddUrlMruToTypedTree(SNQTypedUrlMruTree& tree, const CZUBList<SNQUrlMruEntry>& list,
                            const ZubDescStr& type);

// Appends to the back of `list`, walking the tree in ascending order, the entries of type
// `type` (every entry when null), as entries of the same URL and date, until the list holds
// its capacity or more. Entries already in the list are not looked for.
void fnCopyTypedUrlMru(const SNQTypedUrlMruTree& tree, ZPUrlMru& list, const ZubDescStr* type);

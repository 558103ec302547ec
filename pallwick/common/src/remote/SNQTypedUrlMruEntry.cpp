// The history tree of typed recently-used URLs.
#include "pallwick/common/src/remote/SNQTypedUrlMruEntry.h"

int SNQTypedUrlMruEntry::DatesFirstComparator::operator()(const SNQTypedUrlMruEntry& a,
                                                          const SNQTypedUrlMruEntry& b) const
{
    const int dates = compare_dates(a.date, b.date, user);
    if (dates != 0)
        return dates;
    return SNQUrlMruEntry::Comparator::compare_urls(a.url, b.url);
}

void fnAddUrlMruToTypedTree(SNQTypedUrlMruTree& tree, const CZUBList<SNQUrlMruEntry>& list,
                            const ZubDescStr& type)
{
    for (auto it = list.Begin(); it != list.End(); ++it)
        tree.insert(SNQTypedUrlMruEntry{it->url, it->date, type});
}

void fnCopyTypedUrlMru(const SNQTypedUrlMruTree& tree, ZPUrlMru& list, const ZubDescStr* type)
{
    for (auto it = tree.Begin(); !it.is_end() && list.Count() < list.capacity(); ++it)
    {
        if (type && !(it->type == *type))
            continue;
        SNQUrlMruEntry entry;
        entry.url = it->url;
        entry.date = it->date;
        list.AddTail(entry);
    }
}

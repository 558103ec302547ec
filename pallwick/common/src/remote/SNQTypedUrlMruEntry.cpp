// The history tree of typed recently-used URLs.
#include "pallwick/common/src/remote/SNQTypedUrlMruEntry.h"

int SNQTypedUrlMruEntry::DatesFirstComparator::operator()(const SNQTypedUrlMruEntry& a,
                                                          const SNQTypedUrlMruEntry& b) const
{
    const int dates = compare_dates(a.date, b.date, user);
    if (dates != 0)
        return dates;
    SNQUrlMruEntry x;
    x.url = a.url;
    SNQUrlMruEntry y;
    y.url = b.url;
    return SNQUrlMruEntry::Comparator()(x, y);
}

void fnAddUrlMruToTypedTree(SNQTypedUrlMruTree& tree, const CZUBList<SNQUrlMruEntry>& list,
                            const ZubDescStr& type)
{
    for (auto it = list.Begin(); it != list.End(); ++it)
        tree.insert(SNQTypedUrlMruEntry{it->url, it->date, type});
}

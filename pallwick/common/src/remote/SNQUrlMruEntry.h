// SNQUrlMruEntry: one entry of a recently-used URL list (a URL and when it was used), its
// XML form, the rule of the recently-used list that leaves out URLs that may not be stored,
// and the helpers that read a list (its most recent folder, its lines for item controls).
// Main thread only: nothing here locks.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubMRU.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/services/SControlWithItemLine.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

struct SNQUrlMruEntry
{
    // May be empty.
    ZPUrlPtr url;
    // Unset (null) in a new entry.
    ZubDate date;

    // Orders entries by their URLs' editable paths alone (dates play no part): negative, 0
    // or positive, exactly unless both URLs are local, where the platform's file-name
    // comparison applies. Two empty URLs are equal; an empty URL against a non-empty one
    // gives 1 whichever side it is on, so lists and trees must not hold empty URLs.
    struct Comparator
    {
        int operator()(const SNQUrlMruEntry& a, const SNQUrlMruEntry& b) const
        {
            return compare_urls(a.url, b.url);
        }
        static int compare_urls(const ZPUrlPtr& a, const ZPUrlPtr& b);
    };
};

// The element `name` under parent: the child "url" in the class-tagged form (only when the
// entry has a URL), then the attribute "date" (the raw value in mode 0, readable text in the
// other modes). Loading: an absent "url" leaves the entry without URL; a "url" of an unknown
// or foreign class gives 1090; an absent "date" 1090; an absent element 1116.
int SaveUrlMruEntryToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, const SNQUrlMruEntry& entry, int mode);
int LoadUrlMruEntryFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                           const ZubDescStr& name, SNQUrlMruEntry& entry);

template <>
struct ZPXmlValueForm<SNQUrlMruEntry>
{
    static constexpr auto save = &SaveUrlMruEntryToXML;
    static constexpr auto load = &LoadUrlMruEntryFromXML;
};

using ZPUrlMru = ZubMRU<SNQUrlMruEntry, SNQUrlMruEntry::Comparator>;

// An entry without URL, or whose URL may not be stored in recently-used lists (temporary,
// inside a temporary object, or flagged `no_mru`), is not added: the list is unchanged and
// the result null. Any other entry is added as by every ZubMRU: first, after an equal entry
// (same editable path) is removed, the oldest dropped beyond the capacity.
template <>
inline ZPUrlMru::Node* ZPUrlMru::add(const SNQUrlMruEntry& entry)
{
    if (!entry.url || !entry.url->may_be_stored_in_mrus())
        return nullptr;
    Node* node = this->new_node();
    node->value = entry;
    Node* same = nullptr;
    for (auto it = this->Begin(); it != this->End(); ++it)
    {
        if (compare_object(*it, node->value, m_user) == 0)
        {
            same = it.node();
            break;
        }
    }
    if (same)
        this->remove_node(same);
    else
        while (this->Count() >= m_capacity && !this->is_empty())
            this->remove_node(this->Last().node());
    this->chain_at_front(node);
    return node;
}

// The folder holding the list's most recent URL (its parent URL); null when the list is
// empty, its first entry has no URL, or that URL has no parent (a root).
ZPUrlPtr fnGetMostRecentUrlFolder(const CZUBList<SNQUrlMruEntry>& list);

// Appends to `lines`, in list order, one line per entry with a URL: the URL's editable path
// as text and the entry itself (borrowed: it must outlive the lines and any control filled
// from them) as client data.
void fnGetUrlMruLines(const CZUBList<SNQUrlMruEntry>& list, CZUBList<SControlWithItemLine>& lines);

// Line order for item controls, newest first: the negated `ZubDate::compare` of the dates of
// the entries the lines carry as client data (lines of `fnGetUrlMruLines`). Lines of exactly
// one date are equal, so a sorted fill keeps the first of them. `data` is unused.
int fnCompareUrlMruLinesByDate(const SControlWithItemLine& first,
                               const SControlWithItemLine& second, void* data);

// SNQUrlMruEntry: one entry of a recently-used URL list (a URL and when it was used), its
// XML form, and the rule of the recently-used list that leaves out URLs that may not be
// stored.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubMRU.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

struct SNQUrlMruEntry
{
    // May be empty.
    ZPUrlPtr url;
    // Unset (null) in a new entry.
    ZubDate date;

    // Entries are the same when their URLs are (both empty counts as the same).
    struct Comparator
    {
        int operator()(const SNQUrlMruEntry& a, const SNQUrlMruEntry& b) const;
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

// An entry whose URL may not be stored in recently-used lists (temporary, or inside a
// temporary object) is not added: the list is unchanged and the result null. Any other entry
// is added as by every ZubMRU: first, after an equal entry is removed, the oldest dropped
// beyond the capacity.
template <>
inline ZPUrlMru::Node* ZPUrlMru::add(const SNQUrlMruEntry& entry)
{
    if (entry.url && !entry.url->may_be_stored_in_mrus())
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

// CZUBLink: a multimap, a dictionary from a key to the list of its values.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"

// Dictionary from K to CZUBList<V>. A key is present only while its list is
// not empty. Owns its lists and their nodes. Allocation failures pass to the
// caller and leave the link as it was. No locking.
template <class K, class V, class Hash = CZUBDictionaryHash<K>,
          class Equal = CZUBDictionaryEqual<K>,
          class Alloc = std::allocator<CZUBDictionaryCell<K, CZUBList<V>>>>
class CZUBLink : public CZUBDictionary<K, CZUBList<V>, Hash, Equal, Alloc>
{
    using Base = CZUBDictionary<K, CZUBList<V>, Hash, Equal, Alloc>;

public:
    using List = CZUBList<V>;
    using ListNode = typename List::Node;
    using ListIterator = typename List::Iterator;
    using Iterator = typename Base::Iterator;

    // Bucket count as for CZUBDictionary (size, factor).
    CZUBLink() : CZUBLink(80) {}
    explicit CZUBLink(int size, int factor = 4, const Hash& hash = Hash(),
                      const Equal& equal = Equal(), const Alloc& allocator = Alloc())
        : Base(List(), size, factor, hash, equal, allocator)
    {
    }

    // Appends value to key's list (created when absent); returns the new node.
    ListNode* AddLink(const K& key, const V& value)
    {
        bool found = false;
        Iterator it = this->FindAlways(key, &found);
        try
        {
            return it->AddTail(value);
        }
        catch (...)
        {
            if (!found)
                this->Remove(it);
            throw;
        }
    }

    // Removes the first element of key's list equal to value (by
    // List::NotEqualObjects), and the key with its list when that was the last
    // one. False when key is absent or no element equals value.
    bool EraseLink(const K& key, const V& value)
    {
        Iterator it = this->Find(key);
        if (it == this->End())
            return false;
        ListNode* node = it->find_node(value);
        if (!node)
            return false;
        it->remove_node(node);
        if (it->is_empty())
            this->Remove(it);
        return true;
    }

    // Removes the key at `it` with every element of its list; nothing at the
    // end. `it` is invalid afterwards.
    void EraseLinks(Iterator it)
    {
        if (it == this->End())
            return;
        this->Remove(it);
    }

    // First node of the key's list at `it`, or the list end at the end.
    ListIterator LinksFrom(const Iterator& it) const
    {
        if (it == this->End())
            return List::m_end;
        return it->Begin();
    }
};

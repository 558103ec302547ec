// Keyed synchronisation of data requests.
#include "pallwick/common/src/trees/ZPDataRequest.h"

#include "Zub/zublib/core/CZUBDictionary.h"

void ZPDataRequest::synchronize_from(const ZPDataRequest& source)
{
    CZUBDictionary<ZubDescStr, ZPObjectPtr> incoming(ZPObjectPtr(), 80, 4);
    ZubDescStr key;
    for (ZubSmartPtr<Iterator> it = source.begin(); it && !it->is_end(); ++*it)
    {
        it->get_key(key);
        incoming[key] = it->current();
    }

    ZubSmartPtr<Iterator> it = begin();
    while (it && !it->is_end())
    {
        it->get_key(key);
        auto found = incoming.Find(key);
        if (found != incoming.End())
        {
            it->update_current(*found);
            incoming.Remove(found);
            ++*it;
            continue;
        }
        ZubSmartPtr<Iterator> next = it->clone();
        ++*next;
        remove_item(*it);
        it = next;
    }

    for (auto left = incoming.Begin(); left != incoming.End(); ++left)
        add_item(*left);
}

// Keyed synchronisation of data requests.
#include "pallwick/common/src/trees/ZPDataRequest.h"

#include "Zub/zublib/core/CZUBDictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace
{
// The bucket count of a dictionary made with the sizing arguments 80 and 4, whose listing
// order the additions follow.
constexpr std::uint32_t k_order_buckets = 11;

// One key of the source: the object of its last item, where the key first came, and whether
// an item of the target took it.
struct SIncoming
{
    ZubDescStr key;
    ZPObjectPtr object;
    std::size_t first;
    bool taken;
};

struct SKeyHash
{
    std::size_t operator()(const ZubDescStr& key) const noexcept { return key.hash(); }
};
struct SKeyEqual
{
    bool operator()(const ZubDescStr& a, const ZubDescStr& b) const
    {
        return CZUBDictionaryEqual<ZubDescStr>()(a, b);
    }
};
} // namespace

// The keys are looked up in a table that grows with the source, so the work stays about
// linear; the additions then come in the order in which the 11-bucket dictionary would list
// its keys (by hash modulo 11, the key inserted last first within one bucket), without
// paying that dictionary's n / 11 steps per lookup.
void ZPDataRequest::synchronize_from(const ZPDataRequest& source)
{
    std::vector<SIncoming> incoming;
    std::unordered_map<ZubDescStr, std::size_t, SKeyHash, SKeyEqual> by_key;
    ZubDescStr key;
    for (ZubSmartPtr<Iterator> it = source.begin(); it && !it->is_end(); ++*it)
    {
        it->get_key(key);
        auto [found, added] = by_key.emplace(key, incoming.size());
        if (added)
            incoming.push_back(SIncoming{key, it->current(), incoming.size(), false});
        else
            incoming[found->second].object = it->current();
    }

    ZubSmartPtr<Iterator> it = begin();
    while (it && !it->is_end())
    {
        it->get_key(key);
        auto found = by_key.find(key);
        if (found != by_key.end() && !incoming[found->second].taken)
        {
            incoming[found->second].taken = true;
            it->update_current(incoming[found->second].object);
            ++*it;
            continue;
        }
        ZubSmartPtr<Iterator> next = it->clone();
        ++*next;
        remove_item(*it);
        it = next;
    }

    std::vector<const SIncoming*> left;
    for (const SIncoming& entry : incoming)
    {
        if (!entry.taken)
            left.push_back(&entry);
    }
    std::sort(left.begin(), left.end(),
              [](const SIncoming* a, const SIncoming* b)
              {
                  const std::uint32_t bucket_a = a->key.hash() % k_order_buckets;
                  const std::uint32_t bucket_b = b->key.hash() % k_order_buckets;
                  if (bucket_a != bucket_b)
                      return bucket_a < bucket_b;
                  return a->first > b->first;
              });
    for (const SIncoming* entry : left)
        add_item(entry->object);
}

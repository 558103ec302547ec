// ZubMRU: a most-recently-used list with a comparator and a capacity.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubSort.h"

// A CZUBList whose first element is the most recent. Cmp tells whether two
// entries are the same (three-way result 0): it is default-constructible,
// callable as cmp(a, b) -> int, and when it has a public `user` member that
// member receives the list's user data (ZubComparator<T> does). Owns its
// entries. Single-thread object.
template <class T, class Cmp = ZubComparator<T>>
class ZubMRU : public CZUBList<T>
{
public:
    using Node = typename CZUBList<T>::Node;

    // capacity: the largest number of entries kept (16 unless the owner sets
    // another); user: data handed to the comparator, not owned.
    ZubMRU() : ZubMRU(16) {}
    explicit ZubMRU(int capacity, void* user = nullptr) : m_user(user), m_capacity(capacity) {}

    // Cmp's three-way comparison of a and b with user data `user`; 0 means
    // the same entry.
    static int compare_object(const T& a, const T& b, void* user)
    {
        Cmp cmp{};
        if constexpr (requires { cmp.user = user; })
            cmp.user = user;
        return cmp(a, b);
    }

    // Puts a copy of entry first. An entry equal to it is removed; otherwise,
    // while the list holds capacity entries or more, the oldest ones are
    // dropped (a capacity below 1 keeps the new entry alone). Returns the new
    // node. When the copy throws, the list is unchanged.
    Node* add(const T& entry)
    {
        Node* node = this->new_node();
        try
        {
            node->value = entry;
        }
        catch (...)
        {
            this->free_node(node);
            throw;
        }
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
        {
            this->remove_node(same);
        }
        else
        {
            while (this->Count() >= m_capacity && !this->is_empty())
                this->remove_node(this->Last().node());
        }
        this->chain_at_front(node);
        return node;
    }

    int capacity() const noexcept { return m_capacity; }
    // Applies to the next add; entries beyond it are not dropped before.
    void set_capacity(int capacity) noexcept { m_capacity = capacity; }
    void* user_data() const noexcept { return m_user; }
    void set_user_data(void* user) noexcept { m_user = user; }

private:
    void* m_user;
    int m_capacity;
};

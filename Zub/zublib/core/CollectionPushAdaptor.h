// CollectionPushAdaptor<T, S>: the push interface over a storage that has
// extends_to, nb_elem and a mutable operator[] (CombStorage, CombStorageS).
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"

template <class T, class S>
class CollectionPushAdaptor : public ICollectionPush<T>
{
public:
    // Borrows `storage`, which must outlive the adaptor.
    explicit CollectionPushAdaptor(S* storage) : m_storage(storage) {}

    // Appends value to the storage; the new element's index, -1 on exhausted
    // memory.
    long push(const T& value) override
    {
        uint32_t count = m_storage->nb_elem();
        if (!m_storage->extends_to(count + 1))
            return -1;
        (*m_storage)[count] = value;
        return long(count);
    }

    S* storage() const { return m_storage; }

private:
    S* m_storage;
};

// CZUBDictionary: chained hash dictionary with a bucket count fixed at
// construction, or growing with its count when asked; its cell and iterator,
// the copyable CZUBCPDictionary, and the key functors CZUBDictionaryHash and
// CZUBDictionaryEqual.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

// ---------------------------------------------------------------------------
// Key functors. The primary templates are left undefined: a key type is usable
// once its header specialises both (hash: key -> unsigned 32-bit; equal: two
// keys -> bool). Equal keys must hash equally.

template <class K>
struct CZUBDictionaryHash;
template <class K>
struct CZUBDictionaryEqual;

// The value itself.
template <>
struct CZUBDictionaryHash<int>
{
    uint32_t operator()(int key) const noexcept { return static_cast<uint32_t>(key); }
};
template <>
struct CZUBDictionaryHash<unsigned int>
{
    uint32_t operator()(unsigned int key) const noexcept { return key; }
};
// Low 32 bits XOR high 32 bits.
template <>
struct CZUBDictionaryHash<unsigned long long>
{
    uint32_t operator()(unsigned long long key) const noexcept
    {
        return static_cast<uint32_t>(key) ^ static_cast<uint32_t>(key >> 32);
    }
};
// uint64_t is unsigned long here: hashed as unsigned long long.
template <>
struct CZUBDictionaryHash<unsigned long>
{
    uint32_t operator()(unsigned long key) const noexcept
    {
        return CZUBDictionaryHash<unsigned long long>()(key);
    }
};
// The whole address, folded as an unsigned long long.
template <class T>
struct CZUBDictionaryHash<T*>
{
    uint32_t operator()(T* key) const noexcept
    {
        return CZUBDictionaryHash<unsigned long long>()(reinterpret_cast<uintptr_t>(key));
    }
};
// The address of the object held (null hashes to 0).
template <class T, int n>
struct CZUBDictionaryHash<ZubSmartPtr<T, n>>
{
    uint32_t operator()(const ZubSmartPtr<T, n>& key) const noexcept
    {
        return CZUBDictionaryHash<T*>()(key.pointer());
    }
};

// Plain ==, for the scalar keys.
template <class K>
struct CZUBDictionaryScalarEqual
{
    bool operator()(K a, K b) const noexcept { return a == b; }
};
template <>
struct CZUBDictionaryEqual<int> : CZUBDictionaryScalarEqual<int>
{
};
template <>
struct CZUBDictionaryEqual<unsigned int> : CZUBDictionaryScalarEqual<unsigned int>
{
};
template <>
struct CZUBDictionaryEqual<unsigned long long> : CZUBDictionaryScalarEqual<unsigned long long>
{
};
template <>
struct CZUBDictionaryEqual<unsigned long> : CZUBDictionaryScalarEqual<unsigned long>
{
};
// Full pointers.
template <class T>
struct CZUBDictionaryEqual<T*> : CZUBDictionaryScalarEqual<T*>
{
};
// The same object.
template <class T, int n>
struct CZUBDictionaryEqual<ZubSmartPtr<T, n>>
{
    bool operator()(const ZubSmartPtr<T, n>& a, const ZubSmartPtr<T, n>& b) const noexcept
    {
        return a.pointer() == b.pointer();
    }
};

// ---------------------------------------------------------------------------

// One entry: key, value, the next cell of the same bucket (null at the end of
// the chain) and the key's hash, kept so that a lookup compares keys only on
// equal hashes and growing never hashes a key again. Owned by its dictionary.
template <class K, class V>
struct CZUBDictionaryCell
{
    K key;
    V value;
    CZUBDictionaryCell* next;
    uint32_t hash;

    CZUBDictionaryCell(const K& k, const V& v, CZUBDictionaryCell* n, uint32_t h)
        : key(k), value(v), next(n), hash(h)
    {
    }
};

template <class K, class V, class Hash = CZUBDictionaryHash<K>,
          class Equal = CZUBDictionaryEqual<K>,
          class Alloc = std::allocator<CZUBDictionaryCell<K, V>>>
class CZUBDictionary;

// Position in a dictionary: the dictionary, a bucket index (-1 before the
// first bucket, the bucket count past the last) and a cell (null at the end).
// Iterators compare by cell alone. An iterator stays valid until its cell is
// removed; it does not keep the dictionary alive.
template <class K, class V, class Hash, class Equal, class Alloc>
class CZUBDictionaryIterator
{
public:
    using Dictionary = CZUBDictionary<K, V, Hash, Equal, Alloc>;
    using Cell = CZUBDictionaryCell<K, V>;

    // The end position {null, -1, null}.
    CZUBDictionaryIterator() noexcept = default;
    CZUBDictionaryIterator(const Dictionary* dictionary, int bucket, Cell* cell) noexcept
        : m_dictionary(dictionary), m_bucket(bucket), m_cell(cell)
    {
    }

    bool operator!=(const CZUBDictionaryIterator& other) const noexcept
    {
        return m_cell != other.m_cell;
    }
    bool operator==(const CZUBDictionaryIterator& other) const noexcept
    {
        return m_cell == other.m_cell;
    }
    // Next cell in iteration order; nothing at the end.
    CZUBDictionaryIterator& operator++()
    {
        if (m_dictionary)
            m_dictionary->Next(*this);
        return *this;
    }
    // The value of the cell; the iterator must not be at the end.
    V& operator*() const noexcept { return m_cell->value; }
    V* operator->() const noexcept { return &m_cell->value; }
    // The key of the cell; the iterator must not be at the end.
    const K& GetKey() const noexcept { return m_cell->key; }
    // The cell, null at the end.
    Cell* GetCell() const noexcept { return m_cell; }
    // Bucket index: -1 before the first bucket, the bucket count past the last.
    int GetBucket() const noexcept { return m_bucket; }

private:
    friend Dictionary;

    const Dictionary* m_dictionary = nullptr;
    int m_bucket = -1;
    Cell* m_cell = nullptr;
};

// Chained hash table from K to V. A key lives in bucket hash(key) mod bucket
// count; new cells go to the front of their bucket's chain. The bucket count
// is fixed at construction (never rehashed), so iteration order, buckets
// ascending and newest first within a bucket, depends only on the bucket
// count and the insertion order; writers of dictionaries rely on it.
//
// A dictionary told to grow (set_growing) instead doubles its bucket count
// whenever its count passes it, so chains stay short at any size; its
// iteration order then also depends on when it grew. Growing moves no cell in
// memory, but an addition may leave an iterator's bucket stale: iterate a
// growing dictionary only while nothing is added.
//
// Owns its cells: removing or emptying destroys them. Alloc allocates cells:
// allocate(1) -> Cell* (uninitialised), deallocate(cell, 1); std::allocator,
// Zub::NoFreeAllocator or a node pool. Allocation failures and exceptions of
// K and V copies pass to the caller with the dictionary unchanged (copy may
// stop part-way, keeping the cells copied so far). Not copyable (see
// CZUBCPDictionary). No locking: the owner's lock protects it.
template <class K, class V, class Hash, class Equal, class Alloc>
class CZUBDictionary
{
public:
    using Cell = CZUBDictionaryCell<K, V>;
    using Iterator = CZUBDictionaryIterator<K, V, Hash, Equal, Alloc>;

    // The shared end position {null, -1, null}.
    static inline const Iterator m_end{};

    // default_value: the value a lookup gives a key it creates. The bucket
    // count is max(10, size / (2 * factor - 1)), integer division: (80, 4)
    // gives 11 buckets, (50000, 4) 7142, (322, 1) 322.
    CZUBDictionary() : CZUBDictionary(V()) {}
    explicit CZUBDictionary(const V& default_value, int size = 80, int factor = 4,
                            const Hash& hash = Hash(), const Equal& equal = Equal(),
                            const Alloc& allocator = Alloc())
        : m_default(default_value), m_hash(hash), m_equal(equal), m_allocator(allocator)
    {
        initialisation(bucket_count_for(size, factor));
    }
    CZUBDictionary(const CZUBDictionary&) = delete;
    CZUBDictionary& operator=(const CZUBDictionary&) = delete;

    virtual ~CZUBDictionary()
    {
        Empty();
        delete[] m_buckets;
    }

    // With on, the bucket count doubles whenever the count passes it (at once
    // when it already does); off keeps the current bucket count from now on.
    void set_growing(bool on)
    {
        m_growing = on;
        grow_if_full();
    }
    bool is_growing() const noexcept { return m_growing; }

    // Destroys every cell and allocates n empty buckets (at least 10); count 0.
    void initialisation(int n)
    {
        if (n < 10)
            n = 10;
        Cell** buckets = new Cell*[static_cast<std::size_t>(n)]();
        Empty();
        delete[] m_buckets;
        m_buckets = buckets;
        m_bucket_count = n;
    }

    // The cell holding key in the chain of `hash` (the key's hash), with its
    // bucket and the cell before it (null for the head); null when absent.
    Cell* localiser(const K& key, uint32_t hash, int& bucket, Cell*& previous) const
    {
        bucket = static_cast<int>(hash % static_cast<uint32_t>(m_bucket_count));
        previous = nullptr;
        for (Cell* cell = m_buckets[bucket]; cell; previous = cell, cell = cell->next)
        {
            if (cell->hash == hash && m_equal(cell->key, key))
                return cell;
        }
        return nullptr;
    }

    // The hash under which key is stored.
    uint32_t hash_of(const K& key) const { return m_hash(key); }

    // Position of key; its cell is null (equal to End) when absent.
    Iterator Find(const K& key) const
    {
        int bucket;
        Cell* previous;
        Cell* cell = localiser(key, m_hash(key), bucket, previous);
        return Iterator(this, bucket, cell);
    }

    // The key's cell, or null; hash must be the key's hash.
    Cell* FindCell(const K& key, uint32_t hash) const
    {
        int bucket;
        Cell* previous;
        return localiser(key, hash, bucket, previous);
    }

    // The key's value, created from the default value first when absent
    // (Count + 1); hash must be the key's hash.
    V& at_hashed(const K& key, uint32_t hash)
    {
        int bucket;
        bool created;
        return locate_or_create(key, hash, bucket, created)->value;
    }
    V& operator[](const K& key) { return at_hashed(key, m_hash(key)); }

    // As at_hashed, as a position. found (optional) tells whether the key existed.
    Iterator FindAlways(const K& key, bool* found = nullptr)
    {
        int bucket;
        bool created;
        Cell* cell = locate_or_create(key, m_hash(key), bucket, created);
        if (found)
            *found = !created;
        return Iterator(this, bucket, cell);
    }

    // Inserts key with value; false, with nothing changed, when key exists.
    bool Add(const K& key, const V& value)
    {
        int bucket;
        Cell* previous;
        const uint32_t hash = m_hash(key);
        if (localiser(key, hash, bucket, previous))
            return false;
        link(new_cell(key, value, nullptr, hash), bucket);
        return true;
    }

    // Inserts key, which must be absent, with value under hash, the key's hash,
    // without walking its chain: for a caller that just missed it.
    V& add_absent(const K& key, uint32_t hash, const V& value)
    {
        Cell* cell = new_cell(key, value, nullptr, hash);
        int bucket = static_cast<int>(hash % static_cast<uint32_t>(m_bucket_count));
        link(cell, bucket);
        return cell->value;
    }

    // A cell holding copies of key and value, linked to next, under hash (the
    // key's hash); not yet in the dictionary.
    Cell* new_cell(const K& key, const V& value, Cell* next, uint32_t hash)
    {
        Cell* cell = m_allocator.allocate(1);
        if (!cell)
            throw std::bad_alloc();
        try
        {
            ::new (static_cast<void*>(cell)) Cell(key, value, next, hash);
        }
        catch (...)
        {
            m_allocator.deallocate(cell, 1);
            throw;
        }
        return cell;
    }

    // Removes key's cell; true when it existed.
    bool Remove(const K& key)
    {
        int bucket;
        Cell* previous;
        Cell* cell = localiser(key, m_hash(key), bucket, previous);
        if (!cell)
            return false;
        unlink(bucket, previous, cell);
        return true;
    }

    // Removes the iterator's cell and sets the iterator to End. An iterator
    // that ran past the last bucket throws the int 1; an end position or a
    // position of another dictionary removes nothing.
    void Remove(Iterator& it)
    {
        if (it.m_bucket >= m_bucket_count)
            throw 1;
        if (it.m_dictionary == this && it.m_cell && it.m_bucket >= 0)
        {
            // The cell's own hash names its chain even after the table grew.
            const int bucket =
                static_cast<int>(it.m_cell->hash % static_cast<uint32_t>(m_bucket_count));
            Cell* previous = nullptr;
            for (Cell* cell = m_buckets[bucket]; cell; previous = cell, cell = cell->next)
            {
                if (cell == it.m_cell)
                {
                    unlink(bucket, previous, cell);
                    break;
                }
            }
        }
        it = m_end;
    }

    // Destroys every cell; the bucket count stays.
    void Empty() noexcept
    {
        for (int b = 0; b < m_bucket_count; ++b)
        {
            Cell* cell = m_buckets[b];
            m_buckets[b] = nullptr;
            while (cell)
            {
                Cell* next = cell->next;
                free_cell(cell);
                cell = next;
            }
        }
        m_count = 0;
    }

    // Number of cells.
    int Count() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    // Fixed at construction (or by initialisation and copy), unless growing.
    int bucket_count() const noexcept { return m_bucket_count; }
    const V& default_value() const noexcept { return m_default; }

    // First cell in iteration order; End when empty.
    Iterator Begin() const
    {
        if (m_count == 0)
            return m_end;
        Iterator it(this, -1, nullptr);
        Next(it);
        return it;
    }
    const Iterator& End() const noexcept { return m_end; }

    // Moves it to the next cell of its chain, else to the head of the next
    // non-empty bucket; past the last bucket its bucket index is the bucket
    // count and its cell null. Returns the new cell (null at the end).
    Cell* Next(Iterator& it) const noexcept
    {
        if (it.m_cell && it.m_cell->next)
        {
            it.m_cell = it.m_cell->next;
            return it.m_cell;
        }
        for (int b = it.m_bucket + 1; b < m_bucket_count; ++b)
        {
            if (m_buckets[b])
            {
                it.m_bucket = b;
                it.m_cell = m_buckets[b];
                return it.m_cell;
            }
        }
        it.m_bucket = m_bucket_count;
        it.m_cell = nullptr;
        return nullptr;
    }

    // Becomes a copy of other: its default value, its bucket count, its growth
    // setting and a copy of each cell, taken in other's iteration order and
    // pushed in front of the same bucket's chain (so each chain comes out
    // reversed). Nothing when other is this.
    void copy(const CZUBDictionary& other)
    {
        if (&other == this)
            return;
        Empty();
        m_default = other.m_default;
        m_growing = other.m_growing;
        if (m_bucket_count != other.m_bucket_count)
            initialisation(other.m_bucket_count);
        for (Iterator it = other.Begin(); it != other.End(); ++it)
        {
            Cell*& head = m_buckets[it.m_bucket];
            head = new_cell(it.m_cell->key, it.m_cell->value, head, it.m_cell->hash);
            ++m_count;
        }
    }

    // Same number of keys, same default value, and every key of a mapped to
    // an equal value in b.
    friend bool operator==(const CZUBDictionary& a, const CZUBDictionary& b)
    {
        if (&a == &b)
            return true;
        if (a.m_count != b.m_count || !(a.m_default == b.m_default))
            return false;
        for (Iterator it = a.Begin(); it != a.End(); ++it)
        {
            const Cell* cell = b.FindCell(it.GetKey(), b.m_hash(it.GetKey()));
            if (!cell || !(cell->value == *it))
                return false;
        }
        return true;
    }

protected:
    // max(10, size / (2 * factor - 1)), kept within int.
    static int bucket_count_for(int size, int factor) noexcept
    {
        long long divisor = 2LL * factor - 1;
        long long n = static_cast<long long>(size) / divisor;
        if (n < 10)
            return 10;
        return n > INT_MAX ? INT_MAX : static_cast<int>(n);
    }

    const Hash& hash_functor() const noexcept { return m_hash; }
    const Equal& equal_functor() const noexcept { return m_equal; }
    const Alloc& allocator() const noexcept { return m_allocator; }

private:
    // The key's cell, created from the default value in front of its chain
    // when absent (created tells which).
    Cell* locate_or_create(const K& key, uint32_t hash, int& bucket, bool& created)
    {
        Cell* previous;
        Cell* cell = localiser(key, hash, bucket, previous);
        created = cell == nullptr;
        if (created)
        {
            cell = new_cell(key, m_default, nullptr, hash);
            link(cell, bucket);
        }
        return cell;
    }

    // Puts a new cell in front of its bucket's chain; growing may move it to
    // another bucket, which `bucket` then names.
    void link(Cell* cell, int& bucket) noexcept
    {
        cell->next = m_buckets[bucket];
        m_buckets[bucket] = cell;
        ++m_count;
        if (m_growing && m_count > m_bucket_count)
        {
            grow_if_full();
            bucket = static_cast<int>(cell->hash % static_cast<uint32_t>(m_bucket_count));
        }
    }

    // Doubles the buckets of a growing dictionary until they reach its count,
    // relinking the cells by their kept hashes. Without memory for the larger
    // array the dictionary keeps its buckets: longer chains, same contents.
    void grow_if_full() noexcept
    {
        if (!m_growing || m_count <= m_bucket_count || m_bucket_count > INT_MAX / 2)
            return;
        int n = m_bucket_count;
        while (n < m_count && n <= INT_MAX / 2)
            n *= 2;
        Cell** buckets = new (std::nothrow) Cell*[static_cast<std::size_t>(n)]();
        if (!buckets)
            return;
        for (int b = 0; b < m_bucket_count; ++b)
        {
            for (Cell* cell = m_buckets[b]; cell;)
            {
                Cell* next = cell->next;
                Cell*& head = buckets[cell->hash % static_cast<uint32_t>(n)];
                cell->next = head;
                head = cell;
                cell = next;
            }
        }
        delete[] m_buckets;
        m_buckets = buckets;
        m_bucket_count = n;
    }

    void unlink(int bucket, Cell* previous, Cell* cell) noexcept
    {
        (previous ? previous->next : m_buckets[bucket]) = cell->next;
        --m_count;
        free_cell(cell);
    }

    void free_cell(Cell* cell) noexcept
    {
        cell->~Cell();
        m_allocator.deallocate(cell, 1);
    }

    Cell** m_buckets = nullptr; // head of each chain, null when empty
    int m_bucket_count = 0;
    int m_count = 0;
    bool m_growing = false;
    V m_default;
    [[no_unique_address]] Hash m_hash;
    [[no_unique_address]] Equal m_equal;
    [[no_unique_address]] Alloc m_allocator;
};

// A CZUBDictionary that can be copied: a copy has the source's default value,
// bucket count and cells (deep copy; nothing is shared), and its own
// allocator of the source's kind. Assignment is copy.
template <class K, class V, class Hash = CZUBDictionaryHash<K>,
          class Equal = CZUBDictionaryEqual<K>,
          class Alloc = std::allocator<CZUBDictionaryCell<K, V>>>
class CZUBCPDictionary : public CZUBDictionary<K, V, Hash, Equal, Alloc>
{
    using Base = CZUBDictionary<K, V, Hash, Equal, Alloc>;

public:
    // As CZUBDictionary's constructors.
    CZUBCPDictionary() : CZUBCPDictionary(V()) {}
    explicit CZUBCPDictionary(const V& default_value, int size = 80, int factor = 4,
                              const Hash& hash = Hash(), const Equal& equal = Equal(),
                              const Alloc& allocator = Alloc())
        : Base(default_value, size, factor, hash, equal, allocator)
    {
    }
    CZUBCPDictionary(const CZUBCPDictionary& other)
        : Base(other.default_value(), other.bucket_count(), 1, other.hash_functor(),
               other.equal_functor(), other.allocator())
    {
        this->copy(other);
    }
    CZUBCPDictionary& operator=(const CZUBCPDictionary& other)
    {
        this->copy(other);
        return *this;
    }
};

// Zub::PositionArray::Blocks: the stored values of a position store. Entries of
// `stride` values each (one per side) are kept in blocks of at most kMaxBlock
// entries; each block carries, per side, an offset added to its values. The
// offsets live in Fenwick trees over the blocks, and so do the block sizes, so
//  - adding x to one side of the entries [a, b) costs the entries of the two
//    blocks holding a and b - 1 plus O(log blocks), whatever b - a is;
//  - reading or writing entry i costs O(log blocks);
//  - opening or removing entries costs the block(s) they touch; a block that
//    overflows is split and nearly empty neighbours are merged, which rebuilds
//    the trees in O(blocks) once per many entries.
// No edit costs the distance from the previous one.
//
// Arithmetic is modulo 2^N of T. Not locked: one thread at a time. Opening
// room reports exhausted memory by false and then changes nothing; the other
// operations never fail (a removal that cannot get the memory to merge two
// blocks leaves them apart).
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Zub::PositionArray
{

template <class T>
class Blocks
{
public:
    static constexpr unsigned long kMaxBlock = 1024;
    // Largest stride get_entry and set_entry take.
    static constexpr uint32_t kMaxStride = 8;

    explicit Blocks(uint32_t stride = 1)
        : m_stride(stride ? stride : 1), m_offsets(m_stride, T(0))
    {
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    uint32_t stride() const { return m_stride; }
    unsigned long nb_entries() const { return m_count; }

    // Value s of entry i (below nb_entries).
    T get(unsigned long i, uint32_t s) const
    {
        const Found f = find(i, s);
        return static_cast<T>(m_blocks[f.block][f.entry * m_stride + s] + f.offset);
    }
    void set(unsigned long i, uint32_t s, T value)
    {
        const Found f = find(i, s);
        m_blocks[f.block][f.entry * m_stride + s] = static_cast<T>(value - f.offset);
    }
    // Every value of entry i (below nb_entries) into out[0 .. stride), in one
    // descent.
    void get_entry(unsigned long i, T* out) const
    {
        const Found f = find_all(i, out);
        const T* v = &m_blocks[f.block][f.entry * m_stride];
        for (uint32_t s = 0; s < m_stride; ++s)
            out[s] = static_cast<T>(out[s] + v[s]);
    }
    // Entry i reads values[0 .. stride) afterwards.
    void set_entry(unsigned long i, const T* values)
    {
        T offsets[kMaxStride];
        const Found f = find_all(i, offsets);
        T* v = &m_blocks[f.block][f.entry * m_stride];
        for (uint32_t s = 0; s < m_stride; ++s)
            v[s] = static_cast<T>(values[s] - offsets[s]);
    }
    // Adds x to value s of every entry in [a, e).
    void add(uint32_t s, unsigned long a, unsigned long e, T x)
    {
        if (a >= e || x == T(0))
            return;
        auto [ba, wa] = locate(a);
        auto [bl, wl] = locate(e - 1);
        if (ba == bl)
        {
            add_in_block(ba, s, wa, wl + 1, x);
            return;
        }
        add_in_block(ba, s, wa, block_size(ba), x);
        add_in_block(bl, s, 0, wl + 1, x);
        if (ba + 1 < bl)
        {
            tree_add(ba + 1, s, x);
            tree_add(bl, s, static_cast<T>(T(0) - x));
        }
    }

    // Opens n entries at index (at most nb_entries; values unspecified until
    // set). False on exhausted memory, nothing changed.
    bool make_room(unsigned long index, unsigned long n)
    {
        if (n == 0)
            return true;
        if (m_blocks.empty())
            return split_into(0, 0, n, true);
        auto [b, w] = index == m_count ? last_end() : locate(index);
        const unsigned long size = block_size(b);
        if (size + n <= kMaxBlock)
        {
            std::vector<T>& values = m_blocks[b];
            try
            {
                // plain values: a failed growth leaves the block as it was
                values.insert(values.begin() + long(w * m_stride), n * m_stride, T(0));
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
            sizes_add(b, long(n));
            m_count += n;
            return true;
        }
        return split_into(b, w, n, false);
    }

    // Removes n entries at index; the others keep their values.
    void remove(unsigned long index, unsigned long n)
    {
        if (n == 0)
            return;
        auto [b, w] = locate(index);
        unsigned long left = n;
        bool emptied = false;
        for (unsigned long k = b; left; ++k)
        {
            const unsigned long from = k == b ? w : 0;
            const unsigned long take = std::min(left, block_size(k) - from);
            std::vector<T>& values = m_blocks[k];
            values.erase(values.begin() + long(from * m_stride),
                         values.begin() + long((from + take) * m_stride));
            left -= take;
            emptied = emptied || values.empty();
        }
        m_count -= n;
        const bool small_pair =
            (b + 1 < m_blocks.size() && block_size(b) + block_size(b + 1) <= kMaxBlock / 2) ||
            (b > 0 && block_size(b - 1) + block_size(b) <= kMaxBlock / 2);
        if (emptied || small_pair)
            compact();
        else
            rebuild_sizes();
    }

    // Side s of the entries, as the pending shift reads and moves it.
    struct Slot
    {
        Blocks* blocks;
        uint32_t s;
        T operator[](unsigned long i) const { return blocks->get(i, s); }
        void add(unsigned long a, unsigned long e, T x) const { blocks->add(s, a, e, x); }
    };
    struct ConstSlot
    {
        const Blocks* blocks;
        uint32_t s;
        T operator[](unsigned long i) const { return blocks->get(i, s); }
    };
    // Side s read through a cursor that remembers the last block it read, so
    // reads that stay in one block (the end of a search, a walk) cost no tree
    // descent. For one search or walk, over an unchanged store; it is the
    // cursor, not the store, that changes on a read.
    class Cursor
    {
    public:
        Cursor(const Blocks* blocks, uint32_t s) : m_blocks(blocks), m_s(s) {}
        T operator[](unsigned long i) const
        {
            if (i < m_start || i >= m_end)
            {
                const Found f = m_blocks->find(i, m_s);
                m_data = m_blocks->m_blocks[f.block].data();
                m_start = i - f.entry;
                m_end = m_start + m_blocks->block_size(f.block);
                m_offset = f.offset;
            }
            return static_cast<T>(m_data[(i - m_start) * m_blocks->m_stride + m_s] + m_offset);
        }

    private:
        const Blocks* m_blocks;
        uint32_t m_s;
        mutable const T* m_data = nullptr;
        mutable unsigned long m_start = 1, m_end = 0;
        mutable T m_offset{};
    };
    Cursor cursor(uint32_t s) const { return Cursor(this, s); }

    // Every value of an entry (as get_entry) through a cursor that remembers the
    // last block it read, like Cursor. reset() after any change to the store.
    class EntryCursor
    {
    public:
        explicit EntryCursor(const Blocks* blocks) : m_blocks(blocks) {}
        void reset() const { m_start = 1, m_end = 0; }
        void get(unsigned long i, T* out) const
        {
            if (i < m_start || i >= m_end)
            {
                const Found f = m_blocks->find_all(i, m_offsets);
                m_data = m_blocks->m_blocks[f.block].data();
                m_start = i - f.entry;
                m_end = m_start + m_blocks->block_size(f.block);
            }
            const T* v = m_data + (i - m_start) * m_blocks->m_stride;
            for (uint32_t s = 0; s < m_blocks->m_stride; ++s)
                out[s] = static_cast<T>(v[s] + m_offsets[s]);
        }

    private:
        const Blocks* m_blocks;
        mutable const T* m_data = nullptr;
        mutable unsigned long m_start = 1, m_end = 0;
        mutable T m_offsets[kMaxStride]{};
    };

    Slot slot(uint32_t s) { return {this, s}; }
    ConstSlot slot(uint32_t s) const { return {this, s}; }

private:
    using Location = std::pair<unsigned long, unsigned long>; // block, entry in it

    unsigned long block_size(unsigned long b) const { return m_blocks[b].size() / m_stride; }
    unsigned long nb_blocks() const { return m_blocks.size(); }

    // The block holding entry i and i's place in it (i below nb_entries).
    Location locate(unsigned long i) const
    {
        unsigned long pos = 0, rest = i;
        for (unsigned long step = m_top_step; step; step >>= 1)
        {
            if (pos + step <= nb_blocks() && m_sizes[pos + step] <= rest)
            {
                pos += step;
                rest -= m_sizes[pos];
            }
        }
        return {pos, rest};
    }
    // locate and offset in one descent: the size tree's nodes taken on the way
    // to block b cover blocks [1, b] of the offset tree as well.
    struct Found
    {
        unsigned long block, entry;
        T offset;
    };
    Found find(unsigned long i, uint32_t s) const
    {
        unsigned long pos = 0, rest = i;
        T sum = m_offsets[s];
        for (unsigned long step = m_top_step; step; step >>= 1)
        {
            if (pos + step <= nb_blocks() && m_sizes[pos + step] <= rest)
            {
                pos += step;
                rest -= m_sizes[pos];
                sum = static_cast<T>(sum + m_offsets[pos * m_stride + s]);
            }
        }
        return {pos, rest, sum};
    }
    // find for every side at once: the offsets go to offsets[0 .. stride).
    Found find_all(unsigned long i, T* offsets) const
    {
        unsigned long pos = 0, rest = i;
        for (uint32_t s = 0; s < m_stride; ++s)
            offsets[s] = m_offsets[s];
        for (unsigned long step = m_top_step; step; step >>= 1)
        {
            if (pos + step <= nb_blocks() && m_sizes[pos + step] <= rest)
            {
                pos += step;
                rest -= m_sizes[pos];
                for (uint32_t s = 0; s < m_stride; ++s)
                    offsets[s] = static_cast<T>(offsets[s] + m_offsets[pos * m_stride + s]);
            }
        }
        return {pos, rest, T(0)};
    }
    Location last_end() const { return {nb_blocks() - 1, block_size(nb_blocks() - 1)}; }

    // Blocks k and later (k at least 1) get x added to their offset.
    void tree_add(unsigned long k, uint32_t s, T x)
    {
        for (unsigned long i = k; i < nb_blocks(); i += i & (~i + 1))
            m_offsets[i * m_stride + s] = static_cast<T>(m_offsets[i * m_stride + s] + x);
    }
    void sizes_add(unsigned long b, long n)
    {
        for (unsigned long i = b + 1; i <= nb_blocks(); i += i & (~i + 1))
            m_sizes[i] = static_cast<unsigned long>(long(m_sizes[i]) + n);
    }
    void add_in_block(unsigned long b, uint32_t s, unsigned long from, unsigned long to, T x)
    {
        std::vector<T>& values = m_blocks[b];
        for (unsigned long w = from; w < to; ++w)
            values[w * m_stride + s] = static_cast<T>(values[w * m_stride + s] + x);
    }

    // In place, per side, between the two forms of the offsets of nb blocks:
    // plain (entry k the offset of block k) and tree (entry 0 block 0's offset,
    // entries 1 .. nb - 1 a Fenwick tree of the differences between block k's
    // offset and block k - 1's).
    static void tree_to_offsets(std::vector<T>& t, unsigned long nb, uint32_t stride)
    {
        const unsigned long n = nb ? nb - 1 : 0;
        for (unsigned long i = n; i >= 1; --i)
        {
            unsigned long j = i + (i & (~i + 1));
            if (j <= n)
                for (uint32_t s = 0; s < stride; ++s)
                    t[j * stride + s] = static_cast<T>(t[j * stride + s] - t[i * stride + s]);
        }
        for (unsigned long i = 1; i <= n; ++i)
            for (uint32_t s = 0; s < stride; ++s)
                t[i * stride + s] = static_cast<T>(t[i * stride + s] + t[(i - 1) * stride + s]);
    }
    static void offsets_to_tree(std::vector<T>& t, unsigned long nb, uint32_t stride)
    {
        const unsigned long n = nb ? nb - 1 : 0;
        for (unsigned long i = n; i >= 1; --i)
            for (uint32_t s = 0; s < stride; ++s)
                t[i * stride + s] = static_cast<T>(t[i * stride + s] - t[(i - 1) * stride + s]);
        for (unsigned long i = 1; i <= n; ++i)
        {
            unsigned long j = i + (i & (~i + 1));
            if (j <= n)
                for (uint32_t s = 0; s < stride; ++s)
                    t[j * stride + s] = static_cast<T>(t[j * stride + s] + t[i * stride + s]);
        }
    }
    void rebuild_sizes()
    {
        const unsigned long nb = nb_blocks();
        m_sizes.resize(nb + 1); // never grows here: nothing allocates
        m_sizes[0] = 0;
        for (unsigned long i = 1; i <= nb; ++i)
            m_sizes[i] = block_size(i - 1);
        for (unsigned long i = 1; i <= nb; ++i)
        {
            unsigned long j = i + (i & (~i + 1));
            if (j <= nb)
                m_sizes[j] += m_sizes[i];
        }
        m_top_step = 1;
        while (m_top_step * 2 <= nb)
            m_top_step *= 2;
        if (nb == 0)
            m_top_step = 0;
    }

    // Replaces block b (none when the store is empty) by blocks holding its
    // entries before w, n opened entries and its entries from w on. Everything
    // is allocated before anything changes.
    bool split_into(unsigned long b, unsigned long w, unsigned long n, bool empty_store)
    {
        try
        {
            const unsigned long old_nb = nb_blocks();
            const unsigned long size = empty_store ? 0 : block_size(b);
            const unsigned long total = size + n;
            // Appending fills whole blocks; an insertion inside leaves room on
            // both sides of it.
            const unsigned long chunk = w == size ? kMaxBlock : kMaxBlock / 2;
            const unsigned long pieces = (total + chunk - 1) / chunk;
            std::vector<std::vector<T>> fresh(pieces);
            const T* old = empty_store ? nullptr : m_blocks[b].data();
            unsigned long done = 0;
            for (unsigned long p = 0; p < pieces; ++p)
            {
                const unsigned long here =
                    w == size ? std::min(chunk, total - done) : (total - done) / (pieces - p);
                fresh[p].resize(here * m_stride);
                for (unsigned long k = 0; k < here; ++k)
                {
                    const unsigned long e = done + k; // entry in the replaced sequence
                    const T* from = e < w ? old + e * m_stride
                                    : e >= w + n ? old + (e - n) * m_stride
                                                 : nullptr;
                    if (from)
                        std::copy(from, from + m_stride, fresh[p].data() + k * m_stride);
                }
                done += here;
            }
            const unsigned long nb = old_nb - (empty_store ? 0 : 1) + pieces;
            std::vector<std::vector<T>> blocks;
            blocks.reserve(nb);
            std::vector<T> offsets((nb + 1) * m_stride);
            std::vector<unsigned long> sizes(nb + 1);
            // nothing allocates from here on
            std::copy(m_offsets.begin(), m_offsets.end(), offsets.begin());
            tree_to_offsets(offsets, old_nb, m_stride);
            if (!empty_store)
            {
                // the pieces take block b's offsets; the later blocks move up
                for (unsigned long i = old_nb - 1; i > b; --i)
                    for (uint32_t s = 0; s < m_stride; ++s)
                        offsets[(i + pieces - 1) * m_stride + s] = offsets[i * m_stride + s];
                for (unsigned long p = 1; p < pieces; ++p)
                    for (uint32_t s = 0; s < m_stride; ++s)
                        offsets[(b + p) * m_stride + s] = offsets[b * m_stride + s];
            }
            offsets_to_tree(offsets, nb, m_stride);
            for (unsigned long k = 0; k < b; ++k)
                blocks.push_back(std::move(m_blocks[k]));
            for (auto& f : fresh)
                blocks.push_back(std::move(f));
            for (unsigned long k = empty_store ? b : b + 1; k < old_nb; ++k)
                blocks.push_back(std::move(m_blocks[k]));
            m_blocks.swap(blocks);
            m_offsets.swap(offsets);
            m_sizes.swap(sizes);
            rebuild_sizes();
            m_count += n;
            return true;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    // Drops empty blocks and merges neighbours that fit together in half a
    // block (a merge that cannot get the memory is left out).
    void compact()
    {
        const unsigned long old_nb = nb_blocks();
        tree_to_offsets(m_offsets, old_nb, m_stride);
        unsigned long out = 0;
        for (unsigned long k = 0; k < old_nb; ++k)
        {
            if (m_blocks[k].empty())
                continue;
            if (out > 0 && block_size(out - 1) + block_size(k) <= kMaxBlock / 2 &&
                reserved(m_blocks[out - 1], m_blocks[k].size()))
            {
                // values of k rebased onto the offsets of the block they join
                std::vector<T>& into = m_blocks[out - 1];
                const std::vector<T>& from = m_blocks[k];
                const unsigned long at = into.size();
                into.insert(into.end(), from.begin(), from.end());
                for (unsigned long v = at; v < into.size(); ++v)
                {
                    const uint32_t s = uint32_t((v - at) % m_stride);
                    into[v] = static_cast<T>(into[v] + m_offsets[k * m_stride + s] -
                                             m_offsets[(out - 1) * m_stride + s]);
                }
                continue;
            }
            if (out != k)
            {
                m_blocks[out].swap(m_blocks[k]);
                for (uint32_t s = 0; s < m_stride; ++s)
                    m_offsets[out * m_stride + s] = m_offsets[k * m_stride + s];
            }
            ++out;
        }
        m_blocks.resize(out);
        m_offsets.resize((out + 1) * m_stride);
        offsets_to_tree(m_offsets, out, m_stride);
        rebuild_sizes();
    }

    static bool reserved(std::vector<T>& values, unsigned long more)
    {
        try
        {
            values.reserve(values.size() + more);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    uint32_t m_stride;
    unsigned long m_count = 0;
    std::vector<std::vector<T>> m_blocks; // entry-major values, offsets not applied
    std::vector<T> m_offsets; // per side, block 0's offset and the tree of the others
    std::vector<unsigned long> m_sizes{0};        // Fenwick tree of block sizes
    unsigned long m_top_step = 0;
};

} // namespace Zub::PositionArray

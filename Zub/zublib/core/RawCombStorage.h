// Zub::RawCombStorage: the untyped comb under the plain-data comb, the byte
// stream cache and the node pools. Elements are runs of `element size` bytes
// in blocks of 1 << shift elements; growth adds blocks, so elements never
// move.
//
// Failure: never throws; exhausted memory is reported by the result (false,
// null or -1) and what was allocated before the failing step stays in place.
// Positions and counts are in elements, not bytes. Not thread-safe.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Zub
{

class RawCombStorage
{
public:
    // Optional element behaviour: without a handler, elements are raw bytes
    // copied with byte copies and blocks are not initialised. Borrowed: the
    // handler must outlive every storage that uses it.
    class ElementHandler
    {
    public:
        virtual uint32_t element_size() const = 0;
        // Copies n elements from src to dst (no overlap).
        virtual void copy(void* dst, const void* src, uint32_t n) const = 0;
        // Moves n elements from src to dst; the ranges may overlap.
        virtual void move(void* dst, void* src, uint32_t n) const = 0;
        virtual void construct(void* dst, uint32_t n) const = 0;
        virtual void destroy(void* dst, uint32_t n) const = 0;

    protected:
        ~ElementHandler() = default;
    };

    // New slot count for a spine of old_slots that must reach `needed` slots
    // (shared with the typed comb): needed + 4 or one and a half times the
    // old size, whichever is larger, and never fewer than 8.
    static uint32_t spine_growth(uint32_t old_slots, uint32_t needed)
    {
        uint32_t slots = needed + 4;
        uint32_t grown = old_slots + old_slots / 2;
        if (grown > slots)
            slots = grown;
        return slots < 8 ? 8 : slots;
    }

    // The largest shift: the block size is computed in 16 bits.
    static constexpr uint8_t max_shift = 15;

    // Blocks of 16 elements of `element_size` bytes, nothing allocated.
    explicit RawCombStorage(uint32_t element_size);
    // Blocks of 1 << shift elements (a shift above 15 is taken as 15); when
    // capacity is not 0, a spine of at least spine_slots slots and blocks for
    // `capacity` elements (a failure leaves a smaller capacity).
    RawCombStorage(uint32_t element_size, uint8_t shift, uint32_t spine_slots, uint32_t capacity);
    // As above with the element size and element behaviour of `handler`.
    explicit RawCombStorage(const ElementHandler* handler, uint8_t shift = 4,
                            uint32_t spine_slots = 0, uint32_t capacity = 0);
    RawCombStorage(const RawCombStorage&) = delete;
    RawCombStorage& operator=(const RawCombStorage&) = delete;
    ~RawCombStorage();

    // Address of element i (below the capacity). The mutable form raises the
    // count to i + 1 when i is at or past it.
    void* at(uint32_t i)
    {
        assert(i < m_capacity);
        if (i >= m_count)
            m_count = i + 1;
        return address(i);
    }
    const void* at(uint32_t i) const { return address(i); }

    // Makes the spine at least n slots long; false (unchanged) on failure.
    bool setup_comb(uint32_t n);
    // Makes the capacity at least n elements; count unchanged; false on
    // failure (blocks added so far stay).
    bool extends_to(uint32_t n);
    // Appends one element (uninitialised, or in the handler's constructed
    // state) and returns its address; null on failure.
    void* new_top();
    // Appends one element copied from src; its index, or -1 on failure.
    long push(const void* src)
    {
        uint32_t count = m_count;
        if (count >= m_capacity && !extends_to(count + 1))
            return -1;
        copy_in(address(count), static_cast<const unsigned char*>(src), 1);
        m_count = count + 1;
        return long(count);
    }
    // Inserts n elements copied from src at position pos (at most the count),
    // moving the elements from pos on up by n; false on failure.
    bool insert(uint32_t pos, const void* src, uint32_t n);
    // Removes n elements from pos on (pos + n at most the count): the later
    // elements move down to pos and the count drops by n.
    void remove(uint32_t pos, uint32_t n);
    // Copies n elements from position pos on into dst (pos + n at most the
    // capacity).
    void read(uint32_t pos, void* dst, uint32_t n) const;
    // Copies n elements from src to position pos on, extending the capacity
    // when needed; the count becomes at least pos + n. False on failure.
    bool write(uint32_t pos, const void* src, uint32_t n);
    // Sets every byte of elements [from, to) to `byte`, extending the
    // capacity when needed; the count becomes at least `to`. False on failure.
    bool fill(uint32_t from, uint32_t to, uint8_t byte);
    // Address of element i and, in n, how many elements from i on lie in the
    // same block and below the count; null with n = 0 when i is not below the
    // count.
    void* contiguous_at(uint32_t i, uint32_t& n);
    const void* contiguous_at(uint32_t i, uint32_t& n) const;
    // Frees the blocks past those that hold the first count elements.
    void trim();
    // Frees every block; count and capacity 0; the spine stays for reuse.
    void empty();
    // Makes this an element-wise copy of other, taking other's geometry,
    // element size and handler when they differ (blocks are then rebuilt).
    // False on exhausted memory.
    bool copy(const RawCombStorage& other);
    // Takes over other's blocks, spine and geometry; other is left empty with
    // no spine. Nothing when other is this storage.
    void move_from(RawCombStorage& other);

    // Sets the count to n (at most the capacity) without touching elements.
    void set_nb_elem(uint32_t n);

    uint32_t nb_elem() const { return m_count; }
    bool is_empty() const { return m_count == 0; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t block_size() const { return m_block_size; }
    uint8_t shift() const { return m_shift; }
    uint32_t spine_slots() const { return m_spine_slots; }
    uint32_t element_size() const { return m_element_size; }

private:
    void set_geometry(uint8_t shift);
    unsigned char* address(uint32_t i) const
    {
        return m_spine[i >> m_shift] + size_t(i & m_mask) * m_element_size;
    }
    void free_block(uint32_t k);
    // Moves n elements from src to dst (element indices; overlap allowed).
    void move_elements(uint32_t dst, uint32_t src, uint32_t n);
    void copy_in(unsigned char* dst, const unsigned char* src, uint32_t n) const
    {
        if (m_handler)
            m_handler->copy(dst, src, n);
        else
            std::memcpy(dst, src, size_t(n) * m_element_size);
    }

    uint32_t m_spine_slots = 0;
    uint32_t m_block_size = 16;
    uint8_t m_shift = 4;
    uint32_t m_mask = 15;
    unsigned char** m_spine = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_element_size;
    const ElementHandler* m_handler = nullptr;
};

} // namespace Zub

// Zub::RawCombStorage: block allocation, growth and the block-by-block copies
// and moves of the untyped comb.
#include "Zub/zublib/core/RawCombStorage.h"

#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace Zub
{

// Keeps untyped elements in equal blocks reached through a table of block pointers, so growth adds
// blocks and leaves existing elements where they are. Capacity is made in extends_to, which first
// widens the table through setup_comb and then allocates the lacking blocks; the operations that
// add elements call it before they touch a slot. Ranges are worked on in runs that never cross a
// block end. With a handler, whole blocks are constructed and destroyed, so slots between count
// and capacity hold live elements too.
RawCombStorage::RawCombStorage(uint32_t element_size) : m_element_size(element_size) {}

RawCombStorage::RawCombStorage(uint32_t element_size, uint8_t shift, uint32_t spine_slots,
                               uint32_t capacity)
    : m_element_size(element_size)
{
    set_geometry(shift);
    // A constructor returns no result, so after a failed allocation the capacity is simply lower
    // than asked.
    if (capacity != 0 && setup_comb(spine_slots))
        extends_to(capacity);
}

RawCombStorage::RawCombStorage(const ElementHandler* handler, uint8_t shift, uint32_t spine_slots,
                               uint32_t capacity)
    : m_element_size(handler->element_size()), m_handler(handler)
{
    set_geometry(shift);
    if (capacity != 0 && setup_comb(spine_slots))
        extends_to(capacity);
}

RawCombStorage::~RawCombStorage()
{
    // Must come before the table is deleted, since the blocks are found through it.
    empty();
    delete[] m_spine;
}

void RawCombStorage::set_geometry(uint8_t shift)
{
    // A 16-bit block size holds 1 << 15 at most; a larger shift would make
    // the block size 0 and the mask all ones.
    if (shift > max_shift)
        shift = max_shift;
    m_shift = shift;
    // Shift 4 gives blocks of 16 and mask 15: element 37 is slot 5 of block 2.
    m_block_size = uint16_t(1u << shift);
    m_mask = m_block_size - 1;
}

bool RawCombStorage::setup_comb(uint32_t n)
{
    if (m_spine_slots >= n)
        return true;
    uint32_t slots = spine_growth(m_spine_slots, n);
    unsigned char** spine = new (std::nothrow) unsigned char*[slots];
    if (!spine)
        return false;
    for (uint32_t k = 0; k < m_spine_slots; ++k)
        spine[k] = m_spine[k];
    // Null marks the end of the allocated blocks; trim and empty stop at the first one.
    for (uint32_t k = m_spine_slots; k < slots; ++k)
        spine[k] = nullptr;
    delete[] m_spine;
    m_spine = spine;
    m_spine_slots = slots;
    return true;
}

bool RawCombStorage::extends_to(uint32_t n)
{
    if (n <= m_capacity)
        return true;
    // Rounds up to whole blocks, in 64 bits so that adding the mask cannot wrap: 17 elements with
    // shift 4 give (17 + 15) >> 4 = 2.
    uint32_t blocks = uint32_t((uint64_t(n) + m_mask) >> m_shift);
    if (!setup_comb(blocks))
        return false;
    size_t bytes = size_t(m_block_size) * m_element_size;
    // Capacity is a whole number of blocks, so this quotient is the first block still lacking.
    for (uint32_t k = m_capacity >> m_shift; k < blocks; ++k)
    {
        unsigned char* block = new (std::nothrow) unsigned char[bytes ? bytes : 1];
        if (!block)
            return false;
        if (m_handler)
            m_handler->construct(block, m_block_size);
        m_spine[k] = block;
        // Raised per block, so blocks gained before a failure stay usable and a later call
        // continues after them.
        m_capacity += m_block_size;
    }
    return true;
}

void* RawCombStorage::new_top()
{
    if (!extends_to(m_count + 1))
        return nullptr;
    return address(m_count++);
}

void RawCombStorage::move_elements(uint32_t dst, uint32_t src, uint32_t n)
{
    if (n == 0 || dst == src)
        return;
    auto move_run = [this](uint32_t d, uint32_t s, uint32_t run)
    {
        if (m_handler)
            m_handler->move(address(d), address(s), run);
        else
            std::memmove(address(d), address(s), size_t(run) * m_element_size);
    };
    // Downwards, the front goes first. Each run ends at the nearer block end of source and target:
    // with blocks of 4, moving 4 elements from 3 to 1 takes runs of 1, 2 and 1. Source and target
    // of a run may still overlap within one block, hence memmove.
    if (dst < src)
    {
        while (n > 0)
        {
            uint32_t run = n;
            if (m_block_size - (src & m_mask) < run)
                run = m_block_size - (src & m_mask);
            if (m_block_size - (dst & m_mask) < run)
                run = m_block_size - (dst & m_mask);
            move_run(dst, src, run);
            dst += run;
            src += run;
            n -= run;
        }
    }
    else
    {
        // Upwards: from the end, so that nothing is overwritten before it
        // has moved.
        while (n > 0)
        {
            uint32_t run = n;
            // How many elements the block holds up to and including the last one left to move; if
            // that is element 4 in blocks of 4, the answer is 1.
            uint32_t src_in_block = ((src + n - 1) & m_mask) + 1;
            uint32_t dst_in_block = ((dst + n - 1) & m_mask) + 1;
            if (src_in_block < run)
                run = src_in_block;
            if (dst_in_block < run)
                run = dst_in_block;
            n -= run;
            move_run(dst + n, src + n, run);
        }
    }
}

bool RawCombStorage::insert(uint32_t pos, const void* src, uint32_t n)
{
    if (pos > m_count)
        return false;
    if (n == 0)
        return true;
    if (!extends_to(m_count + n))
        return false;
    // Opens the hole before the count rises; write then fills it without growing anything, as its
    // end is within the new count.
    move_elements(pos + n, pos, m_count - pos);
    m_count += n;
    return write(pos, src, n);
}

void RawCombStorage::remove(uint32_t pos, uint32_t n)
{
    assert(uint64_t(pos) + n <= m_count);
    if (n == 0)
        return;
    // The vacated slots at the end are not destroyed; with a handler they remain constructed
    // elements above the count.
    move_elements(pos, pos + n, m_count - pos - n);
    m_count -= n;
}

void RawCombStorage::read(uint32_t pos, void* dst, uint32_t n) const
{
    // The bound is the capacity, so slots above the count may be read as well.
    assert(uint64_t(pos) + n <= m_capacity);
    auto* out = static_cast<unsigned char*>(dst);
    while (n > 0)
    {
        uint32_t run = m_block_size - (pos & m_mask);
        if (run > n)
            run = n;
        if (m_handler)
            m_handler->copy(out, address(pos), run);
        else
            std::memcpy(out, address(pos), size_t(run) * m_element_size);
        out += size_t(run) * m_element_size;
        pos += run;
        n -= run;
    }
}

bool RawCombStorage::write(uint32_t pos, const void* src, uint32_t n)
{
    if (!extends_to(pos + n))
        return false;
    auto* in = static_cast<const unsigned char*>(src);
    uint32_t end = pos + n;
    while (pos < end)
    {
        uint32_t run = m_block_size - (pos & m_mask);
        if (run > end - pos)
            run = end - pos;
        copy_in(address(pos), in, run);
        in += size_t(run) * m_element_size;
        pos += run;
    }
    // Overwriting inside the comb leaves the count alone. Writing past it also counts the slots
    // between the old count and pos, with whatever they hold.
    if (m_count < end)
        m_count = end;
    return true;
}

bool RawCombStorage::fill(uint32_t from, uint32_t to, uint8_t byte)
{
    if (!extends_to(to))
        return false;
    for (uint32_t pos = from; pos < to;)
    {
        uint32_t run = m_block_size - (pos & m_mask);
        if (run > to - pos)
            run = to - pos;
        std::memset(address(pos), byte, size_t(run) * m_element_size);
        pos += run;
    }
    if (m_count < to)
        m_count = to;
    return true;
}

void* RawCombStorage::contiguous_at(uint32_t i, uint32_t& n)
{
    return const_cast<void*>(std::as_const(*this).contiguous_at(i, n));
}

const void* RawCombStorage::contiguous_at(uint32_t i, uint32_t& n) const
{
    if (i >= m_count)
    {
        n = 0;
        return nullptr;
    }
    // The run stops at the block end or the count: with blocks of 16 and 20 elements, index 10
    // gives 6 and index 16 gives 4. Advancing by n until null visits all elements.
    n = m_block_size - (i & m_mask);
    if (n > m_count - i)
        n = m_count - i;
    return address(i);
}

void RawCombStorage::free_block(uint32_t k)
{
    // Covers the full block whatever the count, matching the construction in extends_to.
    if (m_handler)
        m_handler->destroy(m_spine[k], m_block_size);
    delete[] m_spine[k];
    m_spine[k] = nullptr;
}

void RawCombStorage::trim()
{
    uint32_t keep = uint32_t((uint64_t(m_count) + m_mask) >> m_shift);
    for (uint32_t k = keep; k < m_spine_slots && m_spine[k]; ++k)
        free_block(k);
    // Keeps capacity in step with the blocks left: 17 elements in blocks of 16 keep 2 blocks,
    // capacity 32.
    m_capacity = keep * m_block_size;
}

void RawCombStorage::empty()
{
    for (uint32_t k = 0; k < m_spine_slots && m_spine[k]; ++k)
        free_block(k);
    m_count = 0;
    m_capacity = 0;
}

void RawCombStorage::set_nb_elem(uint32_t n)
{
    assert(n <= m_capacity);
    m_count = n;
}

bool RawCombStorage::copy(const RawCombStorage& other)
{
    if (&other == this)
        return true;
    // Blocks of another byte size or element kind cannot be reused.
    if (other.m_block_size != m_block_size || other.m_element_size != m_element_size ||
        other.m_handler != m_handler)
    {
        // Has to precede the new geometry, because freeing a block uses the old block size and
        // handler.
        empty();
        m_shift = other.m_shift;
        m_block_size = other.m_block_size;
        m_mask = other.m_mask;
        m_element_size = other.m_element_size;
        m_handler = other.m_handler;
    }
    if (!extends_to(other.m_count))
        return false;
    m_count = other.m_count;
    for (uint32_t done = 0; done < m_count;)
    {
        uint32_t run = m_count - done < m_block_size ? m_count - done : m_block_size;
        // Block sizes are equal by now and done advances by whole blocks, so both sides start at a
        // block start and one run suffices.
        copy_in(address(done), other.address(done), run);
        done += run;
    }
    return true;
}

void RawCombStorage::move_from(RawCombStorage& other)
{
    if (&other == this)
        return;
    empty();
    delete[] m_spine;
    // other gives up table, blocks and count but keeps its geometry and handler, so it can be
    // filled again.
    m_spine_slots = std::exchange(other.m_spine_slots, 0);
    m_block_size = other.m_block_size;
    m_shift = other.m_shift;
    m_mask = other.m_mask;
    m_spine = std::exchange(other.m_spine, nullptr);
    m_count = std::exchange(other.m_count, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_element_size = other.m_element_size;
    m_handler = other.m_handler;
}

} // namespace Zub

// ZubDesc: shared-block and borrowed byte descriptors: sharing, detaching, growth.
#include "Zub/zublib/core/ZubDesc.h"

#include <cstring>
#include <new>

namespace
{
// n rounded up to a multiple of 8; false when that passes 32 bits.
bool round_capacity(std::uint64_t n, std::uint32_t& capacity)
{
    // The sum is formed in 64 bits so that an n near the top of the range cannot wrap to a small
    // capacity. 13 gives 20, masked to 16; the largest n accepted is 0xFFFFFFF8.
    const std::uint64_t c = (n + 7) & ~std::uint64_t(7);
    if (c > 0xFFFFFFFFu)
        return false;
    capacity = static_cast<std::uint32_t>(c);
    return true;
}

// A block counted once with room for `capacity` bytes after it, in one allocation; null
// when memory is exhausted.
ZubDesc::Block* new_block(std::uint32_t capacity) noexcept
{
    void* raw = ::operator new(sizeof(ZubDesc::Block) + capacity, std::nothrow);
    if (!raw)
        return nullptr;
    auto* block = static_cast<ZubDesc::Block*>(raw);
    // The count of 1 belongs to the caller, who must store the block or release it. `adopted`
    // keeps its default of false, so free_block leaves the trailing bytes to the single
    // deallocation.
    return ::new (raw) ZubDesc::Block{{1}, reinterpret_cast<std::uint8_t*>(block + 1), capacity};
}

void free_block(ZubDesc::Block* block) noexcept
{
    if (block->adopted)
        delete[] block->bytes;
    // The block was built by placement new in raw memory, so its destructor is called by hand and
    // the memory returned separately. An adopted array goes first, while the pointer to it can
    // still be read.
    block->~Block();
    ::operator delete(block);
}
} // namespace

void ZubDesc::release_block(Block* block) noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes what other threads did with the block happen before it is freed.
    if (block && block->ref_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        free_block(block);
}

ZubDesc::ZubDesc(const ZubDesc& other) noexcept
    : m_position(other.m_position), m_length(other.m_length), m_storage(other.m_storage)
{
    // The members are already copied here, so owned_block() yields the source's block. A relaxed
    // add is enough because the source's own count keeps the block alive meanwhile.
    if (Block* block = owned_block())
        block->ref_count.fetch_add(1, std::memory_order_relaxed);
}

ZubDesc::ZubDesc(ZubDesc&& other) noexcept
    : m_position(other.m_position), m_length(other.m_length), m_storage(other.m_storage)
{
    other.m_position = 0;
    other.m_length = 0;
    other.m_storage = nullptr;
}

ZubDesc& ZubDesc::operator=(const ZubDesc& other) noexcept
{
    if (this == &other)
        return *this;
    if (Block* block = other.owned_block())
        block->ref_count.fetch_add(1, std::memory_order_relaxed);
    // Must come before m_position changes: owned_block() uses that word to tell a Block from
    // borrowed bytes.
    release_block(owned_block());
    m_position = other.m_position;
    m_length = other.m_length;
    m_storage = other.m_storage;
    return *this;
}

ZubDesc& ZubDesc::operator=(ZubDesc&& other) noexcept
{
    if (this == &other)
        return *this;
    // The source's count is taken over without touching the counter. If both shared one block, its
    // count drops from 2 to 1, and that 1 is the count taken over.
    release_block(owned_block());
    m_position = other.m_position;
    m_length = other.m_length;
    m_storage = other.m_storage;
    other.m_position = 0;
    other.m_length = 0;
    other.m_storage = nullptr;
    return *this;
}

void ZubDesc::empty() noexcept
{
    release_block(owned_block());
    m_storage = nullptr;
    m_length = 0;
}

void ZubDesc::set_static(const void* bytes, std::uint32_t byte_length,
                         std::uint32_t zero_count) noexcept
{
    release_block(owned_block());
    // The clamp keeps the word inside the borrowed range: 1 zero byte gives 0xFFFFFFFE, and 8
    // gives 0xFFFFFFF7, which is BORROWED_LIMIT itself. A larger count would read as an owned
    // offset.
    m_position = ~(zero_count > MAX_ZERO_COUNT ? MAX_ZERO_COUNT : zero_count);
    m_length = byte_length;
    m_storage = const_cast<void*>(bytes);
}

bool ZubDesc::adopt(std::uint8_t* bytes, std::uint32_t length, std::uint32_t capacity) noexcept
{
    if (capacity == 0)
    {
        if (length == 0)
        {
            delete[] bytes;
            empty();
            return true;
        }
        capacity = length;
    }
    if (owns_unshared_block() && owned_block()->adopted)
    {
        Block* block = owned_block();
        delete[] block->bytes;
        block->bytes = bytes;
        block->capacity = capacity;
    }
    else
    {
        // Only the header is needed, hence capacity 0. It is allocated before anything is
        // released, so a failure leaves both the descriptor and the caller's array untouched.
        Block* block = new_block(0);
        if (!block)
            return false;
        block->bytes = bytes;
        block->capacity = capacity;
        block->adopted = true;
        release_block(owned_block());
        m_storage = block;
    }
    m_position = 0;
    m_length = length;
    return true;
}

bool ZubDesc::is_within(const ZubDesc& other, std::uint32_t* byte_offset) const noexcept
{
    const std::uint8_t* data = get_data();
    const std::uint8_t* other_data = other.get_data();
    if (!data || !other_data)
        return false;
    // Compared as integers: the two pointers may address different arrays.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto other_start = reinterpret_cast<std::uintptr_t>(other_data);
    // The ends may coincide: with `other` at 1000 and 10 bytes long, 6 bytes at 1004 end at 1010
    // and are inside with offset 4, while 7 bytes are not.
    if (start < other_start || start + m_length > other_start + other.m_length)
        return false;
    if (byte_offset)
        *byte_offset = static_cast<std::uint32_t>(start - other_start);
    return true;
}

bool ZubDesc::reserve(std::uint32_t n) noexcept
{
    const std::uint32_t b = n > m_length ? n : m_length;
    if (owns_unshared_block())
    {
        Block* block = owned_block();
        // Room is counted from the text's start, so bytes before the offset are not reclaimed in
        // place. With offset 4, capacity 16 and b = 13, 17 bytes are needed and the text moves to
        // a new 16-byte block at offset 0.
        if (static_cast<std::uint64_t>(block->capacity) >= std::uint64_t(m_position) + b)
            return true;
        std::uint32_t capacity;
        if (!round_capacity(b, capacity))
            return false;
        // The only owner: the bytes move to a larger block and the old one goes.
        Block* grown = new_block(capacity);
        if (!grown)
            return false;
        if (m_length)
            std::memcpy(grown->bytes, block->bytes + m_position, m_length);
        free_block(block);
        m_storage = grown;
        m_position = 0;
        return true;
    }
    if (b == 0)
        return true;
    std::uint32_t capacity;
    if (!round_capacity(b, capacity))
        return false;
    Block* block = new_block(capacity);
    if (!block)
        return false;
    // The copy precedes the release below, which may free the block that `data` points into.
    if (const std::uint8_t* data = get_data(); data && m_length)
        std::memcpy(block->bytes, data, m_length);
    release_block(owned_block());
    m_position = 0;
    m_storage = block;
    return true;
}

bool ZubDesc::reserve_more(std::uint32_t n) noexcept
{
    const std::uint64_t total = std::uint64_t(m_length) + n;
    if (total > 0xFFFFFFFFu)
        return false;
    return reserve(static_cast<std::uint32_t>(total));
}

bool ZubDesc::get_buffer(std::uint8_t*& buffer, std::uint32_t byte_position,
                         std::uint32_t byte_count) noexcept
{
    buffer = nullptr;
    if (byte_count == 0)
        return true;
    const std::uint64_t end = std::uint64_t(byte_position) + byte_count;
    if (end > 0xFFFFFFFFu || !reserve(static_cast<std::uint32_t>(end)))
        return false;
    if (end > m_length)
        m_length = static_cast<std::uint32_t>(end);
    // The address is taken only after reserve, which may have moved the text to another block.
    buffer = get_data() + byte_position;
    return true;
}

std::uint8_t* ZubDesc::get_buffer(std::uint32_t byte_position, std::uint32_t byte_count) noexcept
{
    std::uint8_t* buffer;
    return get_buffer(buffer, byte_position, byte_count) ? buffer : nullptr;
}

bool ZubDesc::terminate(std::uint32_t n) noexcept
{
    if (n > MAX_ZERO_COUNT)
        n = MAX_ZERO_COUNT;
    if (is_borrowed())
    {
        if (get_zero_count() >= n)
            return true;
    }
    else if (const Block* block = get_block();
             block && std::uint64_t(block->capacity) >= std::uint64_t(m_position) + m_length + n)
    {
        // Reading is allowed even in a shared block, so zeros already in place avoid a detach.
        // With offset 0, length 5 and capacity 8, n = 1 examines byte 5; n = 4 would need 9 bytes
        // and goes straight to reserve_more.
        const std::uint8_t* after = block->bytes + m_position + m_length;
        std::uint32_t i = 0;
        while (i < n && after[i] == 0)
            ++i;
        if (i == n)
            return true;
    }
    if (!reserve_more(n))
        return false;
    // With n = 0 a descriptor without a block gets here with a null data address, which must not
    // reach memset.
    if (n)
        std::memset(get_data() + m_length, 0, n);
    return true;
}

void ZubDesc::assign_sub(const ZubDesc& source, std::uint32_t byte_start,
                         std::uint32_t byte_count) noexcept
{
    if (byte_count == 0)
    {
        empty();
        return;
    }
    if (source.is_borrowed())
    {
        // The known zeros carry over only if the part ends where the source ends. From 10 bytes
        // with one zero known, 6 bytes at 4 keep that count; 3 bytes at 4 are followed by text, so
        // the word becomes ~0, meaning none known.
        const std::uint32_t position =
            byte_start + byte_count == source.m_length ? source.m_position : 0xFFFFFFFFu;
        void* storage = static_cast<std::uint8_t*>(source.m_storage) + byte_start;
        release_block(owned_block());
        m_position = position;
        m_storage = storage;
    }
    else
    {
        Block* block = source.owned_block();
        const std::uint32_t position = source.m_position + byte_start;
        // Within one block the count already held serves the new range, so only the offset and
        // length change.
        if (block != owned_block())
        {
            if (block)
                block->ref_count.fetch_add(1, std::memory_order_relaxed);
            release_block(owned_block());
            m_storage = block;
        }
        // Set after the release: had a borrowed descriptor received an owned offset earlier,
        // owned_block() would take its external bytes for a Block.
        m_position = position;
    }
    m_length = byte_count;
}

bool ZubDesc::append(const void* bytes, std::uint32_t byte_length) noexcept
{
    if (byte_length == 0)
        return true;
    // Bytes inside this descriptor's own block would be freed by a reallocation: hold the
    // block through a copy so that reserve detaches and the source stays valid.
    ZubDesc keep;
    if (const Block* block = get_block())
    {
        const auto start = reinterpret_cast<std::uintptr_t>(block->bytes);
        const auto source = reinterpret_cast<std::uintptr_t>(bytes);
        // The whole capacity is tested, not just this text, since the source may belong to another
        // descriptor on the same block. A hit raises the count above 1, so reserve_more copies to
        // a new block even when there was room.
        if (source >= start && source < start + block->capacity)
            keep = *this;
    }
    if (!reserve_more(byte_length))
        return false;
    // The regions cannot overlap for a source in the old block, because the text now lies in a
    // different one; `keep` frees the old block, if it is the last holder, on return.
    std::memcpy(get_data() + m_length, bytes, byte_length);
    m_length += byte_length;
    return true;
}

bool ZubDesc::append(const ZubDesc& other) noexcept
{
    // The length is passed by value, so appending a descriptor to itself doubles the text once.
    return append(other.get_data(), other.m_length);
}

bool ZubDesc::append(const ZubDesc& other, std::uint32_t byte_start,
                     std::uint32_t byte_count) noexcept
{
    if (byte_count == 0)
        return true;
    return append(other.get_data() + byte_start, byte_count);
}

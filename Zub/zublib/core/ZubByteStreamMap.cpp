#include "Zub/zublib/core/ZubByteStreamMap.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Budget for a budget of 0, in blocks.
constexpr std::uint32_t kDefaultBudgetBlocks = 16;

// Bytes of a that equal b, from the start, among the first n.
std::uint32_t equal_prefix(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    std::uint32_t i = 0;
    // Word steps while whole words are equal.
    while (n - i >= 8)
    {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
        i += 8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Bytes equal going backwards from a[-1] and b[-1], among the n before them.
std::uint64_t equal_suffix(const unsigned char* a_end, const unsigned char* b_end, std::uint64_t n)
{
    std::uint64_t i = 0;
    while (i < n && a_end[-1 - std::int64_t(i)] == b_end[-1 - std::int64_t(i)])
        ++i;
    return i;
}
} // namespace

ZubByteStreamMap::ZubByteStreamMap() = default;

ZubByteStreamMap::ZubByteStreamMap(ZubByteStream* stream, std::uint32_t budget,
                                   std::uint32_t block_size, std::int32_t overlap)
{
    open(stream, budget, block_size, overlap);
}

ZubByteStreamMap::~ZubByteStreamMap()
{
    clear();
}

void ZubByteStreamMap::open(ZubByteStream* stream, std::uint32_t budget, std::uint32_t block_size,
                            std::int32_t overlap)
{
    clear();
    if (stream == nullptr || !stream->IsSeekable())
        throw ZubError(1003, "trying to use non-seekable stream with stream-map");
    // A negative overlap would make blocks shorter than their step (or sizes wrap around).
    if (overlap < 0)
        throw ZubError(1003, "negative overlap in stream-map");
    m_block_size = block_size == 0 ? DEFAULT_BLOCK_SIZE : block_size;
    if (budget == 0)
    {
        const std::uint64_t whole = std::uint64_t(m_block_size) * kDefaultBudgetBlocks;
        budget = std::uint32_t(std::min<std::uint64_t>(whole, ~std::uint32_t(0)));
    }
    m_budget = budget - budget % m_block_size;
    m_overlap = overlap;
    m_stream = stream;
}

void ZubByteStreamMap::clear()
{
    m_usage.empty();
    m_positions.empty();
    m_stream = nullptr;
    m_budget = 0;
    m_used = 0;
    m_block_size = DEFAULT_BLOCK_SIZE;
    m_overlap = 0;
    m_use_counter = 0;
}

std::uint64_t ZubByteStreamMap::concerned_blocks(std::uint32_t count) const
{
    const std::uint64_t n = (std::uint64_t(count) + m_block_size - 1) / m_block_size;
    return n == 0 ? 1 : n;
}

ZubByteStreamMap::SCacheEntry* ZubByteStreamMap::find_entry(std::uint64_t block_position) const
{
    PositionIndex::iterator it = m_positions.find(block_position);
    return it.is_end() ? nullptr : &*it;
}

void ZubByteStreamMap::stamp(SCacheEntry& entry)
{
    // Already the most recent block.
    if (m_use_counter != 0 && entry.last_usage == m_use_counter - 1)
        return;
    UsageIndex::iterator it = m_usage.find(entry.last_usage);
    if (!it.is_end())
        m_usage.remove(it);
    entry.last_usage = m_use_counter++;
    m_usage.insert(SCacheEntryUsage{&entry});
}

bool ZubByteStreamMap::drop_one(std::uint64_t keep_first, std::uint64_t keep_end)
{
    for (UsageIndex::iterator it = m_usage.Begin(); !it.is_end(); ++it)
    {
        SCacheEntry* entry = it->entry;
        const std::uint64_t position = entry->buffer->get_position();
        if (entry->buffer->get_ref_count() != 1 || (position >= keep_first && position < keep_end))
            continue;
        if (entry->dirty)
            write_back(*entry);
        m_usage.remove(it);
        m_positions.remove(m_positions.find(position));
        m_used -= m_block_size;
        return true;
    }
    return false;
}

void ZubByteStreamMap::make_room(std::uint64_t first, std::uint64_t blocks, std::uint32_t count)
{
    std::uint64_t free = m_budget - m_used;
    if (free >= std::max<std::uint32_t>(count, 1))
        return;
    // The blocks of this request are never dropped to make room for one another.
    const std::uint64_t keep_end = first + blocks * m_block_size;
    bool first_cached = false;
    bool room_found = false;
    for (std::uint64_t k = 0; k < blocks; ++k)
    {
        const std::uint64_t position = first + k * m_block_size;
        if (find_entry(position))
        {
            if (k == 0)
                first_cached = true;
            continue;
        }
        if (free >= m_block_size)
        {
            free -= m_block_size;
            room_found = true;
        }
        else if (drop_one(first, keep_end))
        {
            // The dropped block's room goes to this one.
            room_found = true;
        }
        else
        {
            if (!first_cached && !room_found)
                throw ZubError(1125);
            break;
        }
    }
}

void ZubByteStreamMap::write_back(SCacheEntry& entry)
{
    const CacheDescBuf& buffer = *entry.buffer;
    if (buffer.get_length() != 0)
        m_stream->write(buffer.get_position(), buffer.bytes().data(), buffer.get_length());
    entry.dirty = false;
}

ZubByteStreamMap::SCacheEntry* ZubByteStreamMap::load_block(std::uint64_t block_position, bool read)
{
    ZubSmartPtr<CacheDescBuf> buffer(new (std::nothrow) CacheDescBuf(block_position));
    const std::uint64_t size = std::uint64_t(m_block_size) + std::uint64_t(m_overlap);
    if (!buffer || size > ~std::uint32_t(0) || !buffer->bytes().allocate_zero(std::uint32_t(size)))
        throw ZubError(1024, "in ZubByteStreamMap, while loading a block");
    if (read)
    {
        std::uint64_t got = 0;
        if (!m_stream->read_some(block_position, buffer->bytes().data(), size, got) &&
            !m_stream->is_ok())
        {
            throw ZubDescriptiveError(m_stream->get_error().code(),
                                      m_stream->get_error_description())
                .as_error();
        }
        // Keeps what arrived (a count of 0 frees the bytes).
        buffer->bytes().allocate(std::uint32_t(got));
    }
    SCacheEntry entry;
    entry.buffer = buffer;
    entry.last_usage = m_use_counter;
    bool inserted = false;
    PositionIndex::Node* node = nullptr;
    try
    {
        node = m_positions.insert_or_find(entry, inserted);
        if (node && inserted)
        {
            // A stamp that no other entry carries.
            node->value.last_usage = m_use_counter++;
            m_usage.insert(SCacheEntryUsage{&node->value});
        }
    }
    catch (const std::bad_alloc&)
    {
        if (node && inserted)
            m_positions.remove(PositionIndex::iterator(node));
        node = nullptr;
    }
    if (!node || !inserted)
        throw ZubError(1024, "in ZubByteStreamMap, while indexing a block");
    SCacheEntry& held = node->value;
    m_used += m_block_size;
    return &held;
}

void ZubByteStreamMap::get_range(std::uint64_t position, std::uint32_t count, SRange& range,
                                 bool read, bool write)
{
    range = SRange();
    if (write && m_overlap != 0)
        throw ZubError(1003, "trying to use write-enabled range together with overlapped blocks");
    if (m_stream == nullptr)
        throw ZubError(1003, "in ZubByteStreamMap::get_range, no stream is open");
    if (count == WHOLE_BLOCK)
        count = m_block_size;
    const std::uint64_t first = position - position % m_block_size;
    // Blocks past the largest position are not asked for.
    std::uint64_t blocks = concerned_blocks(count);
    blocks = std::min(blocks, (~std::uint64_t(0) - first) / m_block_size + 1);
    make_room(first, blocks, count);

    SCacheEntry* first_entry = nullptr;
    for (std::uint64_t k = 0; k < blocks; ++k)
    {
        const std::uint64_t block_position = first + k * m_block_size;
        SCacheEntry* entry = find_entry(block_position);
        if (entry)
        {
            stamp(*entry);
        }
        else
        {
            if (m_used >= m_budget)
                break;
            entry = load_block(block_position, read);
        }
        if (k == 0)
            first_entry = entry;
    }
    if (first_entry == nullptr)
        throw ZubError(1125);
    if (write)
        first_entry->dirty = true;

    CacheDescBuf* buffer = first_entry->buffer.pointer();
    const std::uint64_t offset = position - first;
    const std::uint32_t length = buffer->get_length();
    range.buffer = first_entry->buffer;
    if (offset < length)
    {
        range.data = buffer->bytes().data() + offset;
        range.length = std::uint32_t(std::min<std::uint64_t>(count, length - offset));
    }
}

void ZubByteStreamMap::flush()
{
    for (PositionIndex::iterator it = m_positions.Begin(); !it.is_end(); ++it)
    {
        if (!it->dirty)
            continue;
        if (it->buffer->get_ref_count() != 1)
            throw ZubError(1126);
        write_back(*it);
    }
}

std::uint64_t ZubByteStreamMap::common_prefix_length(std::uint64_t position,
                                                     ZubByteStreamMap& other,
                                                     std::uint64_t other_position,
                                                     std::uint64_t maximum)
{
    std::uint64_t result = 0;
    while (result < maximum)
    {
        SRange mine;
        SRange theirs;
        get_range(position + result, WHOLE_BLOCK, mine);
        other.get_range(other_position + result, WHOLE_BLOCK, theirs);
        std::uint64_t n = std::min(mine.length, theirs.length);
        n = std::min(n, maximum - result);
        if (n == 0)
            break;
        const std::uint32_t equal = equal_prefix(mine.data, theirs.data, std::uint32_t(n));
        result += equal;
        if (equal < n)
            break;
    }
    return result;
}

std::uint64_t ZubByteStreamMap::common_suffix_length(std::uint64_t end, ZubByteStreamMap& other,
                                                     std::uint64_t other_end)
{
    const std::uint64_t limit = std::min(end, other_end);
    std::uint64_t result = 0;
    while (result < limit)
    {
        const std::uint64_t a = end - result;
        const std::uint64_t b = other_end - result;
        const std::uint64_t a_block = (a - 1) - (a - 1) % m_block_size;
        const std::uint64_t b_block = (b - 1) - (b - 1) % other.m_block_size;
        SRange mine;
        SRange theirs;
        get_range(a_block, WHOLE_BLOCK, mine);
        other.get_range(b_block, WHOLE_BLOCK, theirs);
        // An end past the data of either stream compares nothing.
        if (mine.length < a - a_block || theirs.length < b - b_block)
            break;
        const std::uint64_t n = std::min({a - a_block, b - b_block, limit - result});
        const std::uint64_t equal =
            equal_suffix(mine.data + (a - a_block), theirs.data + (b - b_block), n);
        result += equal;
        if (equal < n)
            break;
    }
    return result;
}

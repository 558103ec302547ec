/*
 * Turns an OLE2 compound file into entries that can be looked up by path and streams that can be
 * read and sought. After open has checked the header and sized the sectors, lookups read 128-byte
 * entries through one shared cursor on the directory chain. A stream found this way gets its own
 * cursor, over 512-byte sectors or, below the cutoff, over 64-byte mini sectors that themselves
 * lie in a chain of regular sectors. Both kinds find the next sector through the FAT, whose own
 * sectors are located through a list begun in the header. Small reads go through the block cache
 * in m_map, larger ones straight to the input.
 */
#include "extractor/ZubOLECompoundDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Zub::OLE
{

namespace
{
constexpr std::uint8_t k_signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint8_t k_old_signature[8] = {0x0E, 0x11, 0xFC, 0x0D, 0xD0, 0xCF, 0x11, 0xE0};
// The only sector sizes read: a larger sector would not fit in one cache block.
constexpr std::uint16_t k_sector_shift = 9;
constexpr std::uint16_t k_mini_sector_shift = 6;
constexpr std::uint32_t k_header_fat_entries = 109;
// Cursors keep their position in 32 bits, so this is the last one they can hold. Sums are formed
// in 64 bits and compared with it before they are narrowed.
constexpr std::uint64_t k_max_position = 0xFFFFFFFF;
// Reads of at least this many bytes bypass the block cache: one system call per run of
// consecutive sectors instead of one per cached block, and no copy through the cache.
constexpr std::uint64_t k_direct_minimum = 1024;

// `code` with the pending description cleared, as every failure of this reader.
ZubError fail(int code)
{
    ZubError::clear_thread_description();
    return code;
}

std::uint32_t load_u32(const std::uint8_t* at)
{
    // The top byte is widened to unsigned before its shift, because as an int a value of 0x80 or
    // more would run into the sign bit. Bytes 12 34 56 78 (hex) give 0x78563412.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The UTF-16LE code units of `text` (65563).
std::vector<std::uint16_t> units_of(const ZubDescStr& text)
{
    // The division drops an odd trailing byte, so 7 bytes give 3 units and the loop never reads
    // past the text.
    std::vector<std::uint16_t> units(text.get_byte_length() / 2);
    const auto* bytes = static_cast<const std::uint8_t*>(text.get_data());
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return units;
}

// `path` as UTF-16LE (65563) in `utf16`; false when it cannot be converted.
bool to_utf16_path(const ZubDescStr& path, ZubDescStr& utf16)
{
    try
    {
        utf16 = path.get_encoding() == ZubEnc::utf16_le ? path : path.converted(ZubEnc::utf16_le, true);
        return true;
    }
    catch (const ZubError&)
    {
        // The description of the exception is still pending here. Both callers answer false with
        // fail(1023), which clears it.
        return false;
    }
}

bool is_separator(std::uint16_t unit)
{
    return unit == '/' || unit == '\\';
}
} // namespace

// One run of the list that tells where the FAT sectors are. The first run comes from the header
// and holds 109 numbers, and each later one comes from a DIFAT sector and holds 127.
struct CompoundDocument::SDIFPortion
{
    // The FAT sector numbers of this run (copied: a DIFAT chain holds no cache block).
    std::vector<std::uint32_t> entries;
    // The next DIFAT sector, END_OF_CHAIN when none.
    std::uint32_t next = END_OF_CHAIN;
};

// ---- Entries ---------------------------------------------------------------------------

bool CompoundDocument::SEntry::has_valid_name() const
{
    const std::uint16_t length = name_length();
    // The upper limit keeps readers of the name inside the 64 bytes in front of the length field
    // at 0x40. A length of 2 is accepted and means an empty name, just the terminator.
    return length >= 2 && length <= 64 && length % 2 == 0;
}

ZubDescStr CompoundDocument::SEntry::name() const
{
    if (!has_valid_name())
        return ZubDescStr(ZubEnc::utf16_le);
    // The stored length counts the two-byte terminator, so a length of 10 yields 8 bytes, or four
    // units.
    return ZubDescStr(bytes.data(), name_length() - 2u, ZubEnc::utf16_le);
}

// ---- Document ----------------------------------------------------------------------------

CompoundDocument::CompoundDocument() = default;

CompoundDocument::~CompoundDocument()
{
    // The directory cursor holds ranges obtained from m_map, so it is let go before the map is
    // cleared. The destructor is defined in this file because destroying m_portions needs the
    // complete SDIFPortion.
    m_directory.set(nullptr);
    m_portions.clear();
    m_map.clear();
}

std::uint32_t CompoundDocument::header_u32(std::size_t at) const
{
    return load_u32(m_header.data() + at);
}

std::uint16_t CompoundDocument::header_u16(std::size_t at) const
{
    return static_cast<std::uint16_t>(m_header[at] | m_header[at + 1] << 8);
}

ZubError CompoundDocument::open(ZubByteStream& input)
{
    // What belongs to a previous input is dropped first, and m_open stays false until the last
    // step. After a failed open, lookups therefore answer 1007 and do not mix old and new state.
    m_open = false;
    m_directory.set(nullptr);
    m_portions.clear();
    m_directory_capacity = 0;
    if (!input.read(0, m_header.data(), HEADER_SIZE))
        return fail(1039);
    m_map.open(&input, CACHE_SIZE, CACHE_BLOCK_SIZE, 0);
    const ZubError error = check_header();
    if (error.is_failure())
        return error;

    // The shifts come from the file and are usable only because check_header has accepted just 9
    // and 6, which give 512 and 64. A larger shift count would be undefined behaviour.
    m_sector_size = 1u << header_u16(0x1E);
    m_mini_sector_size = 1u << header_u16(0x20);
    m_mini_cutoff = header_u32(0x38);
    std::uint64_t length = 0;
    if (!input.get_length(length))
        return fail(1039);
    // The header takes up the first sector's worth of bytes, and a partial sector at the end is
    // not counted: 1600 bytes make 3 whole units, hence 2 sectors. The test for 0 keeps the
    // unsigned subtraction from wrapping.
    m_sector_count = length / m_sector_size == 0 ? 0 : length / m_sector_size - 1;
    // The directory has no length of its own here, so NO_ENTRY leaves the cursor bounded by its
    // chain alone. Creating it reads nothing; the chain is first followed when an entry is asked
    // for.
    m_directory.set(new FATFilePointer(*this, header_u32(0x30), NO_ENTRY));
    m_open = true;
    return 0;
}

ZubError CompoundDocument::check_header() const
{
    if (std::memcmp(m_header.data(), k_signature, 8) != 0 &&
        std::memcmp(m_header.data(), k_old_signature, 8) != 0)
        return fail(1090);
    if (header_u16(0x1C) != 0xFFFE || header_u16(0x22) != 0 || header_u32(0x24) != 0 ||
        header_u32(0x28) != 0)
        return fail(1090);
    if (header_u16(0x1E) != k_sector_shift || header_u16(0x20) != k_mini_sector_shift)
        return fail(1090);
    return 0;
}

bool CompoundDocument::read_sector(std::uint32_t sector, ZubByteStreamMap::SRange& range)
{
    // The range is emptied before any test, so a caller that keeps it between calls never sees the
    // previous sector after a failure.
    range = ZubByteStreamMap::SRange();
    if (sector >= m_sector_count)
        return false;
    // Sector 0 follows the 512-byte header, so sector 3 starts at 2048. The product is formed in
    // 64 bits because a 32-bit one would wrap for high sector numbers.
    const std::uint64_t position = (std::uint64_t(sector) + 1) * m_sector_size;
    try
    {
        m_map.get_range(position, m_sector_size, range);
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        range = ZubByteStreamMap::SRange();
        return false;
    }
    return range.length != 0;
}

// Runs are loaded on demand and kept in m_portions, so a later lookup reads only what it needs
// beyond them. The index k is reduced by the size of each run passed: for k = 300, 300 - 109 = 191
// and 191 - 127 = 64, which is entry 64 of the third run.
bool CompoundDocument::get_fat_sector_location(std::uint64_t k, std::uint32_t& sector)
{
    if (m_portions.empty())
    {
        SDIFPortion header;
        header.entries.resize(k_header_fat_entries);
        for (std::uint32_t i = 0; i < k_header_fat_entries; ++i)
            header.entries[i] = header_u32(0x4C + 4 * i);
        header.next = header_u32(0x44);
        m_portions.push_back(std::move(header));
    }
    for (std::size_t i = 0;; ++i)
    {
        if (i == m_portions.size())
        {
            // Load the next DIFAT sector; a loop or a number outside the file ends the
            // lookup (at most one portion per sector of the file).
            const std::uint32_t next = m_portions.back().next;
            // A failed load adds nothing to m_portions, so the next lookup that gets this far
            // tries the same sector again.
            if (next >= m_sector_count || m_portions.size() > m_sector_count)
                return false;
            ZubByteStreamMap::SRange range;
            if (!read_sector(next, range) || range.length < m_sector_size)
                return false;
            SDIFPortion portion;
            // The last four bytes of the sector are the link to the next one, which leaves 512 / 4
            // - 1 = 127 FAT sector numbers.
            const std::uint32_t count = m_sector_size / 4 - 1;
            portion.entries.resize(count);
            for (std::uint32_t e = 0; e < count; ++e)
                portion.entries[e] = load_u32(range.data + 4 * e);
            portion.next = load_u32(range.data + 4 * count);
            m_portions.push_back(std::move(portion));
        }
        // The reference is taken after the push_back above, which may move the runs in memory, and
        // it is not kept for the next round.
        const std::vector<std::uint32_t>& entries = m_portions[i].entries;
        if (k < entries.size())
        {
            sector = entries[k];
            return true;
        }
        k -= entries.size();
    }
}

// With 128 entries to a FAT sector, sector 300 is described by FAT sector 2, whose window starts
// at 256, in entry 44. Following a chain that stays within one window needs no further mapping.
std::uint32_t CompoundDocument::next_sector(std::uint32_t sector, ZubByteStreamMap::SRange& window,
                                            std::uint64_t& window_first)
{
    if (sector >= m_sector_count)
        return END_OF_CHAIN;
    const std::uint32_t per_sector = m_sector_size / 4;
    if (window_first == NO_ENTRY || sector < window_first || sector - window_first >= per_sector)
    {
        window = ZubByteStreamMap::SRange();
        // The window is marked empty before loading and given its first entry only on success. A
        // failed load can thus not be taken for a valid window, and the next call tries again.
        window_first = NO_ENTRY;
        std::uint32_t fat_sector = 0;
        if (!get_fat_sector_location(sector / per_sector, fat_sector) ||
            !read_sector(fat_sector, window) || window.length < m_sector_size)
        {
            window = ZubByteStreamMap::SRange();
            return END_OF_CHAIN;
        }
        window_first = sector - sector % per_sector;
    }
    // The value is returned as the file has it and may be a special number or lie outside the
    // file. Callers compare it with the sector count before they use it as a sector.
    return load_u32(window.data + 4 * (sector - window_first));
}

std::uint64_t CompoundDocument::read_input(std::uint64_t position, std::uint8_t* out,
                                          std::uint64_t count)
{
    ZubByteStream* input = m_map.get_stream();
    std::uint64_t done = 0;
    while (input != nullptr && done < count)
    {
        std::uint64_t got = 0;
        // One call may deliver less than was asked for, so the loop goes on until the count is
        // met. A failure or an empty read ends it, and the bytes gathered before that still count.
        if (!input->read_some(position + done, out + done, count - done, got) || got == 0)
        {
            if (!input->is_ok())
                ZubError::clear_thread_description();
            break;
        }
        done += got;
    }
    return done;
}

std::uint32_t CompoundDocument::get_first_minifat_sector() const
{
    return header_u32(0x3C);
}

std::uint32_t CompoundDocument::get_mini_stream_start()
{
    SEntry root;
    // Entry 0 is the root. Reading it moves the shared directory cursor, which does no harm
    // because read_entry seeks to an absolute position every time.
    if (read_entry(0, root).is_failure())
    {
        ZubError::clear_thread_description();
        return END_OF_CHAIN;
    }
    return root.start_sector();
}

ZubError CompoundDocument::read_entry(std::uint32_t id, SEntry& entry)
{
    if (!m_open)
        return fail(1007);
    // Entry 9 starts at byte 1152, which is 128 bytes into the third sector of the chain. As 512
    // is a multiple of 128, an entry never straddles two sectors and one block is enough. An id
    // whose position does not fit in 32 bits fails in seek with 1005.
    const ZubError seek = m_directory->seek(std::int64_t(id) * ENTRY_SIZE, 0);
    if (seek.is_failure())
        return seek;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    const ZubError error = m_directory->get_block(data, length);
    if (error.is_failure())
        return error;
    // The end of the chain arrives as the warning 1 with an empty block, which is not a failure.
    // This test is what turns an id beyond the directory into 1039.
    if (length < ENTRY_SIZE)
        return fail(1039);
    // The entry is copied because the block is valid only until the cursor moves, and the next
    // lookup moves it.
    std::memcpy(entry.bytes.data(), data, ENTRY_SIZE);
    return 0;
}

std::uint64_t CompoundDocument::get_directory_capacity()
{
    // Zero stands for not computed yet, and open resets it to that. The walk counts at most as
    // many sectors as the file has, so a looping chain ends too; 3 sectors of 4 entries give 12.
    if (m_directory_capacity == 0)
    {
        ZubByteStreamMap::SRange window;
        std::uint64_t window_first = NO_ENTRY;
        std::uint64_t sectors = 0;
        for (std::uint32_t sector = header_u32(0x30);
             sector < m_sector_count && sectors < m_sector_count;
             sector = next_sector(sector, window, window_first))
            ++sectors;
        m_directory_capacity = sectors * (m_sector_size / ENTRY_SIZE);
    }
    return m_directory_capacity;
}

ZubError CompoundDocument::find_entry(const ZubDescStr& utf16_path, std::uint32_t& id,
                                      std::uint32_t start, SEntry& entry)
{
    if (!m_open)
        return fail(1007);
    const std::vector<std::uint16_t> path = units_of(utf16_path);
    const std::uint64_t capacity = get_directory_capacity();
    // The count runs across all path components and is not restarted for each one. In a sound
    // directory no entry is met twice on the way down, so passing the capacity proves a loop.
    std::uint64_t visited = 0;
    std::size_t position = 0;
    std::uint32_t storage = start;
    for (;;)
    {
        std::size_t end = position;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        // This also covers an empty path, which gives the start entry, and a trailing separator:
        // "A/" gives the storage A.
        if (end == position)
        {
            // An empty component designates the storage reached so far.
            const ZubError error = read_entry(storage, entry);
            if (!error.is_failure())
                id = storage;
            return error;
        }
        // Stored name lengths include the terminator, so two bytes are added for a fair
        // comparison: "Data" is wanted with length 10.
        const std::uint32_t wanted_length = static_cast<std::uint32_t>(end - position) * 2 + 2;

        SEntry current;
        ZubError error = read_entry(storage, current);
        if (error.is_failure())
            return error;
        std::uint32_t node = current.child();
        for (;;)
        {
            if (node == NO_ENTRY)
                return fail(1064);
            if (++visited > capacity)
                return fail(1090);
            error = read_entry(node, current);
            if (error.is_failure())
                return error;
            if (!current.has_valid_name())
                return fail(1090);
            const std::uint32_t length = current.name_length();
            // Siblings are ordered by length first and by code units only when the lengths are
            // equal, so "Z" (4 bytes) comes before "AA" (6). The search has to use the order the
            // tree was built in, or it would turn into the wrong branch.
            int order = length < wanted_length ? -1 : length > wanted_length ? 1 : 0;
            for (std::size_t i = 0; order == 0 && i < end - position; ++i)
            {
                const std::uint16_t unit = static_cast<std::uint16_t>(
                    current.bytes[2 * i] | current.bytes[2 * i + 1] << 8);
                order = unit < path[position + i] ? -1 : unit > path[position + i] ? 1 : 0;
            }
            if (order == 0)
                break;
            // The order is that of the current entry relative to the wanted name. Negative means
            // the current one sorts earlier, so the search goes on to its right.
            node = order < 0 ? current.right() : current.left();
        }
        if (end == path.size())
        {
            // The results are written only once the last component has matched. Its type is not
            // checked here; open_stream does that for itself.
            id = node;
            entry = current;
            return 0;
        }
        if (current.type() != EEntryStorage)
            return fail(1036);
        storage = node;
        position = end + 1;
    }
}

ZubError CompoundDocument::list_storage(const ZubDescStr& path, std::vector<SEntry>& entries)
{
    ZubDescStr utf16;
    if (!to_utf16_path(path, utf16))
        return fail(1023);
    std::uint32_t id = 0;
    SEntry storage;
    ZubError error = find_entry(utf16, id, 0, storage);
    if (error.is_failure())
        return error;

    // In-order walk with an explicit stack, bounded by the entries the directory holds.
    const std::uint64_t capacity = get_directory_capacity();
    // Entries are counted when they are pushed, which happens once for each in a proper tree, so a
    // link back to an earlier entry soon exceeds the capacity.
    std::uint64_t visited = 0;
    std::vector<std::uint32_t> pending;
    std::uint32_t node = storage.child();
    SEntry current;
    while (node != NO_ENTRY || !pending.empty())
    {
        while (node != NO_ENTRY)
        {
            if (++visited > capacity)
                return fail(1090);
            error = read_entry(node, current);
            if (error.is_failure())
                return error;
            pending.push_back(node);
            node = current.left();
        }
        // The stack cannot be empty here: either the loop above has just pushed an entry or the
        // outer condition found one waiting. For B with left child A and right child C, B and A
        // are pushed, then A, B and C come out.
        node = pending.back();
        pending.pop_back();
        // The entry is read again because current holds whichever one the descent read last, and
        // the stack keeps only numbers. Entries appended before a failure stay in the caller's
        // vector.
        error = read_entry(node, current);
        if (error.is_failure())
            return error;
        entries.push_back(current);
        node = current.right();
    }
    return 0;
}

ZubError CompoundDocument::open_stream(const ZubDescStr& path, std::unique_ptr<StreamIO>& stream)
{
    ZubDescStr utf16;
    if (!to_utf16_path(path, utf16))
        return fail(1023);
    std::uint32_t id = 0;
    SEntry entry;
    const ZubError error = find_entry(utf16, id, 0, entry);
    if (error.is_failure())
        return error;
    if (entry.type() != EEntryStream)
        return fail(1023);
    create_stream(entry.start_sector(), entry.size(), stream);
    return 0;
}

void CompoundDocument::create_stream(std::uint32_t first_sector, std::uint32_t size,
                                     std::unique_ptr<StreamIO>& stream)
{
    FilePointer* pointer = nullptr;
    // The size alone decides how first_sector is understood: as a mini sector number below the
    // cutoff, as a regular sector number from it on. With a cutoff of 4096, a stream of 4095 bytes
    // is read through the MiniFAT.
    if (size < m_mini_cutoff)
        pointer = new MiniFATFilePointer(*this, first_sector, size);
    else
        pointer = new FATFilePointer(*this, first_sector, size);
    stream = std::make_unique<StreamIO>(pointer, size);
}

// ---- File pointers ---------------------------------------------------------------------

ZubError CompoundDocument::FilePointer::seek(std::int64_t offset, int origin,
                                             std::uint64_t* new_position)
{
    std::int64_t base = 0;
    switch (origin)
    {
    case 0:
        break;
    case 1:
        base = m_position;
        break;
    case 2:
        base = m_length;
        break;
    default:
        return fail(1023);
    }
    // The base is never negative, so only a positive offset can overflow the sum.
    if ((offset > 0 && offset > std::numeric_limits<std::int64_t>::max() - base))
        return fail(1005);
    const std::int64_t target = base + offset;
    if (target < 0 || static_cast<std::uint64_t>(target) > k_max_position)
        return fail(1005);
    // Only the position changes, and it may lie past the length, where the next read reports the
    // end. The sector it falls in is looked up when bytes are asked for, so repeated seeks cost no
    // chain walking.
    m_position = static_cast<std::uint32_t>(target);
    if (new_position != nullptr)
        *new_position = m_position;
    return 0;
}

CompoundDocument::FATFilePointer::FATFilePointer(CompoundDocument& document,
                                                 std::uint32_t first_sector, std::uint32_t length)
    : FilePointer(document, length), m_first_sector(first_sector)
{
}

bool CompoundDocument::FATFilePointer::reach_position()
{
    const std::uint32_t sector_size = m_document->get_sector_size();
    const std::uint64_t sector_count = m_document->get_sector_count();
    // Chain links lead forward only, so a position before the current sector means starting again
    // from the first. NO_ENTRY marks a cursor that has not started yet.
    if (m_current == NO_ENTRY || m_position < m_current_start)
    {
        m_current = m_first_sector;
        m_current_start = 0;
        m_sector = ZubByteStreamMap::SRange();
    }
    // For position 1300 the walk passes the starts 0 and 512 and stops at 1024, after two links.
    // The mapped sector is dropped at each step, since an empty m_sector is how the other methods
    // know that the current sector is not mapped.
    while (m_current_start + sector_size <= m_position)
    {
        m_sector = ZubByteStreamMap::SRange();
        // The chain ends at a number outside the file, and after as many steps as the file
        // has sectors (a longer chain loops).
        if (m_current >= sector_count || m_current_start / sector_size >= sector_count)
        {
            m_current = END_OF_CHAIN;
            break;
        }
        m_current = m_document->next_sector(m_current, m_fat_window, m_fat_window_first);
        m_current_start += sector_size;
    }
    return m_current < sector_count && m_current_start + sector_size > m_position;
}

ZubError CompoundDocument::FATFilePointer::get_block(const std::uint8_t*& data,
                                                     std::uint32_t& length)
{
    data = nullptr;
    length = 0;
    if (m_length != NO_ENTRY && m_position >= m_length)
        return 1;
    if (!reach_position())
        return 1;
    if (m_sector.data == nullptr && !m_document->read_sector(m_current, m_sector))
        return fail(1007);
    const std::uint64_t offset = m_position - m_current_start;
    if (offset >= m_sector.length)
        return fail(1007);
    std::uint64_t available = m_sector.length - offset;
    // With length 1000 and position 600, the sector has 424 bytes left but the stream only 400, so
    // 400 are handed out.
    if (m_length != NO_ENTRY)
        available = std::min<std::uint64_t>(available, m_length - m_position);
    data = m_sector.data + offset;
    length = static_cast<std::uint32_t>(available);
    return length == 0 ? 1 : 0;
}

std::uint64_t CompoundDocument::FATFilePointer::read_direct(std::uint8_t* out, std::uint64_t count)
{
    if (m_length != NO_ENTRY && m_position >= m_length)
        return 0;
    // A mapped sector is left to get_block, which already has its bytes at hand. Once the position
    // moves past it, reach_position drops the mapping and direct reading becomes possible.
    if (!reach_position() || m_sector.data != nullptr)
        return 0;
    const std::uint32_t sector_size = m_document->get_sector_size();
    const std::uint64_t sector_count = m_document->get_sector_count();
    // Never past the length, nor past the largest position (get_block reports that).
    std::uint64_t limit = std::min<std::uint64_t>(count, k_max_position - m_position);
    if (m_length != NO_ENTRY)
        limit = std::min<std::uint64_t>(limit, m_length - m_position);
    // Extend the run while the chain goes on to the next sector, under the same end rules
    // as reach_position (consecutive numbers cannot loop, but the step count still holds).
    std::uint32_t last = m_current;
    std::uint64_t last_start = m_current_start;
    // From byte 100 of sector 7 with a limit of 2000 and the chain 7, 8, 9, 20, the run grows from
    // 412 to 924 to 1436 bytes and stops there, because 20 does not follow 9.
    while (last_start + sector_size - m_position < limit)
    {
        if (last_start / sector_size >= sector_count)
            break;
        const std::uint32_t next = m_document->next_sector(last, m_fat_window, m_fat_window_first);
        if (next != last + 1 || next >= sector_count)
            break;
        last = next;
        last_start += sector_size;
    }
    const std::uint64_t wanted = std::min<std::uint64_t>(limit, last_start + sector_size - m_position);
    const std::uint64_t file_position =
        (std::uint64_t(m_current) + 1) * sector_size + (m_position - m_current_start);
    const std::uint64_t got = m_document->read_input(file_position, out, wanted);
    // Nothing has been changed in the position yet, so the caller can fall back to get_block,
    // which reports the proper code.
    if (got == 0)
        return 0;
    m_position += static_cast<std::uint32_t>(got);
    // The current sector becomes the one holding the new position, or the run's last sector
    // when the position is at its end.
    const std::uint64_t steps =
        std::min<std::uint64_t>((m_position - m_current_start) / sector_size,
                                (last_start - m_current_start) / sector_size);
    // After the 1436 bytes of the example above, the position is 1536 and would be 3 sectors on,
    // but the run has only 2 steps. Sector 9 stays current, and the next call follows its link to
    // 20.
    m_current += static_cast<std::uint32_t>(steps);
    m_current_start += steps * sector_size;
    return got;
}

// Two separate cursors are used so that following the MiniFAT does not unmap the data bytes.
// m_window points into the sector mapped by m_minifat and m_sector_data into the one mapped by
// m_container, each valid only until its own cursor moves to another sector.
CompoundDocument::MiniFATFilePointer::MiniFATFilePointer(CompoundDocument& document,
                                                         std::uint32_t first_mini_sector,
                                                         std::uint32_t length)
    : FilePointer(document, length),
      m_container(document, document.get_mini_stream_start(), NO_ENTRY),
      m_minifat(document, document.get_first_minifat_sector(), NO_ENTRY), m_first(first_mini_sector)
{
}

std::uint32_t CompoundDocument::MiniFATFilePointer::next_mini_sector(std::uint32_t mini_sector)
{
    if (m_window_first == NO_ENTRY || mini_sector < m_window_first ||
        mini_sector - m_window_first >= m_window_count)
    {
        // The old window is forgotten before m_minifat moves, since the move may unmap the bytes
        // it points to.
        m_window = nullptr;
        m_window_count = 0;
        m_window_first = NO_ENTRY;
        const std::uint32_t per_sector = m_document->get_sector_size() / 4;
        // The start is rounded down to a whole sector of entries. For mini sector 200 that is 128,
        // read at byte 512 of the MiniFAT, and its link is entry 72 of the window.
        const std::uint64_t first = mini_sector - mini_sector % per_sector;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (m_minifat.seek(static_cast<std::int64_t>(first * 4), 0).is_failure() ||
            m_minifat.get_block(data, length).is_failure() || length < 4)
        {
            ZubError::clear_thread_description();
            return END_OF_CHAIN;
        }
        m_window = data;
        m_window_count = length / 4;
        m_window_first = first;
        if (mini_sector - first >= m_window_count)
            return END_OF_CHAIN;
    }
    return load_u32(m_window + 4 * (mini_sector - m_window_first));
}

ZubError CompoundDocument::MiniFATFilePointer::get_block(const std::uint8_t*& data,
                                                         std::uint32_t& length)
{
    data = nullptr;
    length = 0;
    if (m_position >= m_length)
        return 1;
    const std::uint32_t mini_size = m_document->get_mini_sector_size();
    // No chain has more mini sectors than the file's sectors can hold.
    const std::uint64_t max_steps =
        m_document->get_sector_count() * (m_document->get_sector_size() / mini_size);
    // The walk follows the same scheme as FATFilePointer::reach_position in steps of 64 bytes,
    // with its own limit of 8 mini sectors for each sector of the file.
    if (m_current == NO_ENTRY || m_position < m_current_start)
    {
        m_current = m_first;
        m_current_start = 0;
        m_sector_data = nullptr;
    }
    while (m_current_start + mini_size <= m_position)
    {
        m_sector_data = nullptr;
        if (m_current >= END_OF_CHAIN || m_current_start / mini_size >= max_steps)
        {
            m_current = END_OF_CHAIN;
            break;
        }
        m_current = next_mini_sector(m_current);
        m_current_start += mini_size;
    }
    if (m_current >= END_OF_CHAIN || m_current_start + mini_size <= m_position)
        return 1;
    if (m_sector_data == nullptr)
    {
        // Mini sector 10 lies at byte 640 of the container, 128 bytes into its second sector. As
        // 512 is a multiple of 64, a mini sector is never split between two blocks.
        const std::uint64_t offset = std::uint64_t(m_current) * mini_size;
        if (offset > k_max_position)
            return fail(1005);
        const std::uint8_t* block = nullptr;
        std::uint32_t block_length = 0;
        // A container that ends too early gives an empty block with the warning 1, which the
        // length test turns into 1007. The end of the stream's own chain, by contrast, is reported
        // above as 1.
        if (m_container.seek(static_cast<std::int64_t>(offset), 0).is_failure() ||
            m_container.get_block(block, block_length).is_failure() || block_length < mini_size)
            return fail(1007);
        m_sector_data = block;
        m_sector_length = mini_size;
    }
    const std::uint64_t offset = m_position - m_current_start;
    const std::uint64_t available =
        std::min<std::uint64_t>(m_sector_length - offset, m_length - m_position);
    data = m_sector_data + offset;
    length = static_cast<std::uint32_t>(available);
    return length == 0 ? 1 : 0;
}

// ---- StreamIO --------------------------------------------------------------------------

CompoundDocument::StreamIO::StreamIO(FilePointer* pointer, std::uint32_t size)
    : m_pointer(pointer), m_size(size)
{
}

ZubError CompoundDocument::StreamIO::set_breaker(Breaker* breaker)
{
    m_breaker = breaker;
    return 0;
}

ZubError CompoundDocument::StreamIO::Seek(std::int64_t offset, CFileSeekMode mode,
                                          std::uint64_t* new_position)
{
    if (m_pointer.pointer() == nullptr)
        return fail(1007);
    // The numeric value of mode serves as the origin, so 0, 1 and 2 count from the start, the
    // position and the length, and another value gives 1023.
    return m_pointer->seek(offset, mode, new_position);
}

ZubError CompoundDocument::StreamIO::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    if (read != nullptr)
        *read = 0;
    if (m_pointer.pointer() == nullptr)
        return fail(1007);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint64_t remaining = std::min<std::uint64_t>(count, k_max_position);
    std::uint64_t done = 0;
    while (remaining > 0)
    {
        // The choice is made anew in each round. A large request may begin with the rest of a
        // mapped sector, go on with direct runs and finish its last bytes from the cache. Where
        // read_direct gives 0, the block path below serves the same position.
        if (remaining >= k_direct_minimum)
        {
            const std::uint64_t n = m_pointer->read_direct(out + done, remaining);
            remaining -= n;
            done += n;
            if (n != 0)
                continue;
        }
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        ZubError error = m_pointer->get_block(data, length);
        if (!error.is_failure() && length != 0)
        {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, remaining));
            std::memcpy(out + done, data, n);
            remaining -= n;
            done += n;
            // Unlike read_direct, get_block does not move the position, so it is advanced here by
            // what was copied.
            error = m_pointer->seek(n, 1);
        }
        if (error.is_failure())
        {
            // Bytes copied before the failure remain in the buffer, and their number is reported
            // along with the error.
            if (read != nullptr)
                *read = done;
            return error;
        }
        if (length == 0)
            break;
    }
    if (read != nullptr)
        *read = done;
    // A short read still counts as success; the end is signalled only when no byte was delivered,
    // which includes a request for 0 bytes.
    return done == 0 ? 1 : 0;
}

ZubError CompoundDocument::StreamIO::Write(const void*, std::uint64_t, std::uint64_t* written)
{
    if (written != nullptr)
        *written = 0;
    return fail(1091);
}

ZubError CompoundDocument::StreamIO::Close()
{
    // Later calls to Read and Seek find no pointer and answer 1007, while Length still returns the
    // size kept in the descriptor.
    m_pointer.set(nullptr);
    return 0;
}

} // namespace Zub::OLE

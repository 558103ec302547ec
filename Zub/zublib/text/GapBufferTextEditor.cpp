// Zub::GapBufferTextEditor: splice on the gap buffer, reading across the gap, gap movement
// and growth.
#include "Zub/zublib/text/GapBufferTextEditor.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/TextEditorSplicedEvent.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zub
{

namespace
{
constexpr std::uint8_t INITIAL_BLOCK_SHIFT = 11; // 2048-byte blocks
constexpr std::uint64_t MAX_TEXT_BYTES = 0xFFFFFFFFu;

[[noreturn]] void throw_bare(int code)
{
    ZubError::clear_thread_description();
    throw ZubError(code);
}

// Number of significant bits of n (0 for 0).
std::uint8_t bit_length(std::uint64_t n)
{
    std::uint8_t bits = 0;
    for (; n != 0; n >>= 1)
        ++bits;
    return bits;
}
} // namespace

GapBufferTextEditor::GapBufferTextEditor(EEncoding encoding)
    : m_storage(INITIAL_BLOCK_SHIFT, 0, 0), m_encoding(encoding),
      m_unit(static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding)))
{
}

GapBufferTextEditor::~GapBufferTextEditor()
{
    kill_watchable();
}

std::uint64_t GapBufferTextEditor::splice(const Range& range, const ZubDescStr& text)
{
    // Checked before anything is converted or changed; the end is computed without overflow.
    const std::uint64_t length = get_length();
    if (range.start > length || range.length > length - range.start)
        throw_bare(1005);

    ZubDescStr converted;
    const ZubDescStr* source = &text;
    if (text.get_encoding() != m_encoding)
    {
        converted = text.converted(m_encoding, true);
        converted.set_encoding(m_encoding); // an empty text may come back untagged
        source = &converted;
    }

    // Whole units only: a trailing partial unit would break the unit invariant.
    const std::uint64_t units = source->get_length();
    const std::uint64_t insert_bytes = units * m_unit;
    const std::uint64_t start_bytes = range.start * m_unit;
    const std::uint64_t remove_bytes = range.length * m_unit;
    const std::uint64_t current_bytes = text_bytes();
    if (current_bytes - remove_bytes + insert_bytes > MAX_TEXT_BYTES)
        throw_bare(1005);

    if (current_bytes == 0 && insert_bytes / 100 > m_storage.block_size())
    {
        // A large first text: blocks sized so that it fills about 100 of them.
        m_storage = CombStorage<std::uint8_t>(bit_length(insert_bytes / 100), 0, 0);
        m_gap_start = 0;
        m_gap_length = 0;
    }
    // Room first, so that a failure leaves the text as it was.
    if (insert_bytes > m_gap_length + remove_bytes)
        grow_gap(static_cast<std::uint32_t>(insert_bytes - remove_bytes));

    move_gap(static_cast<std::uint32_t>(start_bytes));
    m_gap_length += static_cast<std::uint32_t>(remove_bytes);
    write_physical(m_gap_start, source->get_data(), static_cast<std::uint32_t>(insert_bytes));
    m_gap_start += static_cast<std::uint32_t>(insert_bytes);
    m_gap_length -= static_cast<std::uint32_t>(insert_bytes);

    notify_watchers(TextEditorSplicedEvent(range, units));
    return units;
}

void GapBufferTextEditor::get_data_at_position(std::uint64_t position, void* buffer,
                                               std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    const std::uint64_t length = get_length();
    if (position > length)
        throw_bare(1005);
    const std::uint32_t units =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - position));
    read_bytes(static_cast<std::uint32_t>(position * m_unit), static_cast<std::uint8_t*>(buffer),
               units * m_unit);
    read = units;
}

std::uint8_t* GapBufferTextEditor::byte_at(std::uint32_t i) const
{
    // The comb's blocks are plain byte arrays; the editor owns them, so writing is allowed.
    return const_cast<std::uint8_t*>(&m_storage[i]);
}

std::uint32_t GapBufferTextEditor::run_at(std::uint32_t i) const
{
    return m_storage.block_size() - (i & (m_storage.block_size() - 1));
}

void GapBufferTextEditor::move_bytes(std::uint32_t dst, std::uint32_t src, std::uint32_t n)
{
    if (n == 0 || dst == src)
        return;
    const std::uint32_t block = m_storage.block_size();
    if (dst < src)
    {
        // Toward the front: lowest runs first.
        while (n != 0)
        {
            const std::uint32_t run = std::min({n, run_at(src), run_at(dst)});
            std::memmove(byte_at(dst), byte_at(src), run);
            dst += run;
            src += run;
            n -= run;
        }
    }
    else
    {
        // Toward the back: highest runs first.
        std::uint32_t src_end = src + n;
        std::uint32_t dst_end = dst + n;
        while (n != 0)
        {
            const std::uint32_t src_run = ((src_end - 1) & (block - 1)) + 1;
            const std::uint32_t dst_run = ((dst_end - 1) & (block - 1)) + 1;
            const std::uint32_t run = std::min({n, src_run, dst_run});
            src_end -= run;
            dst_end -= run;
            std::memmove(byte_at(dst_end), byte_at(src_end), run);
            n -= run;
        }
    }
}

void GapBufferTextEditor::read_bytes(std::uint32_t pos, std::uint8_t* dst, std::uint32_t n) const
{
    while (n != 0)
    {
        const std::uint32_t physical = pos < m_gap_start ? pos : pos + m_gap_length;
        std::uint32_t run = std::min(n, run_at(physical));
        if (pos < m_gap_start)
            run = std::min(run, m_gap_start - pos);
        std::memcpy(dst, byte_at(physical), run);
        pos += run;
        dst += run;
        n -= run;
    }
}

void GapBufferTextEditor::write_physical(std::uint32_t pos, const std::uint8_t* src,
                                         std::uint32_t n)
{
    while (n != 0)
    {
        const std::uint32_t run = std::min(n, run_at(pos));
        std::memcpy(byte_at(pos), src, run);
        pos += run;
        src += run;
        n -= run;
    }
}

void GapBufferTextEditor::grow_gap(std::uint32_t min_length)
{
    if (m_gap_length >= min_length)
        return;
    const std::uint32_t count = m_storage.nb_elem();
    const std::uint64_t used = text_bytes();
    const std::uint64_t block = m_storage.block_size();
    // The capacity stays a multiple of the block size below 2^32.
    const std::uint64_t limit = (std::uint64_t(1) << 32) - block;
    const std::uint64_t needed = used + min_length;
    if (needed > limit)
        throw_bare(1005);
    // An eighth of the text more each time keeps repeated growth amortised O(1) per byte.
    const std::uint64_t target = std::min(limit, needed + used / 8);
    if (!m_storage.extends_to(static_cast<std::uint32_t>(target)))
        throw ZubError(1024, "in GapBufferTextEditor::splice");
    const std::uint32_t capacity = m_storage.capacity();
    const std::uint32_t spare = capacity - count;
    const std::uint32_t tail_start = m_gap_start + m_gap_length;
    m_storage.set_nb_elem(capacity);
    move_bytes(tail_start + spare, tail_start, count - tail_start);
    m_gap_length += spare;
}

void GapBufferTextEditor::move_gap(std::uint32_t pos)
{
    if (pos < m_gap_start)
        move_bytes(pos + m_gap_length, pos, m_gap_start - pos);
    else if (pos > m_gap_start)
        move_bytes(m_gap_start, m_gap_start + m_gap_length, pos - m_gap_start);
    m_gap_start = pos;
}

} // namespace Zub

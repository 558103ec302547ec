// ZubTextEnumerator::Iterator: a bidirectional code-point iterator over a text
// enumerator. It stands on one buffer of an IterationContext and steps across block
// edges through that context. It is the iterator type the regular-expression engine
// runs on: default-constructible, cheap to copy, value_type wchar_t (32-bit here).
//
// Units: positions are code units of the context's enumerator; the byte offset inside
// the buffer is position - buffer start times the unit size.
//
// Increment and dereference of UTF-8, UTF-32 and single-byte texts are decoded inline
// (no virtual call per code point); other encodings go through the table's iterator.
// A malformed character (a UTF-8 lead byte followed by a byte that is not a continuation
// byte, a high surrogate followed by a unit that is not a low surrogate) is one code unit
// and reads as ZUB_INVALID_CP, so what follows it is always seen, also when its next
// byte starts the next block (as it reads in one string). Another character cut by the
// buffer's end decodes against the zeros that follow every buffer and keeps its width.
// Decrement validates as the encoding iterator's `dec` does: stepping back over
// an invalid UTF-8 or UTF-16 sequence throws ZubError 1023, and stepping back from
// position 0 throws 1005; stepping forward from the end position throws 1005.
//
// Ownership: the iterator raises its buffer's count while it stands on it; the context
// must outlive every iterator placed through it. Threads: the context's thread only.
#pragma once

#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

class ZubTextEnumerator::Iterator
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = wchar_t; // code points are decoded, so they come by value

    // Unplaced: equal only to other unplaced iterators; place it with
    // IterationContext::get_buffer.
    Iterator() = default;

    // The code point at the iterator, unvalidated (the table's `at`). At the end of the
    // text: 0.
    wchar_t operator*() const
    {
        const std::uint32_t offset = m_cursor.position();
        if (offset >= m_length) [[unlikely]]
            return static_cast<wchar_t>(code_point_at_buffer_end());
        const std::uint8_t* p = m_cursor.buffer() + offset;
        switch (m_kind)
        {
        case EKind::utf8:
            if (p[0] < 0xC0)
                return static_cast<wchar_t>(p[0]);
            if (zub_utf8_is_malformed(p, m_length - offset))
                return static_cast<wchar_t>(ZUB_INVALID_CP);
            if (utf8_length(p[0]) > m_length - offset) [[unlikely]]
                return static_cast<wchar_t>(code_point_cut_by_buffer_end(p, m_length - offset));
            return static_cast<wchar_t>(decode_utf8(p));
        case EKind::utf16_le:
            return static_cast<wchar_t>(decode_utf16(p[1] << 8 | p[0], p, m_length - offset, false));
        case EKind::utf16_be:
            return static_cast<wchar_t>(decode_utf16(p[0] << 8 | p[1], p, m_length - offset, true));
        case EKind::utf32_le:
            return static_cast<wchar_t>(std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                        std::uint32_t{p[1]} << 8 | p[0]);
        case EKind::utf32_be:
            return static_cast<wchar_t>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                        std::uint32_t{p[2]} << 8 | p[3]);
        case EKind::single_byte:
            return static_cast<wchar_t>(p[0]);
        default:
            return static_cast<wchar_t>(*m_cursor);
        }
    }

    // One code point forward; at the buffer's end moves to the buffer of the next position.
    Iterator& operator++()
    {
        std::uint32_t offset = m_cursor.position();
        if (offset >= m_length) [[unlikely]]
        {
            step_from_buffer_end();
            offset = m_cursor.position();
        }
        const std::uint8_t* p = m_cursor.buffer() + offset;
        std::uint32_t width;
        switch (m_kind)
        {
        case EKind::utf8:
            width = p[0] < 0xC0 ? 1
                    : zub_utf8_is_malformed(p, m_length - offset) ? 1
                                                                   : utf8_length(p[0]);
            break;
        case EKind::utf16_le:
            width = utf16_width(p[1] << 8 | p[0], p, m_length - offset, false);
            break;
        case EKind::utf16_be:
            width = utf16_width(p[0] << 8 | p[1], p, m_length - offset, true);
            break;
        case EKind::utf32_le:
        case EKind::utf32_be:
            width = 4;
            break;
        case EKind::single_byte:
            width = 1;
            break;
        default:
            width = m_cursor.table()->iterator->inc(p);
            break;
        }
        offset += width;
        m_cursor.set_position(offset);
        if (offset >= m_length) [[unlikely]]
            step_to_next_buffer();
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator old = *this;
        ++*this;
        return old;
    }

    // One code point back; at the buffer's start first moves to the previous block.
    Iterator& operator--()
    {
        std::uint32_t offset = m_cursor.position();
        if (offset == 0) [[unlikely]]
        {
            step_to_previous_buffer();
            offset = m_cursor.position();
        }
        const std::uint8_t* p = m_cursor.buffer();
        switch (m_kind)
        {
        case EKind::utf8:
            if (p[offset - 1] < 0x80)
            {
                m_cursor.set_position(offset - 1);
                return *this;
            }
            break;
        case EKind::utf16_le:
            if (offset >= 2 && (p[offset - 1] & 0xF8) != 0xD8)
            {
                m_cursor.set_position(offset - 2);
                return *this;
            }
            break;
        case EKind::utf16_be:
            if (offset >= 2 && (p[offset - 2] & 0xF8) != 0xD8)
            {
                m_cursor.set_position(offset - 2);
                return *this;
            }
            break;
        case EKind::utf32_le:
        case EKind::utf32_be:
            if (offset >= 4)
            {
                m_cursor.set_position(offset - 4);
                return *this;
            }
            break;
        case EKind::single_byte:
            m_cursor.set_position(offset - 1);
            return *this;
        default:
            break;
        }
        // Multi-unit characters, invalid sequences and other encodings: the validating step.
        --m_cursor;
        return *this;
    }
    Iterator operator--(int)
    {
        Iterator old = *this;
        --*this;
        return old;
    }

    // Same position of the same context (two unplaced iterators are equal).
    bool operator==(const Iterator& other) const
    {
        if (m_buffer == other.m_buffer)
            return m_cursor.position() == other.m_cursor.position();
        if (!m_buffer || !other.m_buffer)
            return false;
        return get_position() == other.get_position() &&
               m_buffer->context == other.m_buffer->context;
    }

    // Steps until the code point at the iterator is one of `code_points` (`count` of them)
    // and answers true, or answers false at the end position (forward) or at position 0
    // (backward). Forward tests before stepping, backward steps before testing.
    bool find_any_of(bool backward, const std::uint32_t* code_points, std::size_t count);

    // Position in code units; ZUB_TEXT_NO_POSITION when unplaced.
    std::uint64_t get_position() const
    {
        return m_buffer ? m_buffer->start + (m_cursor.position() >> m_shift) : ZUB_TEXT_NO_POSITION;
    }
    // The context placed through (null when unplaced).
    IterationContext* get_context() const { return m_buffer ? m_buffer->context : nullptr; }
    // Table of the text under the iterator (null when unplaced).
    const ZubMbcsTable* get_table() const { return m_cursor.table(); }
    // The block the iterator stands on: its bytes [bytes, bytes + byte_length) and the
    // position (code units) of its first unit; false when unplaced. For searches that run
    // on the bytes of one block directly.
    bool get_block(const std::uint8_t*& bytes, std::uint32_t& byte_length,
                   std::uint64_t& start) const
    {
        if (!m_buffer)
            return false;
        bytes = m_cursor.buffer();
        byte_length = m_length;
        start = m_buffer->start;
        return true;
    }

private:
    friend class IterationContext;

    enum class EKind : std::uint8_t
    {
        other,
        utf8,
        utf16_le,
        utf16_be,
        utf32_le,
        utf32_be,
        single_byte
    };

    // Bytes a UTF-8 lead byte of 0xC0 or above claims.
    static std::uint32_t utf8_length(std::uint8_t lead)
    {
        return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    // A high surrogate followed by a unit that is not a low surrogate is one unit; one
    // cut by the buffer's end keeps its claimed width (the buffer is followed by zeros).
    static std::uint32_t utf16_width(std::uint32_t u0, const std::uint8_t* p,
                                     std::uint32_t available, bool big_endian)
    {
        if ((u0 & 0xFC00) != 0xD800)
            return 2;
        if (available < 4)
            return 4;
        const std::uint32_t u1 = big_endian ? (p[2] << 8 | p[3]) : (p[3] << 8 | p[2]);
        return (u1 & 0xFC00) == 0xDC00 ? 4 : 2;
    }
    static std::uint32_t decode_utf16(std::uint32_t u0, const std::uint8_t* p,
                                      std::uint32_t available, bool big_endian)
    {
        if ((u0 & 0xFC00) != 0xD800)
            return u0;
        const std::uint32_t u1 = big_endian ? (p[2] << 8 | p[3]) : (p[3] << 8 | p[2]);
        if (available >= 4 && (u1 & 0xFC00) != 0xDC00)
            return ZUB_INVALID_CP;
        return ((u0 - 0xD800) << 10) + 0x10000 + (u1 & 0x3FF);
    }
    static std::uint32_t decode_utf8(const std::uint8_t* p)
    {
        if (p[0] < 0xE0)
            return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        if (p[0] < 0xF0)
            return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    }

    // Points the iterator at `buffer`'s text with `table`, at byte `offset`.
    void attach(IterationContext::SBuffer* buffer, const ZubMbcsTable* table, std::uint32_t offset);
    // Lets go of the buffer; the iterator becomes unplaced.
    void detach();

    // Out of line: crossing block edges and the rare cases.
    void step_to_next_buffer();
    void step_from_buffer_end();
    void step_to_previous_buffer();
    std::uint32_t code_point_at_buffer_end() const;
    // The UTF-8 character at `p` whose claimed bytes pass the buffer's end (`available`
    // bytes left): ZUB_INVALID_CP when the next block goes on with a byte that is not a
    // continuation byte, else decoded against the zeros after the buffer.
    std::uint32_t code_point_cut_by_buffer_end(const std::uint8_t* p, std::uint32_t available) const;

    ZubSmartPtr<IterationContext::SBuffer> m_buffer;
    ZubMbcsTool::CPIterator m_cursor; // table, the buffer's bytes, byte offset
    std::uint32_t m_length = 0;       // the buffer's byte length
    EKind m_kind = EKind::other;
    std::uint8_t m_shift = 0; // log2 of the unit size
};

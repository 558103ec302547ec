// ZubMbcsTool: the handle of an encoding's descriptor, the static rules of encoding
// numbers, the registry of descriptors, and the code-point cursors over byte buffers.
#pragma once

#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/ZubMbcsTable.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZubDescStr;
class ZubDescriptiveError;

// Holds one borrowed `ZubMbcsTable` pointer (tables are never freed before the module
// exits). Cheap to copy; any thread may use it.
class ZubMbcsTool
{
public:
    class CPIterator;
    class CPWriteIterator;
    class CPAssembler;

    // No table (null): only assignment and `table()` are usable.
    ZubMbcsTool() = default;
    // The table that `get_table` gives for the encoding.
    explicit ZubMbcsTool(EEncoding encoding) : m_table(get_table(encoding)) {}
    explicit ZubMbcsTool(const ZubMbcsTable* table) : m_table(table) {}

    const ZubMbcsTable* table() const { return m_table; }
    EEncoding encoding() const { return m_table->encoding; }
    const IZubCPIteratorBase* iterator() const { return m_table->iterator; }

    // ---- Registry ----------------------------------------------------------------

    // The table of `encoding`; never null. The built-in tables are found without a lock;
    // any other encoding gets a table on its first request (under the registry's lock),
    // the same pointer for every later request from any thread. Valid until the module
    // exits; must not be called after `ZubMbcsToolModule::OnExit`. Throws
    // std::bad_alloc when a new table cannot be allocated.
    static const ZubMbcsTable* get_table(EEncoding encoding);

    // The encoding word holding a table's address; asserts that the address lies at or
    // above ZUB_ENCODING_WORD_LIMIT, so it cannot be read back as a number.
    static ZubEncodingWord to_encoding_word(const ZubMbcsTable* table)
    {
        const auto word = reinterpret_cast<ZubEncodingWord>(table);
        assert(!is_encoding_number(word));
        return word;
    }
    // The table of an encoding word: `get_table` of a number, else the address held.
    static const ZubMbcsTable* table_of_word(ZubEncodingWord word)
    {
        return is_encoding_number(word) ? get_table(static_cast<EEncoding>(word))
                                        : reinterpret_cast<const ZubMbcsTable*>(word);
    }
    // The encoding of an encoding word, without a registry look-up.
    static EEncoding encoding_of_word(ZubEncodingWord word)
    {
        return is_encoding_number(word) ? static_cast<EEncoding>(word)
                                        : reinterpret_cast<const ZubMbcsTable*>(word)->encoding;
    }

    // ---- Static rules of encoding numbers (pure, any thread) ----------------------

    // Bytes per code unit: 2 for 0, 65563, 65564; 4 for 65565, 65566; else 1 (1200,
    // 1201, 12000 and 12001 included: those are converted, never walked).
    static constexpr int get_code_unit_size(EEncoding encoding)
    {
        switch (encoding)
        {
        case ZubEnc::two_byte_default:
        case ZubEnc::utf16_le:
        case ZubEnc::utf16_be:
            return 2;
        case ZubEnc::utf32_le:
        case ZubEnc::utf32_be:
            return 4;
        default:
            return 1;
        }
    }

    // UTF-7, UTF-8, UTF-16LE/BE and UTF-32LE/BE.
    static constexpr bool is_unicode_encoding(EEncoding encoding)
    {
        return encoding == ZubEnc::utf7 || encoding == ZubEnc::utf8 ||
               (encoding >= ZubEnc::utf16_le && encoding <= ZubEnc::utf32_be);
    }

    // The EBCDIC code pages.
    static constexpr bool is_ebcdic_encoding(EEncoding encoding)
    {
        constexpr EEncoding ebcdic[] = {
            37,    500,   870,   875,   1026,  1047,  1140,  1141,  1142,  1143,  1144,  1145,
            1146,  1147,  1148,  1149,  20273, 20277, 20278, 20280, 20284, 20285, 20290, 20297,
            20420, 20423, 20424, 20833, 20838, 20871, 20880, 20905, 20924, 21025};
        for (EEncoding e : ebcdic)
        {
            if (e == encoding)
                return true;
        }
        return false;
    }

    static constexpr bool is_ascii_compatible(EEncoding encoding)
    {
        return !is_ebcdic_encoding(encoding);
    }

    // The US-ASCII characters keep their code points: not EBCDIC, nor the font sets Symbol
    // and Wingdings, whose bytes 20..7F are other characters.
    static constexpr bool has_ascii_code_points(EEncoding encoding)
    {
        return !is_ebcdic_encoding(encoding) && encoding != ZubEnc::symbol &&
               encoding != ZubEnc::wingdings;
    }

    // The US-ASCII characters keep their code points and their single bytes: not with
    // units wider than one byte (UTF-16/32, UCS-2, UCS-4), nor in UTF-7, whose "+" opens a
    // shifted form.
    static constexpr bool has_ascii_bytes(EEncoding encoding)
    {
        return has_ascii_code_points(encoding) && get_code_unit_size(encoding) == 1 &&
               encoding != ZubEnc::ucs2_le && encoding != ZubEnc::ucs2_be &&
               encoding != ZubEnc::ucs4_le && encoding != ZubEnc::ucs4_be &&
               encoding != ZubEnc::utf7;
    }

    // Most bytes one character may take: 1 for the known single-byte sets, 6 for UTF-7,
    // 4 for UTF-8/16/32, else 2 (a conservative bound for every other code page).
    static constexpr int get_max_char_bytes(EEncoding encoding)
    {
        if (encoding == ZubEnc::symbol || (encoding >= 1250 && encoding <= 1258) ||
            encoding == ZubEnc::us_ascii || (encoding >= 28591 && encoding <= 28606) ||
            encoding == 38598 || encoding == ZubEnc::wingdings || encoding == ZubEnc::raw_bytes)
            return 1;
        if (encoding == ZubEnc::utf7)
            return 6;
        if (encoding == ZubEnc::utf8 ||
            (encoding >= ZubEnc::utf16_le && encoding <= ZubEnc::utf32_be))
            return 4;
        return 2;
    }

    // Bytes that `code_point` takes in `encoding`: 2 for 932/936/950; UTF-8 1..4, or
    // 0xFFFF at and above 0x200000; UTF-16 2 or 4; UTF-32 4; 1 for every other encoding.
    static constexpr int get_bytes_needed(EEncoding encoding, std::uint32_t code_point)
    {
        switch (encoding)
        {
        case 932:
        case 936:
        case 950:
            return 2;
        case ZubEnc::utf8:
            return code_point < 0x80       ? 1
                   : code_point < 0x800    ? 2
                   : code_point < 0x10000  ? 3
                   : code_point < 0x200000 ? 4
                                           : 0xFFFF;
        case ZubEnc::utf16_le:
        case ZubEnc::utf16_be:
            return code_point <= 0xFFFF ? 2 : 4;
        case ZubEnc::utf32_le:
        case ZubEnc::utf32_be:
            return 4;
        default:
            return 1;
        }
    }

    // Code points of a text in a mean the same characters in b.
    static constexpr bool are_code_points_compatible(EEncoding a, EEncoding b)
    {
        return a == b || (a == ZubEnc::us_ascii && has_ascii_code_points(b)) ||
               (b == ZubEnc::us_ascii && has_ascii_code_points(a)) ||
               (is_unicode_encoding(a) && is_unicode_encoding(b));
    }

    // The bytes of a text in a are the same text in b.
    static constexpr bool are_bytes_compatible(EEncoding a, EEncoding b)
    {
        return are_code_points_compatible(a, b) &&
               (a == b || (a == ZubEnc::us_ascii && has_ascii_bytes(b)) ||
                (b == ZubEnc::us_ascii && has_ascii_bytes(a)));
    }

    // A text in a can be taken as b without conversion.
    static constexpr bool is_subset_of(EEncoding a, EEncoding b)
    {
        return a == b || (a == ZubEnc::us_ascii && are_bytes_compatible(a, b));
    }

    // ---- Whole-buffer operations ---------------------------------------------------

    // Characters in `byte_length` bytes: the length for single-byte sets; length / 4 for
    // 4-byte units; else the count of steps by 1 + trail count of each lead byte. 0 when
    // the bytes do not end on a character boundary. Never throws.
    static std::uint64_t count_code_points(EEncoding encoding, const std::uint8_t* bytes,
                                           std::uint64_t byte_length);

    // True when [bytes, end) is a valid text of the Unicode encoding: shortest UTF-8
    // forms, no surrogate code point in any form, nothing above 0x10FFFF, nothing cut
    // off at the end. Encodings other than the Unicode ones are not checked (true);
    // UTF-7 is only checked to be 7-bit. On failure sets `error` (when given) to 1098
    // with the translated message "The text does not conform to UTF encoding
    // (<description>) near binary position <n>.", n the byte offset of the offending
    // character (no description when memory runs out), and returns false; `error` is
    // left alone on success. Never throws for bad input; does not touch the thread's
    // pending description.
    static bool check_conformance(const std::uint8_t* bytes, const std::uint8_t* end,
                                  EEncoding encoding, ZubDescriptiveError* error = nullptr);
    // Bytes of [bytes, end) before the first character that breaks the form
    // `check_conformance` checks: end - bytes when the whole text conforms (always for
    // encodings other than the Unicode ones, and when a decoder fails: nothing is then
    // confirmed, 0). Never throws.
    static std::uint64_t conforming_length(const std::uint8_t* bytes, const std::uint8_t* end,
                                           EEncoding encoding);

    // ---- Names and descriptions (defined with the encoding-name table) -------------

    // The encoding named (case-insensitively) by `name`, or 0xFFFF. The name is read in
    // its string's encoding: byte by byte for single-byte units, character by character
    // (every character ASCII) for UTF-16 and UTF-32; EBCDIC names, other wide encodings
    // and names longer than 45 units give 0xFFFF.
    static EEncoding get_encoding_from_name(const ZubDescStr& name);
    // The canonical name tagged 20127 (US-ASCII); empty when the encoding has none.
    static ZubDescStr get_encoding_name(EEncoding encoding);
    // The description shown in menus and messages, tagged 65001; "unknown" when the
    // encoding has none.
    static ZubDescStr get_encoding_description(EEncoding encoding);
    // The canonical name as `get_encoding_name`; `count` receives the number of names of
    // the encoding and `first_row` the index of its first row in the name table (both
    // optional; 0 and -1 when it has none).
    static ZubDescStr get_encoding_aliases(EEncoding encoding, int* count = nullptr,
                                           int* first_row = nullptr);
    // The subset of `asked` (1 walked natively, 2 convertible, 4 fixed width) that holds.
    static int get_encoding_capabilities(EEncoding encoding, int asked);

private:
    const ZubMbcsTable* m_table = nullptr;
};

// Read cursor over a byte buffer in one encoding: {table, buffer, byte position}. The
// buffer is borrowed; the cursor does not know the buffer's end except where one is
// passed. One cursor belongs to one thread at a time.
class ZubMbcsTool::CPIterator
{
public:
    CPIterator() = default;
    // Cursor at byte `position` of `buffer`, walking with the tool's table.
    CPIterator(const ZubMbcsTool& tool, const std::uint8_t* buffer, std::uint32_t position)
        : m_table(tool.table()), m_buffer(buffer), m_position(position)
    {
    }

    // Advance past the character at the cursor (by the iterator's `inc`); returns the old
    // cursor. Throws 1038 for an encoding without a decoder.
    CPIterator operator++(int)
    {
        CPIterator old = *this;
        ++*this;
        return old;
    }
    CPIterator& operator++()
    {
        m_position += m_table->iterator->inc(m_buffer + m_position);
        return *this;
    }
    // Move to the start of the character before the cursor (the iterator's `dec`);
    // returns the old cursor. Throws as `dec` does (1005, 1023, 1101).
    CPIterator operator--(int)
    {
        CPIterator old = *this;
        --*this;
        return old;
    }
    CPIterator& operator--()
    {
        m_position = m_table->iterator->dec(m_buffer, m_position);
        return *this;
    }

    // Code point at the cursor, unvalidated (`at`).
    std::uint32_t operator*() const { return m_table->iterator->at(m_buffer + m_position); }

    // Code point of the next character before byte position `end`, advancing past it;
    // ZUB_INVALID_CP at or past `end`, for an invalid sequence (advancing by the length
    // `safe_at` gives) or for a character cut off by `end` (advancing one code unit).
    // Never reads at or beyond `end`; never throws for bad input.
    std::uint32_t next_checked(std::uint32_t end);

    const ZubMbcsTable* table() const { return m_table; }
    const std::uint8_t* buffer() const { return m_buffer; }
    // Byte offset into the buffer.
    std::uint32_t position() const { return m_position; }
    void set_position(std::uint32_t position) { m_position = position; }

    bool operator==(const CPIterator& other) const
    {
        return m_buffer + m_position == other.m_buffer + other.m_position;
    }

private:
    const ZubMbcsTable* m_table = nullptr;
    const std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_position = 0;
};

// Write cursor over a writable byte buffer: {table, buffer, byte position}. The buffer
// is borrowed; the writer guarantees 4 bytes of room at the cursor for each `write`.
class ZubMbcsTool::CPWriteIterator
{
public:
    CPWriteIterator() = default;
    CPWriteIterator(const ZubMbcsTool& tool, std::uint8_t* buffer, std::uint32_t position)
        : m_table(tool.table()), m_buffer(buffer), m_position(position)
    {
    }

    // Encodes `code_point` at the cursor and moves past it. Throws as `write_at` does
    // (1023 code point too large, 1038 encoding without an encoder).
    CPWriteIterator& write(std::uint32_t code_point)
    {
        m_position = m_table->iterator->write_at(m_buffer, m_position, code_point);
        return *this;
    }

    const ZubMbcsTable* table() const { return m_table; }
    std::uint8_t* buffer() const { return m_buffer; }
    // Byte offset into the buffer.
    std::uint32_t position() const { return m_position; }
    void set_position(std::uint32_t position) { m_position = position; }

private:
    const ZubMbcsTable* m_table = nullptr;
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_position = 0;
};

// Builds one character from bytes that arrive in pieces: it holds the bytes seen so far
// (at most 8) until the lead byte's trail count says the character is whole, then
// decodes it with `at` (unvalidated). One assembler belongs to one thread at a time.
class ZubMbcsTool::CPAssembler
{
public:
    explicit CPAssembler(const ZubMbcsTool& tool) : m_table(tool.table()) {}

    // Copies at most the missing bytes from `cursor`, advancing `cursor` and reducing
    // `remaining` (bytes) by what it took. Returns true once the character is complete
    // (its code point is then available). Feeding a completed assembler first clears it;
    // feeding zero bytes changes nothing and reports the flag. Throws 1038 for an
    // encoding without a decoder when the character completes.
    bool feed(const std::uint8_t*& cursor, std::size_t& remaining);

    // Forgets the bytes held.
    void clear()
    {
        m_held = 0;
        m_needed = 0;
        m_complete = false;
        m_code_point = 0;
    }

    bool is_complete() const { return m_complete; }
    // The decoded character; meaningful once complete.
    std::uint32_t get_code_point() const { return m_code_point; }
    // The bytes held (get_bytes_held of them).
    const std::uint8_t* get_bytes() const { return m_bytes; }
    std::uint32_t get_bytes_held() const { return m_held; }
    // Bytes the character needs as far as known: 0 before the first byte, then the
    // lead byte's length (at least one code unit).
    std::uint32_t get_bytes_needed() const { return m_needed; }

private:
    const ZubMbcsTable* m_table;
    std::uint8_t m_bytes[8] = {};
    std::uint32_t m_held = 0;
    std::uint32_t m_needed = 0;
    bool m_complete = false;
    std::uint32_t m_code_point = 0;
};

inline std::uint32_t ZubMbcsTool::CPIterator::next_checked(std::uint32_t end)
{
    if (m_position >= end)
        return ZUB_INVALID_CP;
    const std::uint8_t* p = m_buffer + m_position;
    const std::uint32_t remaining = end - m_position;
    if (remaining <= 5)
    {
        const auto unit = static_cast<std::uint32_t>(m_table->code_unit_size);
        if (remaining < unit ||
            remaining <= static_cast<std::uint32_t>(m_table->get_trail_count_at(p)))
        {
            m_position += unit;
            return ZUB_INVALID_CP;
        }
    }
    std::uint32_t length = 1;
    const std::uint32_t code_point = m_table->iterator->safe_at(p, length);
    m_position += length;
    return code_point;
}

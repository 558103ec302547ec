// ZubAmendedStr: a text with a per-code-unit amendment layer that changes how it reads (a
// unit hidden, case-mapped or replaced by a registered value) without rewriting it, and
// ConstIterator, the reader of the amended text.
#pragma once

#include "Zub/zublib/core/ZubAmendedStrAmendments.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

// Amendment values (per code unit, 0 where nothing was set): 0 the unit itself, 1 nothing
// (skipped), 2 to_lower, 3 to_upper, 4 title_case, 5 to_lower_approximated (the text's
// character properties), 6 and above the registered amendment of that value.
//
// Units: indexes and lengths are code units of the text's encoding; the values of a
// character are those of its first code unit. A sub-string keeps its parent's layer and
// reads the values from its offset on.
// Ownership: the layer is shared by copies and sub-strings and cloned by the first holder
// that writes while sharing it (copy on write).
// Threads: the layer's count is atomic, so copies may live on different threads; one string
// object is used by one thread at a time.
// Failures: ZubError 1024 for memory (texts of ZubAmendedStr::Amendments); 1003 for an index
// outside the text, bits outside 1..32, an amendment value below 6, and (when reading) a
// value or registered type outside the table above.
class ZubAmendedStr
{
public:
    using Amendments = ZubAmendedStrAmendments;
    using SAmendment = ZubAmendedStrAmendments::SAmendment;
    class ConstIterator;

    static constexpr std::uint32_t DEFAULT_BITS = 8;
    // "No unit" result of `next_readable` and `previous_readable`.
    static constexpr std::int64_t NO_UNIT = -1;

    // Empty text, no amendments.
    ZubAmendedStr() = default;
    // As the assignment from a string.
    explicit ZubAmendedStr(const ZubDescStr& text) { *this = text; }
    // Copies share the layer.
    ZubAmendedStr(const ZubAmendedStr&) = default;
    ZubAmendedStr& operator=(const ZubAmendedStr&) = default;
    ZubAmendedStr(ZubAmendedStr&&) noexcept = default;
    ZubAmendedStr& operator=(ZubAmendedStr&&) noexcept = default;

    // Text = `text`, offset 0, every unit covered, amendments released (bits kept).
    ZubAmendedStr& operator=(const ZubDescStr& text);
    // Units [start, start + count) of `source` (cut at its end), sharing its layer and bits;
    // `source` may be this string.
    void assign_substring(const ZubAmendedStr& source, std::uint64_t start, std::uint64_t count);

    const ZubDescStr& get_text() const { return m_text; }
    std::uint32_t get_offset() const { return m_offset; }
    std::uint32_t get_length() const { return m_length; }
    // The layer; null while no unit was amended.
    const ZubSmartPtr<Amendments>& get_amendments() const { return m_amendments; }

    std::uint32_t get_bits() const { return m_bits; }
    // Stores `bits` (1..32) and makes the layer writable: a change of width clears every
    // value.
    void set_bits(std::uint32_t bits);

    // Value of unit `index`; 0 without a layer, without values or outside the text.
    std::uint32_t get_value(std::uint64_t index) const;
    // Stores `value` for unit `index` (nothing for 0 while there is no layer).
    void set_value(std::uint64_t index, std::uint32_t value);
    // The same for `count` units from `index` on.
    void set_values(std::uint64_t index, std::uint64_t count, std::uint32_t value);
    // Registers how amendment value `value` (at least 6) reads.
    void register_amendment(std::uint32_t value, const SAmendment& amendment);

    // What the iterator reads, as a string in the text's encoding (the text itself without
    // a layer).
    ZubDescStr materialise() const;
    // Bytes that what the iterator reads takes in the text's encoding.
    std::uint64_t encoded_size() const;
    // Nearest readable unit (one not skipped) at or after `index` (after it with
    // `skip_current`); NO_UNIT when none.
    std::int64_t next_readable(std::uint64_t index, bool skip_current = false) const;
    // Nearest readable unit at or before `index`; NO_UNIT when none.
    std::int64_t previous_readable(std::uint64_t index) const;

    // A reader at the first readable character, and the end.
    ConstIterator begin() const;
    ConstIterator end() const;

private:
    friend class ConstIterator;

    // True when unit `index` reads as nothing: value 1, or a registered amendment of type 1.
    bool is_skipped(std::uint32_t index) const;
    // Values for every unit exist, with this string's bits, and only this string holds them.
    void make_writable();
    void check_index(std::uint64_t index, std::uint64_t count) const;

    ZubDescStr m_text;
    std::uint32_t m_offset = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_bits = DEFAULT_BITS;
    ZubSmartPtr<Amendments> m_amendments;
};

// Reads an amended string character by character. Borrows the string, which must outlive it
// and stay unchanged while it is used. One thread.
class ZubAmendedStr::ConstIterator
{
public:
    ConstIterator() = default;
    // At unit `index` of `str` (a character start), without looking at the values.
    ConstIterator(const ZubAmendedStr& str, std::uint64_t index);

    // Moves past the current character, then past every skipped one.
    ConstIterator& operator++();
    ConstIterator operator++(int);
    // Moves back one character, then further back while the unit is skipped and position 0
    // is not reached.
    ConstIterator& operator--();
    ConstIterator operator--(int);
    // One character forward or back, without looking at the values.
    void raw_advance();
    void raw_back_step();

    // The code point the current character reads as. A skipped character moves the iterator
    // on to the next readable one first (0 when the end is reached); a character cut by the
    // end of the text reads as ZUB_INVALID_CP (nothing past the text is read). Throws 1003
    // "inconsistency in ZubAmendedStr::ConstIterator, invalid amemdment type" for an unknown
    // value or registered type.
    std::uint32_t operator*();

    bool is_end() const { return m_position >= m_text.get_byte_length(); }
    // Code-unit index of the current character.
    std::uint32_t get_index() const { return m_position / m_unit_size; }
    std::uint32_t get_byte_position() const { return m_position; }

    bool operator==(const ConstIterator& other) const
    {
        return m_str == other.m_str && m_position == other.m_position;
    }

private:
    const ZubAmendedStr* m_str = nullptr;
    ZubDescStr m_text;
    ZubDescStr::Iterator m_iterator;
    const std::uint8_t* m_base = nullptr;
    std::uint32_t m_position = 0;
    std::uint32_t m_unit_size = 1;
};

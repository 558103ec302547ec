// ZubLCSTextArrayInput: a text array presented to the LCS engine, by tokens (lines, words or
// characters, as the array was broken, with their flag bytes) or by single code units in
// character mode; and the comparators that decide token equality and keys.
#pragma once

#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <cstdint>

// Units: token mode counts tokens; character mode counts code units of the array's text
// (raw positions), one item per position. Item indexes are 0-based.
//
// Ownership: the array is borrowed or owned (`set_array`); the comparator is shared. One
// thread at a time; only the reference counts are atomic.
class ZubLCSTextArrayInput : public ZubLCSDiff::Input
{
public:
    // Equality and keys of token texts under one side's options each. Shared.
    class Comparator : public ZubRefCounted
    {
    public:
        // True when the two token texts are equal.
        virtual bool compare(const ZubDescStr& line1, const STextDiffSideOptions& side1,
                             const ZubDescStr& line2, const STextDiffSideOptions& side2) = 0;
        // The key of a token text; equal texts give equal keys. May run on two threads at
        // once when two inputs share the comparator (the engine hashes both inputs at
        // once): the comparators here only read their options.
        virtual std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions& side) = 0;
        // True when `compare` may run on several threads at once for sides that filter no
        // character (no ignored columns, no active line filter). False by default.
        virtual bool compares_on_any_thread() const { return false; }
        // `hash`'s key of the token text made of `size` bytes in `table`'s encoding, read
        // in place; false when only `hash` can tell (the default).
        virtual bool hash_bytes(const std::uint8_t* data, std::uint64_t size,
                                const ZubMbcsTable* table, const STextDiffSideOptions& side,
                                std::uint32_t& key)
        {
            (void)data, (void)size, (void)table, (void)side, (void)key;
            return false;
        }
        // True when `compare` finds two token texts of the same bytes in one encoding equal
        // under these sides' options, so that it need not be asked. False by default.
        virtual bool same_bytes_are_equal(const STextDiffSideOptions& side1,
                                          const STextDiffSideOptions& side2) const
        {
            (void)side1, (void)side2;
            return false;
        }
    };

    // Word and character tokens: exact texts, case-insensitive when `match_case` is false;
    // whitespace switches and side filters take no part in the comparison.
    class CaseComparator : public Comparator
    {
    public:
        explicit CaseComparator(bool match_case) { m_options.match_case = match_case; }
        bool compare(const ZubDescStr& line1, const STextDiffSideOptions& side1,
                     const ZubDescStr& line2, const STextDiffSideOptions& side2) override;
        std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions& side) override;
        bool compares_on_any_thread() const override { return true; }
        bool hash_bytes(const std::uint8_t* data, std::uint64_t size, const ZubMbcsTable* table,
                        const STextDiffSideOptions& side, std::uint32_t& key) override;
        bool same_bytes_are_equal(const STextDiffSideOptions&,
                                  const STextDiffSideOptions&) const override
        {
            return true;
        }

    private:
        ZubLCSTextInput::SOptions m_options;
    };

    class TAIterator : public ZubLCSDiff::Input::Iterator
    {
    public:
        bool is_end() const override { return m_position >= m_count; }
        std::int32_t get_position() const override { return std::int32_t(m_position); }
        Iterator& operator++() override
        {
            ++m_position;
            m_fetched = false;
            return *this;
        }

    private:
        friend class ZubLCSTextArrayInput;
        std::uint32_t m_position = 0;
        std::uint32_t m_count = 0;
        bool m_fetched = false;
        std::uint8_t m_flag = 0; // the token's flag byte, 0 when the array has none
        ZubDescStr m_text;
        ZubTextArray::UsageCtxt m_context;
    };

    ZubLCSTextArrayInput() = default;
    ~ZubLCSTextArrayInput() override { let_array_go(); }
    ZubLCSTextArrayInput(const ZubLCSTextArrayInput&) = delete;
    ZubLCSTextArrayInput& operator=(const ZubLCSTextArrayInput&) = delete;

    // Takes `array` (owned: deleted when let go), in token or character mode; the previous
    // array is let go first. Returns 0.
    int set_array(ZubTextArray* array, bool owns_array, bool character_mode);
    // Takes the other input's array, ownership and comparator; the other forgets them.
    void take_over(ZubLCSTextArrayInput& other);
    ZubTextArray* get_array() const { return m_array; }
    bool is_character_mode() const { return m_character_mode; }

    // Set by the caller; the side options are prepared by the caller after setting them.
    ZubSmartPtr<Comparator> comparator;
    STextDiffSideOptions side_options;

    ZubSmartPtr<Iterator> create_iterator() override;
    void seek_iterator(std::int32_t line, Iterator& iterator) override;
    bool hash_key(Iterator& iterator, std::uint32_t& key) override;
    // The array is only read, through the iterator's own cursor.
    bool hashes_on_any_thread() const override { return true; }
    // When the comparator allows it and this side filters no character.
    bool compares_on_any_thread() const override;
    bool get_line_count(std::int32_t& count) override;
    bool are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator) override;

private:
    void let_array_go();
    std::uint32_t item_count() const;
    // The item's text, read once per position; the token's flag byte in token mode.
    const ZubDescStr& fetch(TAIterator& iterator, std::uint8_t* flag) const;
    // Token mode over a one-chunk array of one-byte units: the token's bytes in place and
    // its flag byte, without making its text; false otherwise.
    bool token_bytes(TAIterator& iterator, const std::uint8_t*& data, std::uint64_t& size,
                     std::uint8_t& flag) const;

    bool m_character_mode = false;
    bool m_owns_array = false;
    ZubTextArray* m_array = nullptr;
};

// Lines under the six switches and each side's filters (the one definition of "the same
// line").
class ZubLineComparator : public ZubLCSTextArrayInput::Comparator
{
public:
    explicit ZubLineComparator(const ZubLCSTextInput::SOptions& options) : m_options(options) {}
    bool compare(const ZubDescStr& line1, const STextDiffSideOptions& side1,
                 const ZubDescStr& line2, const STextDiffSideOptions& side2) override;
    std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions& side) override;
    // Only the options are read.
    bool compares_on_any_thread() const override { return true; }
    // The ASCII path of `hash`, over the bytes in place.
    bool hash_bytes(const std::uint8_t* data, std::uint64_t size, const ZubMbcsTable* table,
                    const STextDiffSideOptions& side, std::uint32_t& key) override;
    // When neither side filters its characters.
    bool same_bytes_are_equal(const STextDiffSideOptions& side1,
                              const STextDiffSideOptions& side2) const override;
    const ZubLCSTextInput::SOptions& options() const { return m_options; }

private:
    ZubLCSTextInput::SOptions m_options;
};

// ZubLCSTextInput: the line input of the LCS engine over one text. Holds the line-matching
// switches shared by every line comparison and the one decision on runs of white space
// that both the line cursor and the text comparison filter apply.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include <cstdint>

struct STextDiffSideOptions;
struct ZubMbcsTable;

//
// As an input of the LCS engine (ZubLCSTextInput.cpp) it presents the lines of one string,
// found as the engine hashes them, or of a line source. Line starts count code units of
// the text; line indexes are 0-based. One thread at a time.
class ZubLCSTextInput : public ZubLCSDiff::Input
{
public:
    // The six line-matching switches; a default record holds the values given. The member
    // names are also the keys the options are saved under.
    struct SOptions
    {
        // Spaces and tabs before the first other character of a line are compared.
        bool match_whitespaces_at_start = true;
        // Spaces and tabs between other characters are compared one for one.
        bool match_whitespaces_in_middle = true;
        // Spaces and tabs after the last other character (before the line end) are compared.
        bool match_whitespaces_at_end = true;
        // A line holding only spaces and tabs counts as an empty line.
        bool blank_lines_as_empty_lines = false;
        // Letters are compared with their case.
        bool match_case = true;
        // The line-end characters (CR, LF, CR LF) are compared as characters.
        bool match_line_endings = false;

        bool operator==(const SOptions& other) const = default;

        // Every run of white space takes part as it stands (all three whitespace switches
        // on, blank lines not as empty lines).
        bool keeps_all_whitespace() const
        {
            return match_whitespaces_at_start && match_whitespaces_in_middle &&
                   match_whitespaces_at_end && !blank_lines_as_empty_lines;
        }
    };

    // What becomes of a run of white space.
    enum class EWhitespaceRun : std::uint8_t
    {
        keep,     // every character takes part
        drop,     // no character takes part
        one_space // the run reads as one space (32)
    };

    // The decision on a maximal run of white space. `at_line_start`: nothing but white space
    // precedes it on its line. `followed_by_text`: a character other than white space and
    // line ends follows it (false before a line end and at the end of the text).
    //   at the start of a line, before text:     keep with match_whitespaces_at_start;
    //   at the start of a line, before its end:  a blank line, dropped with
    //                                            blank_lines_as_empty_lines;
    //   inside a line, before text:              keep with match_whitespaces_in_middle,
    //                                            else one space;
    //   inside a line, before its end:           keep with match_whitespaces_at_end.
    static EWhitespaceRun decide_whitespace_run(const SOptions& options, bool at_line_start,
                                                bool followed_by_text)
    {
        if (at_line_start)
        {
            if (followed_by_text)
                return options.match_whitespaces_at_start ? EWhitespaceRun::keep
                                                          : EWhitespaceRun::drop;
            return options.blank_lines_as_empty_lines ? EWhitespaceRun::drop : EWhitespaceRun::keep;
        }
        if (followed_by_text)
            return options.match_whitespaces_in_middle ? EWhitespaceRun::keep
                                                       : EWhitespaceRun::one_space;
        return options.match_whitespaces_at_end ? EWhitespaceRun::keep : EWhitespaceRun::drop;
    }

    // ---- The one definition of "the same line" -------------------------------------------
    // (ZubLCSTextInputLineCursor.cpp)

    // Reads one line (its line end included) and yields the characters that take part in
    // the comparison under the switches and the side's column and filter exclusions. Borrows
    // the line and the records, which must outlive it.
    class LineCursor
    {
    public:
        LineCursor(const ZubDescStr& line, const STextDiffSideOptions& side,
                   const SOptions& options);
        // True with `code_point` when a character is delivered; `reached_text_end` tells
        // that the text of the line is exhausted.
        bool next_char(std::uint32_t& code_point, bool& reached_text_end);

        // Moves over `characters` characters without delivering them (before the first
        // `next_char` only).
        void skip(std::uint64_t characters);

        bool line_end_seen() const { return m_line_end_seen; }
        // The reading position in bytes from the start of the line.
        std::uint64_t get_byte_position() const { return m_pos; }
        bool at_end() const { return m_state == EState::at_end; }
        // Characters read so far.
        std::uint64_t characters_read() const { return m_characters; }

    private:
        enum class EState : std::uint8_t
        {
            at_start,
            in_middle,
            at_end
        };
        struct SExclusion
        {
            std::uint64_t start; // bytes
            std::uint64_t end;   // bytes
        };

        // The code point at byte `at` (below the size) and its length in bytes.
        std::uint32_t read(std::uint64_t at, std::uint32_t& length) const
        {
            if (m_ascii && m_data[at] < 0x80)
            {
                length = 1;
                return m_data[at];
            }
            return read_slow(at, length);
        }
        std::uint32_t read_slow(std::uint64_t at, std::uint32_t& length) const;
        // First position at or after `from` that is no space or tab.
        std::uint64_t skip_blanks(std::uint64_t from) const;
        void build_exclusions(const STextDiffSideOptions& side);
        bool line_end(std::uint32_t c, std::uint32_t& code_point);

        const SOptions& m_options;
        const ZubMbcsTable* m_table;
        const std::uint8_t* m_data;
        std::uint64_t m_size;       // bytes
        bool m_ascii;               // bytes below 0x80 are characters of their own
        std::uint64_t m_pos = 0;    // bytes
        std::uint64_t m_ahead = 0;  // bytes: the end of the last run examined
        std::uint64_t m_characters = 0;
        EState m_state = EState::at_start;
        bool m_line_end_seen = false;
        FixedStorageS<SExclusion> m_exclusions;
        std::uint32_t m_next_exclusion = 0;
    };

    // 0 when the two lines match under the switches and each line's side options (callers
    // test for 0 only). Without `keep_line_ends` and `match_line_endings`, the trailing CR
    // and LF characters of both strings are removed: pass working copies.
    static int compare_lines(ZubDescStr& line1, ZubDescStr& line2, const SOptions& options,
                             const STextDiffSideOptions& side1, const STextDiffSideOptions& side2,
                             bool keep_line_ends = false);
    // The key of a line: h = rotl7(h) XOR each delivered code point, inverted when no line
    // end was seen. Reading starts at character `start`; `end` receives the character index
    // where it stopped.
    static std::uint32_t hash_line(const ZubDescStr& line, std::uint64_t& end,
                                   const SOptions& options, const STextDiffSideOptions& side,
                                   std::uint64_t start = 0);
    // The key's steps over the line that starts at code unit `start` of `text`, without a
    // cursor, when every character takes part as it stands (all white space kept; the caller
    // checks that no side option excludes any) and the encoding is ASCII-compatible. False,
    // with nothing set, when that does not hold or a byte of 0x80 or more comes before the
    // line end: the cursor must decode the line. Otherwise `key` is h before the inversion
    // for a line without line end, `units` the code units read (line end included) and
    // `line_end_seen` whether the line ended with one (else the text ended).
    static bool hash_ascii_line(const ZubDescStr& text, std::uint64_t start,
                                const SOptions& options, std::uint32_t& key,
                                std::uint64_t& units, bool& line_end_seen);
    // `hash_line`'s key of a whole line given as `size` bytes of a text in `table`'s
    // encoding, when it takes `hash_ascii_line`'s path (the side filtering no character);
    // false, with nothing set, when only `hash_line` can tell.
    static bool hash_ascii_line_bytes(const std::uint8_t* data, std::uint64_t size,
                                      const ZubMbcsTable* table, const SOptions& options,
                                      const STextDiffSideOptions& side, std::uint32_t& key);
    // The delivered characters as a new string in the line's encoding, then one LF when the
    // line had a line end and `match_line_endings` is false; an empty result is tagged
    // 65563.
    static ZubDescStr get_significant_text(const ZubDescStr& line, const SOptions& options,
                                           const STextDiffSideOptions& side);

    // ---- The input over one string --------------------------------------------------------

    // Lines that come from elsewhere: a count and the text of line i (line end included).
    class ILineSource
    {
    public:
        virtual std::int32_t get_line_count() = 0;
        virtual ZubDescStr get_line(std::int32_t index) = 0;

    protected:
        ~ILineSource() = default;
    };

    class TIterator : public ZubLCSDiff::Input::Iterator
    {
    public:
        explicit TIterator(ZubLCSTextInput& input) : m_input(input) {}
        // Past the last line; with an estimated count, every line is found first.
        bool is_end() const override;
        std::int32_t get_position() const override { return m_position; }
        Iterator& operator++() override
        {
            ++m_position;
            return *this;
        }

    private:
        friend class ZubLCSTextInput;
        std::int32_t m_position = 0;
        ZubLCSTextInput& m_input;
    };

    ZubLCSTextInput() = default;
    ZubLCSTextInput(const ZubLCSTextInput&) = delete;
    ZubLCSTextInput& operator=(const ZubLCSTextInput&) = delete;

    // Compares the lines of `text`; forgets any line source. Throws 1024 when the line-start
    // table cannot be reserved.
    void set_text(const ZubDescStr& text, const SOptions& options);
    // Compares the lines of `source` (borrowed; must outlive the input); the text is emptied.
    void set_line_source(ILineSource* source, const SOptions& options);
    void clear();
    // Takes the other input's source, text, options and line starts; the other is cleared.
    void take_over(ZubLCSTextInput& other);

    ZubSmartPtr<Iterator> create_iterator() override;
    void seek_iterator(std::int32_t line, Iterator& iterator) override;
    // Finds the next line start as a side effect when `iterator` is on the last known one.
    // Throws 1024 ("in ZubLCSTextInput::hash_key") when the table cannot grow.
    bool hash_key(Iterator& iterator, std::uint32_t& key) override;
    // Exact (true) once the whole text was split or with a line source; else the estimate.
    bool get_line_count(std::int32_t& count) override;
    bool are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator) override;
    // Over a text (not a line source, whose threads are its own): hashing reads the text and
    // writes the line starts of this input alone.
    bool hashes_on_any_thread() const override { return m_source == nullptr; }

    // Line `index`, its line end kept or cut; `line_end_length` (optional) receives the
    // line end's length in characters (0, 1 or 2). Throws 1005 for a line not found yet.
    void get_line(std::int32_t index, ZubDescStr& text, bool keep_line_end,
                  std::uint32_t* line_end_length = nullptr);
    // `count` lines from `first`, their line ends kept, or stripped and the lines joined
    // with the encoding's line delimiter; with `add_final_line_end` a last line without one
    // gets the delimiter (nothing more when line ends are stripped). Throws get_line's codes.
    void get_lines(std::int32_t first, std::int32_t count, ZubDescStr& text,
                   bool strip_line_ends, bool add_final_line_end,
                   std::uint32_t* line_end_length = nullptr);

    // Lines the text probably holds: line ends in the first 50 lines, extrapolated.
    static std::int32_t estimate_line_count(const ZubDescStr& text);

private:
    // The texts and switches `hash_ascii_line` serves.
    static bool takes_ascii_path(const ZubDescStr& text, const SOptions& options);
    // Its work over `size` bytes at `data`, once they qualify.
    static bool hash_ascii_bytes(const std::uint8_t* data, std::uint64_t size,
                                 const SOptions& options, std::uint32_t& key,
                                 std::uint64_t& units, bool& line_end_seen);
    // Hashes lines until the text is split completely.
    void complete();
    // The line's text from the start table (its end must be known).
    void line_text(std::int32_t index, ZubDescStr& text);

    ZubDescStr m_text;
    SOptions m_options;
    CombStorageS<std::uint32_t> m_starts{8, 0, 0}; // code units; entry i starts line i
    ILineSource* m_source = nullptr;
    std::int32_t m_estimate = 0;
    bool m_complete = false;
    bool m_ascii_path = false; // the text and switches take `hash_ascii_line`'s path
};

// An input with two further operations that nothing in the system gives a meaning; both
// answer 0 unless a derived input says otherwise. The line count is never exact.
class ZubLCSInlineTextInput : public ZubLCSDiff::Input
{
public:
    bool get_line_count(std::int32_t& count) override
    {
        count = 0;
        return false;
    }
    virtual int first_inline_operation() { return 0; }
    virtual int second_inline_operation() { return 0; }
};

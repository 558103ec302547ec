// Zub::RegularExpression: the system's one regular-expression class. Patterns of any
// encoding are compiled (as UTF-32LE, the wide-character text) into a Boost.Regex
// expression in its Perl-compatible syntax, and run over whole strings or over ranges of
// any text enumerator, code point by code point, without converting or loading the text.
//
// Units: every position and length handed out counts code units of the searched text
// (of the string, or of the iterators' enumerator), never bytes or characters.
//
// Characters: a text of a single-byte code page is matched by its characters, each byte
// read as the code point of the page's table ("€" finds byte 80 of a Windows-1252 text);
// the code-point iterator itself keeps answering raw bytes to its other users. A range that
// lies in one block of UTF-8 or of a single-byte code page is searched on the block's bytes
// (skipping ahead to a literal start of the pattern, or, for a pattern whose matches lie
// inside one line, to the lines holding a literal every match contains); every other
// range, and UTF-8 that is not well formed, through the code-point iterator. Both give
// the same answers.
//
// Failures: `compile` returns its failure code with the calling thread's description
// pending; search, match and backward search throw ZubError. Engine failures are mapped:
// 1090 "could not parse regular expression, because of error: $0 at position $1" for the
// engine's regular-expression errors ($0 its message, $1 the position in characters),
// 1090 "could not parse regular expression, because of error: $0" for its other run-time
// errors (such as running out of its stack allowance), 1024 when memory runs out, 1001
// for any other standard exception. A ZubError raised while reading the text passes
// through unchanged.
//
// Threads: no locking. Every search builds its own iteration context and results, so one
// compiled expression may be searched from several threads at once; it must not be
// compiled or assigned while a search runs on it.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <boost/regex_fwd.hpp>
#include <cstdint>
#include <memory>
#include <string>

namespace Zub
{
class RegularExpression
{
public:
    // {start, length} of one group in code units; a group that did not take part in the
    // match has start and length all bits set.
    using Range = SZubRange<unsigned long long, unsigned long long>;
    using Ranges = FixedStorageS<Range>;

    // Compile flags (only the low 8 bits are read).
    enum ECompileFlags : unsigned
    {
        multi_line = 0x01,       // ^ and $ also match at line breaks
        case_insensitive = 0x02, // beyond ASCII too
        literal = 0x04           // the whole pattern is literal text; 0x01 and 0x02 ignored
    };
    // Match flags.
    enum EMatchFlags : std::uint16_t
    {
        dot_matches_newline = 0x01,
        not_bol = 0x04,        // the range start is not a line start
        not_eol = 0x08,        // the range end is not a line end
        not_bow = 0x10,        // the range start is not a word start
        not_eow = 0x20,        // the range end is not a word end
        no_subs = 0x40,        // do not record sub-expressions
        continuous = 0x80,     // the match must start at the range start
        previous_avail = 0x100 // the code point before the range start may be looked at; the
                               // range start is then not the text's start ("\A", and "^"
                               // outside multi-line mode, fail there)
    };

    // An expression that was never compiled (searching it raises 1007).
    RegularExpression();
    // A new expression object sharing the compiled state of `other`.
    RegularExpression(const RegularExpression& other);
    // This object's expression shares the compiled state of `other`.
    RegularExpression& operator=(const RegularExpression& other);
    ~RegularExpression();

    // Compiles `pattern` (any encoding; an empty pattern matches the empty text) with the
    // compile flags. Returns 0, or a failure code with the thread's description pending:
    // the conversion's error when the pattern cannot be converted to UTF-32LE, else the
    // mapped engine failures. Never throws. On failure the previous expression is kept.
    ZubError compile(const ZubDescStr& pattern, unsigned flags = 0);

    // The first match inside [begin, end) (iterators of one iteration context). With
    // `ranges`, on a match it is sized to the number of groups plus one (entry 0 the whole
    // match) and filled; without a match it is left as it was. `breaker` (optional) is
    // asked once before the engine runs: false raises 1004.
    bool search(const ZubTextEnumerator::Iterator& begin, const ZubTextEnumerator::Iterator& end,
                Ranges* ranges = nullptr, std::uint16_t match_flags = 0,
                CZUBIODesc::Breaker* breaker = nullptr) const;
    // The same over the whole string (positions in its code units).
    bool search(const ZubDescStr& text, Ranges* ranges = nullptr, std::uint16_t match_flags = 0,
                CZUBIODesc::Breaker* breaker = nullptr) const;

    // True when the whole range (or string) matches; ranges and breaker as for search.
    bool match(const ZubTextEnumerator::Iterator& begin, const ZubTextEnumerator::Iterator& end,
               Ranges* ranges = nullptr, std::uint16_t match_flags = 0,
               CZUBIODesc::Breaker* breaker = nullptr) const;
    bool match(const ZubDescStr& text, Ranges* ranges = nullptr, std::uint16_t match_flags = 0,
               CZUBIODesc::Breaker* breaker = nullptr) const;

    // The match that starts last inside [begin, end): one forward search over the range
    // first (no match answers false; the engine's complexity error is raised as `search`
    // raises it), then one anchored attempt per code point, from the last code point before
    // the end back to the first match found (an empty match at the end itself is never
    // tried), each seeing the code point before it except at the begin. Quadratic in the
    // worst case. Runs its own iteration context of 4 buffers over the begin iterator's
    // enumerator; the breaker is asked before the forward search and before every attempt.
    // Unplaced iterators raise 1023. A backward step over an invalid UTF-8 or UTF-16
    // sequence raises 1023 (the steps over the range are taken when nothing matches too).
    bool search_backward(const ZubTextEnumerator::Iterator& begin,
                         const ZubTextEnumerator::Iterator& end, Ranges* ranges = nullptr,
                         std::uint16_t match_flags = 0,
                         CZUBIODesc::Breaker* breaker = nullptr) const;
    bool search_backward(const ZubDescStr& text, Ranges* ranges = nullptr,
                         std::uint16_t match_flags = 0,
                         CZUBIODesc::Breaker* breaker = nullptr) const;

    // `text` in its own encoding with every character that is special in a pattern
    // escaped (escape_pattern_code_point for each code point). Walking errors of the text
    // (1038, invalid sequences) are thrown.
    static ZubDescStr escape(const ZubDescStr& text);
    // Appends `code_point` (a code point of `text`'s encoding) to `text` escaped: below 32 a
    // backslash, "x" and two upper-case hexadecimal digits; one of . [ ] { } ( ) \ * + ? |
    // ^ $ after a backslash; anything else as itself. Throws ZubError 1024 when the text
    // cannot grow.
    static void escape_pattern_code_point(std::uint32_t code_point, ZubDescStr& text);

private:
    using Expression = boost::wregex;

    enum class EAlgorithm
    {
        search,
        match
    };
    // `base` (searches only): where the text seen by the engine starts, before `begin`.
    bool run(EAlgorithm algorithm, const ZubTextEnumerator::Iterator& begin,
             const ZubTextEnumerator::Iterator& end, Ranges* ranges, std::uint16_t match_flags,
             CZUBIODesc::Breaker* breaker, const ZubTextEnumerator::Iterator* base = nullptr) const;
    // The engine over the iterators, over the bytes of their block when the range lies in
    // one block of UTF-8 or of a single-byte code page; exceptions of the engine unmapped.
    bool run_engine_on(EAlgorithm algorithm, const ZubTextEnumerator::Iterator& begin,
                       const ZubTextEnumerator::Iterator& end, Ranges* ranges,
                       std::uint16_t match_flags, const ZubTextEnumerator::Iterator* base) const;
    bool run_on_string(EAlgorithm algorithm, const ZubDescStr& text, Ranges* ranges,
                       std::uint16_t match_flags, CZUBIODesc::Breaker* breaker) const;

    std::unique_ptr<Expression> m_expression; // never null
    // ASCII text every match starts with (may be empty), so that searches over bytes can
    // skip ahead to it.
    std::string m_prefix;
    // ASCII text every match contains (may be empty) when no match can hold a line feed
    // (with "." in the pattern: unless dot_matches_newline), so that searches over bytes
    // run the engine only on the lines holding it.
    std::string m_line_literal;
    bool m_line_literal_dot = false;
};
} // namespace Zub

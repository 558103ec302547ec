// The wordfile reader: line directives, settings lines consumed from the left, word lines,
// continuation lines and quoted items.
#include "extractor/WordFileReader.h"

#include "extractor/WordFilePatterns.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRangeString.h"
#include "Zub/zublib/text/ZubRegularExpression.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace RadOrideDuve::WordFile
{
namespace
{
using namespace Patterns;
using Ranges = Zub::RegularExpression::Ranges;

// The white space that trimming removes: space, tab, CR, LF, VT, FF.
constexpr std::uint32_t white_space[] = {32, 9, 13, 10, 11, 12};

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Numbers go into messages as text, because parameterize is given strings here.
ZubDescStr decimal(std::int64_t value)
{
    ZubDescStr text(ZubEnc::utf8);
    text.concat_signed(value, 10);
    return text;
}

// Trimming changes the string in place, so it runs on a copy. An empty text counts as blank; a
// no-break space does not, as it is missing from white_space.
bool is_blank(const ZubDescStr& text)
{
    ZubDescStr copy(text);
    copy.trim_chars(true, true, white_space, std::size(white_space));
    return copy.is_empty();
}

// Calls `visit(code_point, unit_position, unit_width)` for every character; a character cut
// by the end counts as one unit.
template <class Visit>
void for_each_char(const ZubDescStr& text, Visit&& visit)
{
    const std::uint64_t length = text.get_length();
    for (std::uint64_t position = 0; position < length;)
    {
        std::int32_t width = 0;
        const std::uint32_t code_point = text.get_char_at(position, &width);
        // A reported width of 0 still advances by one unit, so the loop ends on malformed text as
        // well.
        const std::uint64_t step = width > 0 ? std::uint64_t(width) : 1;
        visit(code_point, position, step);
        position += step;
    }
}

// The first `count` code points (fewer for a shorter text).
std::vector<std::uint32_t> first_chars(const ZubDescStr& text, std::size_t count)
{
    // Decoding stops after `count` characters, which keeps a test of a line's start cheap however
    // long the line is.
    std::vector<std::uint32_t> chars;
    std::uint64_t position = 0;
    while (chars.size() < count && position < text.get_length())
    {
        std::int32_t width = 0;
        chars.push_back(text.get_char_at(position, &width));
        position += width > 0 ? std::uint64_t(width) : 1;
    }
    return chars;
}

bool starts_with(const ZubDescStr& text, const char* prefix)
{
    // Each byte of the prefix is compared with a whole code point, so the prefix must be ASCII.
    // Case matters, and a text shorter than the prefix gives false.
    const std::vector<std::uint32_t> chars = first_chars(text, std::char_traits<char>::length(prefix));
    for (std::size_t i = 0; prefix[i] != 0; ++i)
        if (i >= chars.size() || chars[i] != std::uint32_t(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Accented and other non-ASCII letters are refused, so a line such as "/é" is not taken for a
// settings line.
bool is_ascii_letter(std::uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(std::uint32_t c)
{
    return c >= '0' && c <= '9';
}

// The characters of a settings line: where each starts, and what a drop-by-drop walk over
// the line needs in linear time.
class LineChars
{
public:
    // Builds all tables in one pass for each, so that the later queries need only binary searches.
    explicit LineChars(const ZubDescStr& line) : m_length(line.get_length())
    {
        std::vector<std::uint32_t> chars;
        for_each_char(line,
                      [&](std::uint32_t c, std::uint64_t position, std::uint64_t)
                      {
                          chars.push_back(c);
                          m_starts.push_back(position);
                      });
        // Token ends (the next ASCII white space; \s of the engine stops no later).
        m_token_ends.resize(chars.size());
        // Walking backwards lets each character inherit the end of the run to its right. For "ab
        // c" the ends are 2, 2, 2, 4: the space at 2 closes the run "ab", and "c" runs to the end
        // of the line.
        std::uint64_t end = m_length;
        for (std::size_t i = chars.size(); i-- > 0;)
        {
            if (is_white_space(chars[i]))
                end = m_starts[i];
            m_token_ends[i] = end;
        }
        static constexpr char tag[] = "_lang";
        // Tests the five characters of the tag at each position; the bound i + 5 keeps chars[i +
        // k] inside the vector.
        for (std::size_t i = 0; i + 5 <= chars.size(); ++i)
        {
            std::size_t k = 0;
            // Only A to Z are folded to lower case, so 'L' (76) becomes 'l' (108) while '_' is
            // compared as it stands.
            while (k < 5 && (chars[i + k] | (chars[i + k] >= 'A' && chars[i + k] <= 'Z' ? 0x20 : 0)) ==
                                std::uint32_t(tag[k]))
                ++k;
            if (k == 5)
                m_tags.push_back(m_starts[i]);
        }
    }

    // The number of characters before unit `units`.
    std::uint64_t chars_before(std::uint64_t units) const
    {
        // Counts the starts below `units`. With characters starting at 0, 2 and 3, unit 3 gives 2,
        // which is also the index of the character that starts there.
        return std::uint64_t(std::lower_bound(m_starts.begin(), m_starts.end(), units) - m_starts.begin());
    }

    // False when the language-tag setting cannot match at unit `start`: the run of non-space
    // characters there holds no "_LANG" after its first character. Keeps the walk over a long
    // run linear, where the engine would scan the run again at every dropped character.
    bool language_tag_possible(std::uint64_t start) const
    {
        const std::size_t i = chars_before(start);
        if (i >= m_starts.size())
            return false;
        // The search is strictly after `start` because the pattern wants at least one character
        // before "_LANG". In "C_LANG x" the tag is at 1 and its end, 6, equals the end of the run:
        // from 0 a match is possible, from 1 it is not.
        const auto tag = std::upper_bound(m_tags.begin(), m_tags.end(), start);
        return tag != m_tags.end() && *tag + 5 <= m_token_ends[i];
    }

private:
    static bool is_white_space(std::uint32_t c)
    {
        return std::find(std::begin(white_space), std::end(white_space), c) != std::end(white_space);
    }

    std::uint64_t m_length;
    // Filled from left to right and so ascending, as m_tags is; the binary searches depend on
    // that.
    std::vector<std::uint64_t> m_starts;     // unit position of each character
    std::vector<std::uint64_t> m_token_ends; // per character: unit end of its run of non-space
    std::vector<std::uint64_t> m_tags;       // unit positions of "_lang", any ASCII case
};

// A group that took no part in the match has the largest value as its start. This tells it apart
// from a group that matched an empty text.
bool has_group(const Ranges& ranges, unsigned long index)
{
    return index < ranges.nb_elem() &&
           ranges[index].start != std::numeric_limits<unsigned long long>::max();
}

// A group that took no part gives an empty string, so callers that need to know whether it matched
// must ask has_group.
ZubDescStr group(const ZubDescStr& text, const Ranges& ranges, unsigned long index)
{
    ZubDescStr result(text.get_encoding());
    if (has_group(ranges, index))
        result.assign_mid(text, ranges[index].start, ranges[index].length);
    return result;
}

// The end (in units) of the whole match.
std::uint64_t match_end(const Ranges& ranges)
{
    return ranges[0].start + ranges[0].length;
}

// The pieces of `text` between spaces, empty ones left out.
template <class Add>
void split_at_spaces(const ZubDescStr& text, Add&& add)
{
    // Only the space separates: two words with a tab between them stay one piece.
    if (text.is_empty())
        return;
    CZUBList<ZubDescStr> pieces;
    text.split(pieces, utf8(" "));
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        if (!it->is_empty())
            add(*it);
}

// The reader keeps pointers to elements returned here (m_language, m_word_list) while the lists go
// on growing, so it relies on the list not moving its elements.
template <class T>
T& append(CZUBList<T>& list)
{
    return list.NewEmptyTail()->value;
}

// Steps through the list from its head without checking the end; `index` must be below Count().
template <class T>
T& element(CZUBList<T>& list, int index)
{
    auto it = list.Begin();
    for (int i = 0; i < index; ++i)
        ++it;
    return *it;
}
} // namespace

// Holds the compiled patterns, indexed by the enumerators of WordFilePatterns.h. Reader's
// constructor fills them, and each ReadRun sees them through a const reference.
struct Reader::SImpl
{
    std::array<Zub::RegularExpression, line_pattern_count> line;
    std::array<Zub::RegularExpression, setting_pattern_count> setting;
    Zub::RegularExpression quoted_item;
    Zub::RegularExpression slash_non_letters;

    // The `continuous` flag ties the match to the first character, which is why the patterns carry
    // no "^" of their own.
    bool matches(const Zub::RegularExpression& expression, const ZubDescStr& text,
                 Ranges& ranges) const
    {
        return expression.search(text, &ranges, Zub::RegularExpression::continuous);
    }
};

namespace
{
// Turns an error code into an exception, so that Reader's constructor can abandon a half-built set
// of patterns.
void compile(Zub::RegularExpression& expression, const char* pattern)
{
    const ZubError error = expression.compile(utf8(pattern), Zub::RegularExpression::case_insensitive);
    if (error.code() != 0)
        throw error;
}

// One read: the state and the handling of each kind of line.
class ReadRun
{
public:
    // Stores references to the patterns and the output list, so both must outlive the run. An
    // object serves one text only, as m_lines and the current language are never reset.
    ReadRun(const Reader::SImpl& patterns, CZUBList<SLanguage>& languages, bool strict,
            IWordFileObserver* observer)
        : m_patterns(patterns), m_languages(languages), m_strict(strict), m_observer(observer)
    {
    }

    ZubError run(const ZubDescStr& text);

private:
    // Raises a message that `strict` makes fatal: false when reading must stop (m_error set).
    bool raise(int level, const ZubDescStr& message)
    {
        // Strict reading turns the message into the error and does not call the observer.
        // Otherwise the message goes to the observer, if there is one, and reading continues.
        if (m_strict)
        {
            m_error = ZubError(1090, message);
            return false;
        }
        if (m_observer)
            m_observer->report(level, message);
        return true;
    }

    // For errors that end the read whether strict or not. It returns false so that a handler can
    // set m_error and stop in one statement.
    bool fail(const ZubDescStr& message)
    {
        m_error = ZubError(1090, message);
        return false;
    }

    // Creates the language on first use, so a directive that comes before a language setting still
    // has a record to fill.
    SLanguage& language()
    {
        if (m_language == nullptr)
            m_language = &append(m_languages);
        return *m_language;
    }

    ZubDescStr line_number() const { return decimal(std::int64_t(m_index) + 1); }

    // `value` followed by every next line that does not start with "/" (consumed; those not
    // blank appended after one space).
    ZubDescStr with_continuation(ZubDescStr value)
    {
        // Looks one line ahead, so the line with the slash is left for the main loop. Given ' "{"'
        // and then the lines '"("', an empty one and "/C1", the result is ' "{" "("' and m_index
        // rests on the empty line, from where the loop moves on to "/C1".
        while (m_index + 1 < m_lines.size() && !starts_with(m_lines[m_index + 1], "/"))
        {
            ++m_index;
            const ZubDescStr& next = m_lines[m_index];
            if (!is_blank(next))
            {
                value.concatc(utf8(" "));
                value.concatc(next);
            }
        }
        return value;
    }

    // Each quoted item at the start of `value`, in order, until one does not match.
    template <class Add>
    void quoted_items(ZubDescStr value, Add&& add)
    {
        Ranges ranges;
        // Each round cuts the matched item off the front and tries again, so text after the first
        // mismatch is dropped without a message. '"a" "b","c"' gives a, b and c.
        while (m_patterns.matches(m_patterns.quoted_item, value, ranges))
        {
            add(group(value, ranges, 1));
            const std::uint64_t end = match_end(ranges);
            // A match of length zero would leave `value` unchanged and repeat forever.
            if (end == 0)
                break;
            value = value.mid(end);
        }
    }

    // The return value says only whether reading may go on; whether the line was a directive is
    // told by m_handled.
    bool line_directive(const ZubDescStr& line);
    bool apply_line_directive(int pattern, const ZubDescStr& line, const Ranges& ranges);
    bool settings_line(const ZubDescStr& line);
    // On entry `consumed_end` is the end of the match in `rest`. A setting that also takes text
    // behind its match moves it forward, and settings_line continues from there.
    bool apply_setting(int pattern, ZubDescStr& rest, const Ranges& ranges,
                       std::uint64_t& consumed_end);
    bool word_line(const ZubDescStr& line);

    const Reader::SImpl& m_patterns;
    CZUBList<SLanguage>& m_languages;
    bool m_strict;
    IWordFileObserver* m_observer;

    std::vector<ZubDescStr> m_lines;
    std::size_t m_index = 0; // 0-based index of the line being read
    // Null until the first language exists, then the language added last; settings and directives
    // write to it.
    SLanguage* m_language = nullptr;
    // Null until the first word list is opened, then the list opened last; word lines add to it.
    SWordList* m_word_list = nullptr;
    bool m_handled = false; // line_directive found a directive
    // Meaningful only after a handler has returned false.
    ZubError m_error;
};

// Splits the text into lines and gives each one that is not blank to the line directives first,
// then to settings_line or word_line. A handler that returns false ends the read with m_error.
ZubError ReadRun::run(const ZubDescStr& text)
{
    ZubDescStr normalised(text);
    // CR LF must be replaced before the single CR. In the other order one CR LF would become two
    // line ends, and every later line number in a message would be too high.
    normalised.replace(utf8("\r\n"), utf8("\n"));
    normalised.replace(utf8("\r"), utf8("\n"));
    CZUBList<ZubDescStr> lines;
    normalised.split(lines, utf8("\n"));
    for (auto it = lines.Begin(); it != lines.End(); ++it)
        m_lines.push_back(*it);

    // Loops by index because with_continuation advances m_index past the lines it has used.
    for (m_index = 0; m_index < m_lines.size(); ++m_index)
    {
        const ZubDescStr line = m_lines[m_index];
        if (is_blank(line))
            continue;
        // When the first line that is not blank opens a language, such as "/L1", the record is
        // left to the language setting. Creating one here as well would put an empty language in
        // front of it.
        if (m_language == nullptr)
        {
            const std::vector<std::uint32_t> head = first_chars(line, 3);
            if (!(head.size() == 3 && head[0] == '/' && head[1] == 'L' && is_digit(head[2])))
                language();
        }
        if (!line_directive(line))
            return m_error;
        if (m_handled)
            continue;
        const std::vector<std::uint32_t> head = first_chars(line, 2);
        Ranges ranges;
        // Settings need a letter right after the slash, as in "/L1". Lines such as "/= /" or "// a
        // b" are word lines.
        const bool settings = head.size() == 2 && head[0] == '/' && is_ascii_letter(head[1]) &&
                              !starts_with(line, "// ") &&
                              !m_patterns.matches(m_patterns.slash_non_letters, line, ranges);
        if (!(settings ? settings_line(line) : word_line(line)))
            return m_error;
    }
    return ZubError();
}

bool ReadRun::line_directive(const ZubDescStr& line)
{
    m_handled = false;
    Ranges ranges;
    // The first pattern that matches takes the line, and the rest of them are not tried.
    for (int pattern = 0; pattern < line_pattern_count; ++pattern)
    {
        if (m_patterns.matches(m_patterns.line[pattern], line, ranges))
        {
            m_handled = true;
            return apply_line_directive(pattern, line, ranges);
        }
    }
    return true;
}

bool ReadRun::apply_line_directive(int pattern, const ZubDescStr& line, const Ranges& ranges)
{
    SLanguage& lang = language();
    const ZubDescStr group1 = group(line, ranges, 1);
    switch (pattern)
    {
    case word_list_line:
    {
        // The pattern admits any number of digits, so "/C99999999999" matches but does not fit 32
        // bits and ends the read.
        std::int32_t number = 0;
        if (!group1.to_int32(10, number))
            return fail(utf8("Invalid text Number $0").parameterize(line_number()));
        SWordList& list = append(lang.word_lists);
        list.number = number;
        // The quoted part may repeat, and its group keeps the last repetition. Without a quoted
        // part the list keeps its default name.
        const ZubDescStr name = group(line, ranges, 3);
        if (!name.is_empty())
            list.name = name;
        m_word_list = &list;
        return true;
    }
    case delimiters_line:
        // The pattern swallows one space after the "=". Further spaces, trailing ones included,
        // become delimiters, because the line has not been trimmed.
        for_each_char(group1, [&](std::uint32_t c, std::uint64_t, std::uint64_t)
                      { append(lang.delimiters).character = c; });
        return true;
    case function_string_line:
    case member_string_line:
    case label_string_line:
    case variable_string_line:
    {
        // A directive with nothing after the "=" still counts as handled but stores no empty
        // string.
        if (group1.is_empty())
            return true;
        CZUBList<SText>& list = pattern == function_string_line ? lang.function_strings
                                : pattern == member_string_line ? lang.member_strings
                                : pattern == label_string_line  ? lang.label_strings
                                                                : lang.variable_strings;
        append(list).text = group1;
        return true;
    }
    case regexp_type_line:
        // "perl" is stored as 0 and any other word as 2.
        lang.regexp_type = group1.compare(utf8("perl"), 1) == 0 ? 0 : 2;
        return true;
    case indent_strings_line:
    {
        // Groups 2 and 3 are the Indent and Unindent alternatives; with neither present the line
        // is an Ignore one, kind 2. Group 5 is the optional " SOL".
        const std::int32_t kind = has_group(ranges, 2) ? 0 : has_group(ranges, 3) ? 1 : 2;
        const bool at_line_start = has_group(ranges, 5);
        quoted_items(with_continuation(line.mid(match_end(ranges))),
                     [&](const ZubDescStr& item)
                     {
                         SIndentation& indentation = append(lang.indentations);
                         indentation.kind = kind;
                         indentation.text = item;
                         indentation.at_line_start = at_line_start;
                     });
        return true;
    }
    case fold_strings_line:
    {
        // "Comment" is captured by group 1 in the Open form and by group 2 in the Close form. The
        // two words themselves have no group, so the kind is read from the start of the matched
        // text.
        const bool comment = has_group(ranges, 1) || has_group(ranges, 2);
        const ZubDescStr matched = group(line, ranges, 0);
        const std::int32_t kind = matched.compare(utf8("/Open"), 1, true) == 0    ? 0
                                  : matched.compare(utf8("/Close"), 1, true) == 0 ? 1
                                                                                   : 2;
        quoted_items(with_continuation(line.mid(match_end(ranges))),
                     [&](const ZubDescStr& item)
                     {
                         SFoldString& fold = append(lang.fold_strings);
                         fold.kind = kind;
                         fold.code_fold = comment ? 0 : 1;
                         fold.text = item;
                     });
        return true;
    }
    case marker_characters_line:
    {
        std::vector<std::uint32_t> chars;
        for_each_char(group1, [&](std::uint32_t c, std::uint64_t, std::uint64_t)
                      { chars.push_back(c); });
        // Characters are paired in order: "()[]" gives the pairs ( ) and [ ]. With "()[" the first
        // pair is stored before the odd count ends the read.
        for (std::size_t i = 0; i + 1 < chars.size(); i += 2)
        {
            SMarkerCharacters& pair = append(lang.marker_characters);
            pair.open = chars[i];
            pair.close = chars[i + 1];
        }
        if (chars.size() % 2 != 0)
            return fail(
                utf8("Markers string $0 does not contain an even number of markers, at line $1")
                    .parameterize(2, group1, line_number()));
        return true;
    }
    case double_asterisk_line:
        split_at_spaces(group1, [&](const ZubDescStr& piece)
                        { append(lang.keyword_prefixes).text = piece; });
        return true;
    case brace_strings_line:
    {
        const bool open = group(line, ranges, 0).compare(utf8("/Open"), 1, true) == 0;
        // Counting starts at 0 on each line, so the n-th closing string joins the n-th opening
        // one. Open "{" "(" followed by Close "}" ")" gives two records, and a second Open line
        // would overwrite the opening strings from the first record on.
        int index = 0;
        quoted_items(with_continuation(line.mid(match_end(ranges))),
                     [&](const ZubDescStr& item)
                     {
                         // The index grows by one per item, so a single new record is enough to
                         // make it valid.
                         if (index >= lang.brace_matchings.Count())
                             append(lang.brace_matchings);
                         SBraceMatching& braces = element(lang.brace_matchings, index++);
                         (open ? braces.open : braces.close) = item;
                     });
        return true;
    }
    default:
        return true;
    }
}

// Takes settings off the left end one at a time. Where none matches it drops a character and tries
// again, and the dropped stretch is reported as a whole. In '/L1"C" foo Nocase' the language ends
// before unit 6, "foo " is reported at position 7, then Nocase is applied.
bool ReadRun::settings_line(const ZubDescStr& line)
{
    // Offsets are units of the line, counted from 0 at the slash; reported as characters.
    ZubDescStr trimmed(line);
    // Only the right end is trimmed, which leaves offsets in `trimmed` equal to those in `line`.
    trimmed.trim_chars(false, true, white_space, std::size(white_space));
    const std::uint64_t line_end = trimmed.get_length();
    ZubDescStr rest = trimmed.mid(1);
    std::uint64_t consumed = 1;
    const LineChars chars(trimmed);
    auto report_dropped = [&]() -> bool
    {
        // `rest` is always a tail of `trimmed`, so its position follows from the two lengths and
        // needs no counter. In the example above 17 - 6 = 11 when "Nocase" is reached, and units 7
        // to 10 were dropped.
        const std::uint64_t position = line_end - rest.get_length();
        if (position <= consumed)
            return true;
        ZubDescStr dropped;
        dropped.assign_range(trimmed, consumed, position);
        return raise(1, utf8("unrecognized commands at line $0 at position $2: $1")
                            .parameterize(3, line_number(), dropped,
                                          decimal(std::int64_t(chars.chars_before(consumed)))));
    };

    Ranges ranges;
    while (!rest.is_empty())
    {
        int found = -1;
        // A match of length zero is not accepted, since it would consume nothing and the outer
        // loop would not advance.
        for (int pattern = 0; pattern < setting_pattern_count && found < 0; ++pattern)
            if ((pattern != language_tag_setting ||
                 chars.language_tag_possible(line_end - rest.get_length())) &&
                m_patterns.matches(m_patterns.setting[pattern], rest, ranges) && ranges[0].length != 0)
                found = pattern;
        if (found < 0)
        {
            // Drops one whole character, which may be several units wide, and the white space
            // after it.
            std::int32_t width = 0;
            rest.get_char_at(0, &width);
            rest = rest.mid(width > 0 ? std::uint64_t(width) : 1);
            rest.trim_chars(true, false, white_space, std::size(white_space));
            continue;
        }
        // Reports before applying, so messages come in line order and a strict read stops before
        // it stores the setting behind the unknown text.
        if (!report_dropped())
            return false;
        std::uint64_t end = match_end(ranges);
        if (!apply_setting(found, rest, ranges, end))
            return false;
        rest = rest.mid(end);
        rest.trim_chars(true, false, white_space, std::size(white_space));
        // Taken after the trimming, so white space between two settings does not count as dropped
        // text.
        consumed = line_end - rest.get_length();
    }
    // Covers unknown text at the end of the line, which no later match would report.
    return report_dropped();
}

bool ReadRun::apply_setting(int pattern, ZubDescStr& rest, const Ranges& ranges,
                            std::uint64_t& consumed_end)
{
    const ZubDescStr group1 = group(rest, ranges, 1);
    // Handled before language() is called, because that call would add an unwanted empty language
    // when none exists yet.
    if (pattern == language_setting)
    {
        std::int32_t number = 0;
        if (!group1.to_int32(10, number))
            return fail(utf8("Invalid text language at line $0").parameterize(line_number()));
        // From here on the rest of the line and the following lines fill the new record.
        m_language = &append(m_languages);
        m_language->number = number;
        m_language->name = group(rest, ranges, 3);
        return true;
    }
    SLanguage& lang = language();
    switch (pattern)
    {
    case line_comment_setting:
    case line_comment_alt_setting:
    {
        SLineComment& comment = append(lang.line_comments);
        comment.text = group1;
        comment.alternate = pattern == line_comment_alt_setting;
        return true;
    }
    case preceding_chars_setting:
    {
        // "^" makes the next character literal and is not stored itself: "a^]b" gives "a]b", and
        // "^^" gives one "^".
        bool escaped = false;
        for_each_char(group1,
                      [&](std::uint32_t c, std::uint64_t position, std::uint64_t width)
                      {
                          if (c == '^' && !escaped)
                          {
                              escaped = true;
                              return;
                          }
                          escaped = false;
                          ZubDescStr character;
                          character.assign_mid(group1, position, width);
                          lang.line_comment_preceding_chars += character;
                      });
        return true;
    }
    case valid_columns_setting:
    {
        ZubRangeString<int> columns;
        // Clears any description left by earlier work on this thread, so the text read after a
        // failure comes from this parse.
        ZubError::clear_thread_description();
        const int code = columns.parse(group(rest, ranges, 2), utf8(","));
        if (code != 0)
        {
            // The parse error's own text, or the code's message when it left none.
            const ZubDescStr message = ZubError::get_thread_description().message;
            const ZubDescStr reason = message.is_empty()
                                          ? ZubDescriptiveError(code, nullptr).get_full_text()
                                          : ZubDescriptiveError(code, message).get_full_text();
            return fail(utf8("syntax error in colum list at line $0: $1")
                            .parameterize(2, line_number(), reason));
        }
        // The array gets its full size first and is then filled in step with the iterator. A range
        // holds its first column and a count: columns 1 to 5 become 1 and 5.
        lang.line_comment_valid_columns.allocate(std::uint32_t(columns.GetIntervalCount()));
        std::uint32_t i = 0;
        for (auto it = columns.Begin(); !it.IsEnd(); ++it, ++i)
        {
            // "-" alone covers every int: the count saturates rather than overflow.
            const std::int64_t count = std::int64_t(it.Last()) - it.First() + 1;
            lang.line_comment_valid_columns[i] =
                SColumnRange{it.First(), std::int32_t(std::min<std::int64_t>(
                                             count, std::numeric_limits<std::int32_t>::max()))};
        }
        return true;
    }
    case line_comment_num_setting:
    {
        // The pattern allows only the digits 1 to 5, so the subtraction gives a length from 1 to
        // 5.
        const std::uint64_t wanted = group1.get_char_at(0) - '0';
        // The comment text begins right behind the digit and is not trimmed: "Line Comment Num =
        // 3REM x" yields "REM".
        const ZubDescStr after = rest.mid(consumed_end);
        std::uint64_t taken = 0, units = 0;
        // Counts characters but records units, since assign_left and consumed_end both work in
        // units.
        for_each_char(after,
                      [&](std::uint32_t, std::uint64_t position, std::uint64_t width)
                      {
                          if (taken < wanted)
                          {
                              ++taken;
                              units = position + width;
                          }
                      });
        // Unless reading is strict, a text that is too short is reported and then used as it is.
        if (taken < wanted &&
            !raise(2, utf8("invalid line comment num at line $0(too small): $1")
                          .parameterize(2, line_number(), after)))
            return false;
        SLineComment& comment = append(lang.line_comments);
        comment.text.assign_left(after, units);
        // Moves the end past the comment text, which settings_line would otherwise read as further
        // settings.
        consumed_end += units;
        return true;
    }
    case block_comment_setting:
    {
        // Record 0 is the main pair and record 1 the alternate one. If the Alt form comes first,
        // the loop below also creates an empty record 0 to keep these places.
        const int index = group(rest, ranges, 2).compare(utf8("Alt ")) == 0 ? 1 : 0;
        while (lang.block_comments.Count() < index + 1)
            append(lang.block_comments);
        // On fills the opening string and Off the closing one, so the two settings complete the
        // same record.
        SBlockComment& comment = element(lang.block_comments, index);
        (group1.compare(utf8("On")) == 0 ? comment.open : comment.close) = group(rest, ranges, 3);
        return true;
    }
    case file_extensions_setting:
        // The pattern takes the whole rest of the line, so nothing on it is left to read once
        // m_index has moved to the continuation lines. File names do not continue.
        split_at_spaces(with_continuation(group1), [&](const ZubDescStr& piece)
                        { append(lang.file_extensions).text = piece; });
        return true;
    case file_names_setting:
        split_at_spaces(group1, [&](const ZubDescStr& piece) { append(lang.file_names).text = piece; });
        return true;
    case string_chars_setting:
        for_each_char(group1, [&](std::uint32_t c, std::uint64_t, std::uint64_t)
                      { append(lang.string_chars).character = c; });
        return true;
    case case_setting:
        // Group 1 is present only for "Nocase"; a plain "case" turns case sensitivity on.
        lang.case_sensitive = !has_group(ranges, 1);
        return true;
    case no_quote_setting:
        lang.no_quote = true;
        return true;
    case multi_line_strings_setting:
        // EnableMLS is stored as 0 and DisableMLS as 1.
        lang.multi_line_strings = has_group(ranges, 1) ? 0 : 1;
        return true;
    case string_literal_prefix_setting:
        lang.string_literal_prefix = group1;
        return true;
    case language_tag_setting:
        lang.language_tag = group1;
        return true;
    case spell_setting:
        lang.spell_as_you_type = true;
        return true;
    case nest_block_comments_setting:
        lang.nest_block_comments = true;
        return true;
    case escape_char_setting:
        // The pattern requires one character here, so position 0 exists; its code point is stored.
        lang.escape_char = std::int32_t(group1.get_char_at(0));
        return true;
    default: // colours and font style: consumed, nothing stored
        // Matching these settings still matters: without a pattern they would be reported as
        // unrecognized commands.
        return true;
    }
}

bool ReadRun::word_line(const ZubDescStr& line)
{
    // A strict read skips this guess and treats such a line as words.
    if (!m_strict)
    {
        // The longest run of one repeated non-space character; spaces do not break it.
        std::uint32_t run_char = 0;
        std::uint64_t run = 0, longest = 0;
        for_each_char(line,
                      [&](std::uint32_t c, std::uint64_t, std::uint64_t)
                      {
                          if (c == ' ')
                              return;
                          // A different character starts a new run at 1, while spaces are passed
                          // over: "== ==" counts as 4.
                          run = (run != 0 && c == run_char) ? run + 1 : 1;
                          run_char = c;
                          longest = std::max(longest, run);
                      });
        // A run of 20 is still read as words; 21 is the first length that drops the line.
        if (longest >= 21)
        {
            if (m_observer)
                m_observer->report(1, utf8("ignored line $0 probably a comment: $1")
                                          .parameterize(2, line_number(), line));
            return true;
        }
    }
    // The "// " prefix lets a line hold words that begin with a slash: "// /= //" gives the words
    // "/=" and "//".
    const ZubDescStr words = starts_with(line, "// ") ? line.mid(3) : line;
    // With no list open the words have nowhere to go; unless reading is strict they are reported
    // and skipped.
    if (m_word_list == nullptr)
        return raise(2, utf8("Found words before word list opening at line $0: $1")
                            .parameterize(2, line_number(), words));
    split_at_spaces(words, [&](const ZubDescStr& piece) { append(m_word_list->words).text = piece; });
    return true;
}
} // namespace

Reader::Reader() : m_impl(new SImpl)
{
    // The destructor does not run for an object whose constructor throws, so the patterns must be
    // freed here before the exception is passed on.
    try
    {
        for (int i = 0; i < line_pattern_count; ++i)
            compile(m_impl->line[i], line_patterns[i]);
        for (int i = 0; i < setting_pattern_count; ++i)
            compile(m_impl->setting[i], setting_patterns[i]);
        compile(m_impl->quoted_item, quoted_item_pattern);
        compile(m_impl->slash_non_letters, slash_non_letters_pattern);
    }
    catch (...)
    {
        delete m_impl;
        throw;
    }
}

Reader::~Reader()
{
    delete m_impl;
}

ZubError Reader::read(const ZubDescStr& text, CZUBList<SLanguage>& languages, bool strict,
                      IWordFileObserver* observer)
{
    // A new ReadRun for each call means that no language, word list or line index carries over
    // from an earlier read.
    ReadRun run(*m_impl, languages, strict, observer);
    try
    {
        return run.run(text);
    }
    catch (const ZubError& error)
    {
        // A ZubError thrown while reading becomes the return value. Other exceptions, such as a
        // failed allocation in a standard container, pass through to the caller.
        return error;
    }
}
} // namespace RadOrideDuve::WordFile

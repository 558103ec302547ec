// Zub::RegularExpression: compiling through Boost.Regex over wide characters, the forward
// and backward searches over text enumerators, and pattern escaping.
#include "Zub/zublib/text/ZubRegularExpression.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubSingleByteCodePage.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <array>
#include <cctype>
#include <boost/regex.hpp>
#include <cstring>
#include <exception>
#include <locale>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
using Iterator = ZubTextEnumerator::Iterator;
using IterationContext = ZubTextEnumerator::IterationContext;

// Buffers of the iteration contexts the searches make themselves.
constexpr std::uint32_t k_search_buffers = 4;

constexpr char k_message_with_position[] =
    "could not parse regular expression, because of error: $0 at position $1";
constexpr char k_message[] = "could not parse regular expression, because of error: $0";

// Case folding beyond ASCII needs a UTF-8 locale: the process's classic "C" locale folds
// ASCII only. Made once; std::locale copies are safe on any thread.
const std::locale& regex_locale()
{
    static const std::locale locale = []
    {
        try
        {
            return std::locale("C.UTF-8");
        }
        catch (const std::runtime_error&)
        {
            return std::locale::classic();
        }
    }();
    return locale;
}

// The engine's 8-bit message (wide pattern characters are cut to their low byte in it):
// each byte taken as the Latin-1 character of that value, so that any byte converts.
ZubDescStr engine_text(const char* message)
{
    std::wstring wide;
    for (const char* p = message; p && *p; ++p)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return ZubDescStr(wide.c_str(), wide.size());
}

ZubError short_failure(int code, const char* message)
{
    return ZubError(code, zub_translate(k_message), engine_text(message));
}

// Runs `body`; exceptions of the engine come out as the mapped ZubError (description
// recorded). ZubError and anything else pass through unchanged.
template <class Body>
void call_engine(Body&& body)
{
    try
    {
        body();
    }
    catch (const boost::regex_error& error)
    {
        const std::ptrdiff_t position = error.position() < 0 ? 0 : error.position();
        throw ZubError(1090, zub_translate(k_message_with_position), engine_text(error.what()),
                       ZubDescStr::from_integer(static_cast<std::uint64_t>(position), 10));
    }
    catch (const std::runtime_error& error)
    {
        throw short_failure(1090, error.what());
    }
    catch (const std::bad_alloc& error)
    {
        throw short_failure(1024, error.what());
    }
    catch (const std::exception& error)
    {
        throw short_failure(1001, error.what());
    }
}

boost::regex_constants::syntax_option_type syntax_options(unsigned flags)
{
    flags &= 0xFF;
    // Boost honours icase together with literal; a literal pattern is case-sensitive here.
    if (flags & Zub::RegularExpression::literal)
        return boost::regex_constants::literal;
    boost::regex_constants::syntax_option_type options = boost::regex_constants::normal;
    if (!(flags & Zub::RegularExpression::multi_line))
        options |= boost::regex_constants::no_mod_m;
    if (flags & Zub::RegularExpression::case_insensitive)
        options |= boost::regex_constants::icase;
    return options;
}

boost::regex_constants::match_flag_type engine_match_flags(std::uint16_t flags)
{
    using Z = Zub::RegularExpression;
    namespace rc = boost::regex_constants;
    rc::match_flag_type result = rc::match_default;
    if (!(flags & Z::dot_matches_newline))
        result |= rc::match_not_dot_newline;
    if (flags & Z::not_bol)
        result |= rc::match_not_bol;
    if (flags & Z::not_eol)
        result |= rc::match_not_eol;
    if (flags & Z::not_bow)
        result |= rc::match_not_bow;
    if (flags & Z::not_eow)
        result |= rc::match_not_eow;
    if (flags & Z::no_subs)
        result |= rc::match_nosubs;
    if (flags & Z::continuous)
        result |= rc::match_continuous;
    // With a code point before it, the range start is not the start of the text either
    // ("\A" and "^" outside multi-line mode).
    if (flags & Z::previous_avail)
        result |= rc::match_prev_avail | rc::match_not_bob;
    return result;
}

// ---- Code points of single-byte code pages ------------------------------------------

using CodePointTable = std::array<std::uint32_t, 256>;

const CodePointTable& identity_table()
{
    static const CodePointTable table = []
    {
        CodePointTable t{};
        for (std::uint32_t b = 0; b < 256; ++b)
            t[b] = b;
        return t;
    }();
    return table;
}

// The code point of every byte of a single-byte code page, so that a pattern (always
// Unicode) finds the page's characters: "€" finds byte 80 of a Windows-1252 text. A byte
// the page does not define stands for itself. Built once per encoding (any thread).
const CodePointTable& code_point_table(EEncoding encoding)
{
    if (encoding == ZubEnc::us_ascii || encoding == ZubEnc::raw_bytes || encoding == 28591)
        return identity_table();
    static std::mutex lock;
    static std::map<EEncoding, std::unique_ptr<CodePointTable>> tables;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CodePointTable>& slot = tables[encoding];
    if (slot)
        return *slot;
    auto table = std::make_unique<CodePointTable>(identity_table());
    if (const ZubSingleByteCodePage* page = ZubSingleByteCodePage::find(encoding))
    {
        for (std::uint32_t b = 0; b < 256; ++b)
            (*table)[b] = page->to_unicode(static_cast<std::uint8_t>(b));
    }
    else
    {
        for (std::uint32_t b = 0x80; b < 256; ++b)
        {
            const auto byte = static_cast<std::uint8_t>(b);
            ZubDescStr one(&byte, 1, encoding);
            if (one.convert_to(ZubEnc::utf32_le, true) == 0 && one.get_byte_length() == 4)
            {
                const std::uint8_t* p = one.get_data();
                (*table)[b] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                              std::uint32_t{p[1]} << 8 | p[0];
            }
        }
        ZubError::clear_thread_description();
    }
    slot = std::move(table);
    return *slot;
}

// ---- Engine iterators ------------------------------------------------------------------

// The bytes of one block of UTF-8 that a search runs on directly.
struct SBlock
{
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

// Thrown by Utf8Cursor at a sequence it does not decode (anything not well-formed UTF-8):
// the search is then run again over the general iterator, whose answer for such text
// stands. Deliberately no std::exception, so that the engine's error mapping lets it by.
struct SNotPlainUtf8
{
};

// The iterator types of the engine's cursors: code points by value, bidirectional like
// the general iterator, so that the engine works (and counts its complexity) exactly as
// there.
struct SCodePointCursor
{
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = wchar_t;
};

// Cursor over well-formed UTF-8 in one block.
class Utf8Cursor : public SCodePointCursor
{
public:
    Utf8Cursor() = default;
    Utf8Cursor(const std::uint8_t* p, const SBlock* block) : m_p(p), m_block(block) {}

    wchar_t operator*() const
    {
        if (m_p == m_block->end) [[unlikely]]
            return 0;
        if (*m_p < 0x80)
            return static_cast<wchar_t>(*m_p);
        std::uint32_t code_point;
        decode(m_p, code_point);
        return static_cast<wchar_t>(code_point);
    }
    Utf8Cursor& operator++()
    {
        if (*m_p < 0x80)
        {
            ++m_p;
            return *this;
        }
        std::uint32_t code_point;
        m_p += decode(m_p, code_point);
        return *this;
    }
    Utf8Cursor operator++(int)
    {
        Utf8Cursor old = *this;
        ++*this;
        return old;
    }
    Utf8Cursor& operator--()
    {
        if (m_p == m_block->begin) [[unlikely]]
            throw SNotPlainUtf8{};
        const std::uint8_t* from = m_p;
        --m_p;
        if (*m_p < 0x80)
            return *this;
        while ((*m_p & 0xC0) == 0x80 && from - m_p < 4 && m_p > m_block->begin)
            --m_p;
        std::uint32_t code_point;
        if (m_p + decode(m_p, code_point) != from)
            throw SNotPlainUtf8{};
        return *this;
    }
    Utf8Cursor operator--(int)
    {
        Utf8Cursor old = *this;
        --*this;
        return old;
    }
    bool operator==(const Utf8Cursor& other) const { return m_p == other.m_p; }
    bool operator!=(const Utf8Cursor& other) const { return m_p != other.m_p; }

    const std::uint8_t* bytes() const { return m_p; }

private:
    static bool is_trail(std::uint8_t b) { return (b & 0xC0) == 0x80; }

    // Width of the well-formed multi-byte sequence at p (first byte 0x80 or above) with
    // its code point; throws SNotPlainUtf8 for anything else, a sequence cut by the
    // block's end included.
    std::uint32_t decode(const std::uint8_t* p, std::uint32_t& code_point) const
    {
        const std::ptrdiff_t left = m_block->end - p;
        const std::uint8_t b = p[0];
        if (b >= 0xC2 && b <= 0xDF)
        {
            if (left >= 2 && is_trail(p[1]))
            {
                code_point = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu);
                return 2;
            }
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            if (left >= 3 && is_trail(p[1]) && is_trail(p[2]))
            {
                code_point = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
                if (code_point >= 0x800 && (code_point < 0xD800 || code_point > 0xDFFF))
                    return 3;
            }
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            if (left >= 4 && is_trail(p[1]) && is_trail(p[2]) && is_trail(p[3]))
            {
                code_point = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 |
                             (p[3] & 0x3Fu);
                if (code_point >= 0x10000 && code_point <= 0x10FFFF)
                    return 4;
            }
        }
        throw SNotPlainUtf8{};
    }

    const std::uint8_t* m_p = nullptr;
    const SBlock* m_block = nullptr;
};

// Reads each byte of a single-byte code page as the code point of the page's table.
// `Base`: a pointer into one block, or the general iterator (which answers the raw byte)
// for a text of several blocks.
template <class Base>
class MappedBytes : public SCodePointCursor
{
public:
    MappedBytes() = default;
    MappedBytes(const Base& base, const CodePointTable* table) : m_base(base), m_table(table) {}

    wchar_t operator*() const
    {
        return static_cast<wchar_t>((*m_table)[static_cast<std::uint8_t>(*m_base)]);
    }
    MappedBytes& operator++()
    {
        ++m_base;
        return *this;
    }
    MappedBytes operator++(int)
    {
        MappedBytes old = *this;
        ++m_base;
        return old;
    }
    MappedBytes& operator--()
    {
        --m_base;
        return *this;
    }
    MappedBytes operator--(int)
    {
        MappedBytes old = *this;
        --m_base;
        return old;
    }
    bool operator==(const MappedBytes& other) const { return m_base == other.m_base; }
    bool operator!=(const MappedBytes& other) const { return !(m_base == other.m_base); }

    const Base& base() const { return m_base; }

private:
    Base m_base{};
    const CodePointTable* m_table = nullptr;
};
using ByteCursor = MappedBytes<const std::uint8_t*>;
using MappedIterator = MappedBytes<Iterator>;

// Positions in code units of the iterators the engine ran on.
struct SPositions
{
    const std::uint8_t* block_bytes = nullptr; // the cursors' block ...
    std::uint64_t block_start = 0;             // ... and its first unit's position

    std::uint64_t operator()(const Iterator& it) const { return it.get_position(); }
    std::uint64_t operator()(const MappedIterator& it) const { return it.base().get_position(); }
    std::uint64_t operator()(const ByteCursor& it) const { return at(it.base()); }
    std::uint64_t operator()(const Utf8Cursor& it) const { return at(it.bytes()); }
    std::uint64_t at(const std::uint8_t* p) const
    {
        return block_start + static_cast<std::uint64_t>(p - block_bytes);
    }
};

template <class It>
void fill_ranges(const boost::match_results<It>& results, const SPositions& position_of,
                 Zub::RegularExpression::Ranges& ranges)
{
    const auto count = static_cast<std::uint32_t>(results.size());
    if (!ranges.allocate(count))
        throw ZubError(1024, "in Zub::RegularExpression, group ranges");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto& group = results[i];
        if (!group.matched)
        {
            ranges[i] = {ZUB_TEXT_NO_POSITION, ZUB_TEXT_NO_POSITION};
            continue;
        }
        const std::uint64_t start = position_of(group.first);
        ranges[i] = {start, position_of(group.second) - start};
    }
}

// One run of the engine over [begin, end) (`base`: where the text seen starts, searches
// only).
template <class It>
bool run_engine(bool search, const boost::wregex& expression, const It& begin, const It& end,
                const It* base, boost::regex_constants::match_flag_type flags,
                Zub::RegularExpression::Ranges* ranges, const SPositions& position_of)
{
    if (!ranges && !base)
        return search ? boost::regex_search(begin, end, expression, flags)
                      : boost::regex_match(begin, end, expression, flags);
    // The results hold iterators, and so pin buffers, until this scope ends.
    boost::match_results<It> results;
    bool found;
    if (base)
        found = boost::regex_search(begin, end, results, expression, flags, *base);
    else
        found = search ? boost::regex_search(begin, end, results, expression, flags)
                       : boost::regex_match(begin, end, results, expression, flags);
    if (found && ranges)
        fill_ranges(results, position_of, *ranges);
    return found;
}

// The literal text every match of a pattern starts with, as ASCII bytes (empty when there
// is none or it cannot be told): the pattern's leading plain characters, without one
// that a quantifier follows; nothing for case-insensitive patterns or patterns with an
// alternative anywhere.
std::string literal_prefix(const std::wstring& pattern, unsigned flags)
{
    flags &= 0xFF;
    std::string prefix;
    const bool literal = (flags & Zub::RegularExpression::literal) != 0;
    if (!literal && ((flags & Zub::RegularExpression::case_insensitive) ||
                     pattern.find(L'|') != std::wstring::npos))
        return prefix;
    static constexpr char special[] = "\\^$.|?*+()[]{}";
    std::size_t i = 0;
    for (; i < pattern.size(); ++i)
    {
        const wchar_t c = pattern[i];
        if (c < 0x20 || c > 0x7E ||
            (!literal && std::strchr(special, static_cast<char>(c)) != nullptr))
            break;
        prefix.push_back(static_cast<char>(c));
    }
    const bool quantified = i < pattern.size() && (pattern[i] == L'?' || pattern[i] == L'*' ||
                                                   pattern[i] == L'+' || pattern[i] == L'{');
    if (!literal && quantified && !prefix.empty())
        prefix.pop_back();
    return prefix;
}

// ---- Required literal -------------------------------------------------------------------

// What a pattern lets a search skip to: the longest ASCII text every match contains,
// looked for by bytes, and whether a match can ever hold a line feed. When it cannot, a
// match lies inside one line, so only lines holding the literal need the engine.
struct SRequiredLiteral
{
    std::string text;     // empty: none known
    bool has_dot = false; // "." present (a line feed only under dot_matches_newline)
};

// Reads a pattern conservatively: anything not understood (anchors, look-arounds, inline
// modifiers, back-references, classes that may hold a line feed, ...) gives no literal, and
// the plain search runs. Only the top-level sequence contributes literal text.
class RequiredLiteralReader
{
public:
    RequiredLiteralReader(const std::wstring& pattern, bool case_insensitive)
        : m_pattern(pattern), m_case_insensitive(case_insensitive)
    {
    }

    SRequiredLiteral read()
    {
        SRequiredLiteral result;
        std::string run;
        int depth = 0;
        bool alternatives = false;
        auto close_run = [&]
        {
            if (run.size() > result.text.size())
                result.text = run;
            run.clear();
        };
        // After an item that is no literal character: the run ends, a quantifier is skipped.
        auto end_item = [&]
        {
            close_run();
            return skip_quantifier();
        };
        while (m_at < m_pattern.size())
        {
            const wchar_t c = m_pattern[m_at];
            int literal = -1; // the ASCII character this item stands for, if it is one
            switch (c)
            {
            case L'(':
                if (m_pattern.compare(m_at, 3, L"(?:") == 0)
                    m_at += 3;
                else if (m_at + 1 < m_pattern.size() && m_pattern[m_at + 1] == L'?')
                    return {};
                else
                    ++m_at;
                ++depth;
                close_run();
                continue;
            case L')':
                if (depth == 0)
                    return {};
                --depth;
                ++m_at;
                if (!end_item())
                    return {};
                continue;
            case L'|':
                if (depth == 0)
                    alternatives = true;
                ++m_at;
                close_run();
                continue;
            case L'[':
                if (!skip_class())
                    return {};
                if (!end_item())
                    return {};
                continue;
            case L'.':
                result.has_dot = true;
                ++m_at;
                if (!end_item())
                    return {};
                continue;
            case L'\\':
                if (!read_escape(literal))
                    return {};
                break;
            case L'^':
            case L'$':
            case L'\n':
            case L'*':
            case L'+':
            case L'?':
            case L'{':
            case L'}':
            case L']':
                return {};
            default:
                literal = c;
                ++m_at;
                break;
            }
            // One character; a quantifier that may leave it out ends the run before it.
            const wchar_t next = m_at < m_pattern.size() ? m_pattern[m_at] : L'\0';
            const bool optional = next == L'*' || next == L'?' || next == L'{';
            const bool usable = literal >= 0x20 && literal <= 0x7E && depth == 0 &&
                                !(m_case_insensitive && std::isalpha(literal));
            if (optional || !usable)
                close_run();
            else
                run.push_back(static_cast<char>(literal));
            if (next == L'+' || optional)
                close_run();
            if (!skip_quantifier())
                return {};
        }
        close_run();
        if (depth != 0 || alternatives)
            return {};
        // A literal of a character or two would stop the search on nearly every line.
        if (result.text.size() < 3)
            result.text.clear();
        return result;
    }

private:
    // Escapes that stand for one character, and the classes without a line feed.
    bool read_escape(int& literal)
    {
        if (m_at + 1 >= m_pattern.size())
            return false;
        const wchar_t e = m_pattern[m_at + 1];
        m_at += 2;
        if (e == L'd' || e == L'w' || e == L'b' || e == L'B')
            return true;
        if (e == L't')
        {
            literal = '\t';
            return true;
        }
        // Punctuation stands for itself; < > ' ` are anchors of the engine.
        if (e < 0x80 && std::strchr(".[]{}()\\*+?|^$/-#:!,;=@%&~\" _", static_cast<char>(e)))
        {
            literal = e;
            return true;
        }
        return false;
    }

    // A class of listed characters, ranges, \d and \w, none of which is a line feed.
    bool skip_class()
    {
        std::size_t i = m_at + 1;
        if (i < m_pattern.size() && m_pattern[i] == L'^')
            return false;
        bool first = true;
        for (; i < m_pattern.size(); first = false)
        {
            const wchar_t c = m_pattern[i];
            if (c == L']' && !first)
            {
                m_at = i + 1;
                return true;
            }
            if (c == L'\\')
            {
                if (i + 1 >= m_pattern.size())
                    return false;
                const wchar_t e = m_pattern[i + 1];
                if (!(e == L'd' || e == L'w' ||
                      (e < 0x80 && std::strchr(".[]{}()\\*+?|^$/-", static_cast<char>(e)))))
                    return false;
                i += 2;
                continue;
            }
            if (c == L'\n' || (c == L'[' && i + 1 < m_pattern.size() &&
                                 (m_pattern[i + 1] == L':' || m_pattern[i + 1] == L'=' ||
                                  m_pattern[i + 1] == L'.')))
                return false;
            if (i + 2 < m_pattern.size() && m_pattern[i + 1] == L'-' && m_pattern[i + 2] != L']')
            {
                const wchar_t high = m_pattern[i + 2];
                if (high == L'\\' || high == L'[' || (c <= L'\n' && high >= L'\n'))
                    return false;
                i += 3;
                continue;
            }
            ++i;
        }
        return false;
    }

    // Skips a quantifier ("{" only as digits and a comma) and its lazy or possessive mark.
    bool skip_quantifier()
    {
        if (m_at >= m_pattern.size())
            return true;
        const wchar_t c = m_pattern[m_at];
        if (c == L'*' || c == L'+' || c == L'?')
            ++m_at;
        else if (c == L'{')
        {
            std::size_t i = m_at + 1;
            while (i < m_pattern.size() && ((m_pattern[i] >= L'0' && m_pattern[i] <= L'9') ||
                                            m_pattern[i] == L','))
                ++i;
            if (i >= m_pattern.size() || m_pattern[i] != L'}')
                return false;
            m_at = i + 1;
        }
        else
            return true;
        if (m_at < m_pattern.size() && (m_pattern[m_at] == L'?' || m_pattern[m_at] == L'+'))
            ++m_at;
        return true;
    }

    const std::wstring& m_pattern;
    const bool m_case_insensitive;
    std::size_t m_at = 0;
};

SRequiredLiteral required_literal(const std::wstring& pattern, unsigned flags)
{
    flags &= 0xFF;
    if (flags & Zub::RegularExpression::literal)
        return {};
    return RequiredLiteralReader(pattern, (flags & Zub::RegularExpression::case_insensitive) != 0)
        .read();
}

// True when the page reads every byte of `text` and the line feed as that ASCII character
// and no other byte as one of them, so that searching bytes finds exactly the characters.
bool page_keeps_ascii(const CodePointTable& table, const std::string& text)
{
    std::array<bool, 128> wanted{};
    wanted['\n'] = true;
    for (const char c : text)
        wanted[static_cast<unsigned char>(c)] = true;
    for (std::uint32_t b = 0; b < 256; ++b)
    {
        const std::uint32_t c = table[b];
        if ((b < 128 && wanted[b] && c != b) || (c < 128 && wanted[c] && c != b))
            return false;
    }
    return true;
}

// The search of a pattern whose matches never hold a line feed and always hold `literal`:
// each line of [first, last) holding the literal is searched alone (its end the range's
// end only for the last line), with `origin` as the engine's base so that the text before
// stays context. `make` turns a byte pointer into the engine's iterator.
template <class It, class Make>
bool search_candidate_lines(const boost::wregex& expression, const std::string& literal,
                            const std::uint8_t* first, const std::uint8_t* last, const It& origin,
                            bool rebased, boost::regex_constants::match_flag_type flags,
                            Zub::RegularExpression::Ranges* ranges, const SPositions& position_of,
                            Make&& make)
{
    namespace rc = boost::regex_constants;
    const rc::match_flag_type inner_flags = flags & ~(rc::match_not_eol | rc::match_not_eow);
    for (const std::uint8_t* from = first; from < last;)
    {
        const void* hit = memmem(from, static_cast<std::size_t>(last - from), literal.data(),
                                 literal.size());
        if (!hit)
            return false;
        const auto* at = static_cast<const std::uint8_t*>(hit);
        const void* before = memrchr(from, '\n', static_cast<std::size_t>(at - from));
        const std::uint8_t* line = before ? static_cast<const std::uint8_t*>(before) + 1 : from;
        const void* after = std::memchr(at, '\n', static_cast<std::size_t>(last - at));
        const std::uint8_t* line_end = after ? static_cast<const std::uint8_t*>(after) : last;
        const It begin = make(line);
        if (run_engine(true, expression, begin, make(line_end),
                       rebased || line != first ? &origin : nullptr,
                       line_end == last ? flags : inner_flags, ranges, position_of))
            return true;
        from = line_end + 1;
    }
    return false;
}
} // namespace

namespace Zub
{
RegularExpression::RegularExpression() : m_expression(std::make_unique<Expression>()) {}

RegularExpression::RegularExpression(const RegularExpression& other)
    : m_expression(std::make_unique<Expression>(*other.m_expression)), m_prefix(other.m_prefix),
      m_line_literal(other.m_line_literal), m_line_literal_dot(other.m_line_literal_dot)
{
}

RegularExpression& RegularExpression::operator=(const RegularExpression& other)
{
    if (this != &other)
    {
        *m_expression = *other.m_expression;
        m_prefix = other.m_prefix;
        m_line_literal = other.m_line_literal;
        m_line_literal_dot = other.m_line_literal_dot;
    }
    return *this;
}

RegularExpression::~RegularExpression() = default;

ZubError RegularExpression::compile(const ZubDescStr& pattern, unsigned flags)
{
    try
    {
        ZubDescStr wide(pattern);
        // An empty group matches the empty text at every position. It stands for the empty
        // text under every flag: taken literally it would be the text "(?:)" (and the
        // engine refuses an empty literal).
        if (wide.get_byte_length() == 0)
        {
            wide.set_static("(?:)", 4, ZubEnc::us_ascii);
            flags &= ~static_cast<unsigned>(literal);
        }
        const int converted = wide.convert_to(ZubEnc::wide, false);
        if (converted != 0)
        {
            ZubError::clear_thread_description();
            if (converted >= 1000)
                return ZubError(converted);
        }
        std::wstring characters(wide.get_byte_length() / sizeof(wchar_t), L'\0');
        if (!characters.empty())
            std::memcpy(characters.data(), wide.get_data(), characters.size() * sizeof(wchar_t));

        call_engine(
            [&]
            {
                Expression compiled;
                compiled.imbue(regex_locale());
                compiled.assign(characters.data(), characters.data() + characters.size(),
                                syntax_options(flags));
                m_expression->swap(compiled);
                m_prefix = literal_prefix(characters, flags);
                SRequiredLiteral required = required_literal(characters, flags);
                m_line_literal = std::move(required.text);
                m_line_literal_dot = required.has_dot;
            });
        return ZubError(0);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    catch (...)
    {
        return ZubError(1001, "in Zub::RegularExpression::compile");
    }
}

bool RegularExpression::run(EAlgorithm algorithm, const Iterator& begin, const Iterator& end,
                            Ranges* ranges, std::uint16_t match_flags, CZUBIODesc::Breaker* breaker,
                            const Iterator* base) const
{
    if (breaker && !breaker->viod_yield())
    {
        ZubError::clear_thread_description();
        throw ZubError(1004);
    }
    // The engine dereferences the state of a never-compiled expression.
    if (m_expression->empty())
        throw ZubError(1007, "in Zub::RegularExpression, the expression was never compiled");
    bool found = false;
    call_engine([&] { found = run_engine_on(algorithm, begin, end, ranges, match_flags, base); });
    return found;
}

bool RegularExpression::run_engine_on(EAlgorithm algorithm, const Iterator& begin,
                                      const Iterator& end, Ranges* ranges,
                                      std::uint16_t match_flags, const Iterator* base) const
{
    const bool search = algorithm == EAlgorithm::search;
    const auto flags = engine_match_flags(match_flags);
    const ZubMbcsTable* table = begin.get_table();
    const IZubCPIteratorBase* decoder = table ? table->iterator : nullptr;
    const bool utf8 = decoder == &ZubUTF8Iterator::instance;
    const bool single_byte = decoder == &ZubSingleByteIterator::instance;
    const CodePointTable* code_points =
        single_byte ? &code_point_table(table->encoding) : nullptr;

    // A range inside one block of a byte-oriented text runs on the block's bytes.
    const std::uint8_t* bytes = nullptr;
    std::uint32_t byte_length = 0;
    SPositions position_of;
    if ((utf8 || single_byte) && begin.get_block(bytes, byte_length, position_of.block_start))
    {
        position_of.block_bytes = bytes;
        const std::uint64_t block_end = position_of.block_start + byte_length;
        const std::uint64_t from = begin.get_position();
        const std::uint64_t to = end.get_position();
        const std::uint64_t low = base ? base->get_position() : from;
        // The code point before the range, when it may be looked at, must lie in the block.
        const bool before_ok = !(match_flags & previous_avail) || low > position_of.block_start;
        if (end.get_context() == begin.get_context() && from <= to && to <= block_end &&
            low >= position_of.block_start && low <= from && before_ok)
        {
            const SBlock block{bytes, bytes + byte_length};
            const std::uint8_t* first = bytes + (from - position_of.block_start);
            const std::uint8_t* last = bytes + (to - position_of.block_start);
            const std::uint8_t* backstop = bytes + (low - position_of.block_start);
            const bool by_lines = search && m_prefix.empty() && !m_line_literal.empty() &&
                                  !(match_flags & continuous) &&
                                  !(m_line_literal_dot && (match_flags & dot_matches_newline));
            if (single_byte)
            {
                const ByteCursor origin(backstop, code_points);
                if (by_lines && page_keeps_ascii(*code_points, m_line_literal))
                    return search_candidate_lines(
                        *m_expression, m_line_literal, first, last, origin, base != nullptr,
                        flags, ranges, position_of,
                        [&](const std::uint8_t* p) { return ByteCursor(p, code_points); });
                return run_engine(search, *m_expression, ByteCursor(first, code_points),
                                  ByteCursor(last, code_points), base ? &origin : nullptr, flags,
                                  ranges, position_of);
            }
            try
            {
                const Utf8Cursor origin(base ? backstop : first, &block);
                bool rebased = base != nullptr;
                if (by_lines)
                    return search_candidate_lines(
                        *m_expression, m_line_literal, first, last, origin, rebased, flags,
                        ranges, position_of,
                        [&](const std::uint8_t* p) { return Utf8Cursor(p, &block); });
                // Every match starts with the literal prefix: skip to its first occurrence.
                if (search && !m_prefix.empty() && !(match_flags & continuous))
                {
                    const void* hit = memmem(first, static_cast<std::size_t>(last - first),
                                             m_prefix.data(), m_prefix.size());
                    if (!hit)
                        return false;
                    const auto* at = static_cast<const std::uint8_t*>(hit);
                    if (at != first)
                    {
                        // With the range's start as the engine's base, the skipped text
                        // stays the context of every position, as in an unskipped run.
                        first = at;
                        rebased = true;
                    }
                }
                return run_engine(search, *m_expression, Utf8Cursor(first, &block),
                                  Utf8Cursor(last, &block), rebased ? &origin : nullptr, flags,
                                  ranges, position_of);
            }
            catch (const SNotPlainUtf8&)
            {
                // Not well-formed UTF-8: the general iterator's answer holds.
            }
        }
    }
    if (single_byte)
    {
        const MappedIterator origin(base ? *base : begin, code_points);
        return run_engine(search, *m_expression, MappedIterator(begin, code_points),
                          MappedIterator(end, code_points), base ? &origin : nullptr, flags, ranges,
                          position_of);
    }
    return run_engine(search, *m_expression, begin, end, base, flags, ranges, position_of);
}

bool RegularExpression::run_on_string(EAlgorithm algorithm, const ZubDescStr& text, Ranges* ranges,
                                      std::uint16_t match_flags, CZUBIODesc::Breaker* breaker) const
{
    ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
    IterationContext context(&enumerator, k_search_buffers);
    Iterator begin;
    Iterator end;
    context.get_buffer(0, begin);
    context.get_buffer(context.get_end_position(), end);
    return run(algorithm, begin, end, ranges, match_flags, breaker);
}

bool RegularExpression::search(const Iterator& begin, const Iterator& end, Ranges* ranges,
                               std::uint16_t match_flags, CZUBIODesc::Breaker* breaker) const
{
    return run(EAlgorithm::search, begin, end, ranges, match_flags, breaker);
}

bool RegularExpression::search(const ZubDescStr& text, Ranges* ranges, std::uint16_t match_flags,
                               CZUBIODesc::Breaker* breaker) const
{
    return run_on_string(EAlgorithm::search, text, ranges, match_flags, breaker);
}

bool RegularExpression::match(const Iterator& begin, const Iterator& end, Ranges* ranges,
                              std::uint16_t match_flags, CZUBIODesc::Breaker* breaker) const
{
    return run(EAlgorithm::match, begin, end, ranges, match_flags, breaker);
}

bool RegularExpression::match(const ZubDescStr& text, Ranges* ranges, std::uint16_t match_flags,
                              CZUBIODesc::Breaker* breaker) const
{
    return run_on_string(EAlgorithm::match, text, ranges, match_flags, breaker);
}

bool RegularExpression::search_backward(const Iterator& begin, const Iterator& end, Ranges* ranges,
                                        std::uint16_t match_flags,
                                        CZUBIODesc::Breaker* breaker) const
{
    IterationContext* source = begin.get_context();
    if (!source || !end.get_context())
        throw ZubError(1023, "in Zub::RegularExpression::search_backward, iterator not placed");
    const std::uint64_t first = begin.get_position();
    const std::uint64_t last = end.get_position();

    IterationContext context(source->get_enumerator(), k_search_buffers);
    Iterator start;
    Iterator stop;
    context.get_buffer(first, start);
    context.get_buffer(last, stop);
    if (last <= first)
        return false;

    // One forward search first. It reports the engine's complexity error as the forward
    // search does (anchored attempts each start the engine's count afresh, so they would
    // grind on and answer "not found"); it answers at once when no position matches; and
    // the first start it finds bounds the attempts, which never need to go below it.
    Ranges leftmost;
    if (!run(EAlgorithm::search, start, stop, &leftmost, match_flags, breaker) ||
        leftmost[0].start >= last)
    {
        // No start matches (an empty match at the end itself is never tried). The steps
        // back over the range are still taken, so that an invalid sequence in it raises
        // its error as it does when attempts are made.
        for (Iterator cursor = stop; cursor.get_position() > first;)
            --cursor;
        return false;
    }
    const std::uint64_t lowest = leftmost[0].start;

    // Each attempt starts at the cursor and sees the text back to the begin: ^ (without
    // multi-line), \A and look-behinds then see the real context, as \b does through the
    // code point before the cursor.
    Iterator cursor = stop;
    for (;;)
    {
        --cursor;
        if (cursor.get_position() <= lowest)
        {
            // The attempt there is the forward search's match.
            if (ranges)
            {
                if (!ranges->allocate(leftmost.nb_elem()))
                    throw ZubError(1024, "in Zub::RegularExpression, group ranges");
                for (std::uint32_t i = 0; i < leftmost.nb_elem(); ++i)
                    (*ranges)[i] = leftmost[i];
            }
            return true;
        }
        const bool at_begin = cursor.get_position() <= first;
        std::uint16_t flags = match_flags | continuous;
        if (!at_begin)
            flags |= previous_avail;
        if (run(EAlgorithm::search, cursor, stop, ranges, flags, breaker, &start))
            return true;
        if (at_begin)
            return false;
    }
}

bool RegularExpression::search_backward(const ZubDescStr& text, Ranges* ranges,
                                        std::uint16_t match_flags,
                                        CZUBIODesc::Breaker* breaker) const
{
    ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
    IterationContext context(&enumerator, k_search_buffers);
    Iterator begin;
    Iterator end;
    context.get_buffer(0, begin);
    context.get_buffer(context.get_end_position(), end);
    return search_backward(begin, end, ranges, match_flags, breaker);
}

void RegularExpression::escape_pattern_code_point(std::uint32_t code_point, ZubDescStr& text)
{
    const EEncoding encoding = text.get_encoding();
    auto append = [&](std::uint32_t c)
    {
        if (!text.concatc_char(c, encoding))
            throw ZubError(1024, "in Zub::RegularExpression::escape_pattern_code_point");
    };
    if (code_point < 32)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        append('\\');
        append('x');
        append(static_cast<unsigned char>(digits[code_point >> 4]));
        append(static_cast<unsigned char>(digits[code_point & 0xF]));
        return;
    }
    switch (code_point)
    {
    case '.':
    case '[':
    case ']':
    case '{':
    case '}':
    case '(':
    case ')':
    case '\\':
    case '*':
    case '+':
    case '?':
    case '|':
    case '^':
    case '$':
        append('\\');
        break;
    default:
        break;
    }
    append(code_point);
}

ZubDescStr RegularExpression::escape(const ZubDescStr& text)
{
    ZubDescStr result(text.get_encoding());
    const std::uint32_t byte_length = static_cast<std::uint32_t>(text.get_byte_length());
    if (byte_length == 0)
        return result;
    if (!result.reserve(text.get_length() + text.get_length() / 4 + 4, text.get_encoding()))
        throw ZubError(1024, "in Zub::RegularExpression::escape");
    // A character cut by the end of the text decodes against zeros, as the searches see
    // it, never against whatever follows the text in memory.
    ZubDescStr source(text);
    if (!source.terminate(ZubDesc::MAX_ZERO_COUNT))
        throw ZubError(1024, "in Zub::RegularExpression::escape");
    ZubDescStr::Iterator it(source);
    while (it.get_byte_position() < byte_length)
    {
        escape_pattern_code_point(*it, result);
        ++it;
    }
    return result;
}
} // namespace Zub

// Zub::RegularExpression: compiling through Boost.Regex over wide characters, the forward
// and backward searches over text enumerators, and pattern escaping.
#include "Zub/zublib/text/ZubRegularExpression.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <boost/regex.hpp>
#include <cstring>
#include <exception>
#include <locale>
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
    if (flags & Z::previous_avail)
        result |= rc::match_prev_avail;
    return result;
}

void fill_ranges(const boost::match_results<Iterator>& results,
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
        const std::uint64_t start = group.first.get_position();
        ranges[i] = {start, group.second.get_position() - start};
    }
}
} // namespace

namespace Zub
{
RegularExpression::RegularExpression() : m_expression(std::make_unique<Expression>()) {}

RegularExpression::RegularExpression(const RegularExpression& other)
    : m_expression(std::make_unique<Expression>(*other.m_expression))
{
}

RegularExpression& RegularExpression::operator=(const RegularExpression& other)
{
    if (this != &other)
        *m_expression = *other.m_expression;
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
    const auto flags = engine_match_flags(match_flags);
    bool found = false;
    call_engine(
        [&]
        {
            if (!ranges && !base)
            {
                found = algorithm == EAlgorithm::search
                            ? boost::regex_search(begin, end, *m_expression, flags)
                            : boost::regex_match(begin, end, *m_expression, flags);
                return;
            }
            // The results hold iterators, and so pin buffers, until this scope ends.
            boost::match_results<Iterator> results;
            if (base)
                found = boost::regex_search(begin, end, results, *m_expression, flags, *base);
            else
                found = algorithm == EAlgorithm::search
                            ? boost::regex_search(begin, end, results, *m_expression, flags)
                            : boost::regex_match(begin, end, results, *m_expression, flags);
            if (found && ranges)
                fill_ranges(results, *ranges);
        });
    return found;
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

    // Each attempt starts at the cursor and sees the text back to the begin: ^ (without
    // multi-line), \A and look-behinds then see the real context, as \b does through the
    // code point before the cursor.
    Iterator cursor = stop;
    for (;;)
    {
        --cursor;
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

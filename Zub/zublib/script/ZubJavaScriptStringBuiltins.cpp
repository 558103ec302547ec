// The String built-in's constructor and methods.
#include "Zub/zublib/script/ZubJavaScriptStringBuiltins.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"
#include "Zub/zublib/script/ZubJavaScriptReplacement.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubStringLiteral.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

// Implements the script String object: its constructor, fromCharCode and the instance methods,
// with the tables that describe them to the interpreter. Most methods enter through string_method,
// which fetches the subject as UTF-8 text once and then branches on the selector from the table;
// match and split have functions of their own. Patterns go through ZubJavaScriptRegExp, and
// replace hands each match to make_replacement and joins the collected pieces at the end. The
// functions return 0 for success, and a failed conversion or callback ends the method with its
// error code.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The table entry of a method carries one of these values, and the shared implementation receives
// it as its selector argument. That is how one function can serve many script names.
enum ESelector : std::uint32_t
{
    sel_construct = 15,
    sel_to_string = 99,
    sel_to_source = 100,
    sel_char_at = 102,
    sel_char_code_at = 103,
    sel_index_of = 104,
    sel_last_index_of = 105,
    sel_replace = 106,
    sel_slice = 107,
    sel_split = 108,
    sel_substring = 109,
    sel_to_lower_case = 110,
    sel_to_locale_lower_case = 111,
    sel_to_upper_case = 112,
    sel_to_locale_upper_case = 113,
    sel_from_char_code = 114,
    sel_concat = 116,
    sel_locale_compare = 117,
    sel_match = 118,
    sel_search = 119,
    sel_value_of = 212
};

// An argument passed explicitly as undefined counts as left out, so slice, substring and split use
// their defaults for it.
bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Units [start, end) of `text` as a text of its own tag (UTF-8 when empty).
ZubDescStr units(const ZubDescStr& text, std::uint64_t start, std::uint64_t end)
{
    ZubDescStr part(ZubEnc::utf8);
    // assign_mid takes a length, not an end. The check also keeps end - start from wrapping around
    // when start lies behind end, as in slice(3, 1), which gives an empty text.
    if (start < end)
        part.assign_mid(text, start, end - start);
    return part;
}

// Appends `code_point` as UTF-8 (surrogate code points included, as three bytes).
bool append_utf8(ZubDescStr& text, std::uint32_t code_point)
{
    char bytes[4];
    std::size_t n = 0;
    if (code_point < 0x80)
        bytes[n++] = char(code_point);
    else if (code_point < 0x800)
    {
        bytes[n++] = char(0xC0 | (code_point >> 6));
        bytes[n++] = char(0x80 | (code_point & 0x3F));
    }
    else if (code_point < 0x10000)
    {
        // For example 0x20AC gives E2 82 AC: the top 4 bits go into the lead byte and two groups
        // of 6 bits follow.
        bytes[n++] = char(0xE0 | (code_point >> 12));
        bytes[n++] = char(0x80 | ((code_point >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (code_point & 0x3F));
    }
    else
    {
        bytes[n++] = char(0xF0 | (code_point >> 18));
        bytes[n++] = char(0x80 | ((code_point >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((code_point >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (code_point & 0x3F));
    }
    return text.concatc_raw(bytes, n, ZubEnc::utf8);
}

// The subject text of a method, in UTF-8.
RuntimeError get_this_text(ZubScriptableObject* self, ZubInterpretStack& stack, ZubDescStr& text)
{
    ZubJavaScriptString* string = nullptr;
    ZubVariant self_value;
    self_value.set_object(self);
    // A String object hands out its text directly, without default_value and therefore without
    // running any conversion written in script.
    if (self != nullptr && self_value.as_object(string))
        return string->get_utf8_value(text);
    ZubIGCVariant primitive(&stack);
    RuntimeError status = 0;
    // Other objects are first reduced to a primitive with the string hint, then converted to text.
    // Without an object the untouched primitive is converted instead.
    if (self != nullptr)
        status = self->default_value(stack, primitive.value, ZubScriptableObject::hint_string);
    if (status == 0)
        status = stack.get_heap()->to_string(stack, primitive.value, text);
    if (status == 0 && text.get_encoding() != ZubEnc::utf8 && !text.is_empty())
    {
        // Only codes from 1000 up count as failures here; lower ones are accepted. The methods
        // that follow rely on UTF-8, so a text in another encoding must not get past this point.
        const int converted = text.convert_to(ZubEnc::utf8, true);
        if (converted >= 1000)
            return converted;
    }
    return status;
}

RuntimeError argument_text(ZubInterpretStack& stack, std::uint32_t argc, std::uint32_t i,
                           ZubDescStr& text)
{
    return stack.get_heap()->to_string(stack, ZubVariant(stack.get_parameter(i, argc)), text);
}

RuntimeError argument_int32(ZubInterpretStack& stack, std::uint32_t argc, std::uint32_t i,
                            std::int32_t& number)
{
    // A missing argument reads as 0, so charAt() looks at the first character. A caller that needs
    // another default has to test for the argument itself, because the value it passed in is
    // overwritten here.
    number = 0;
    if (i >= argc)
        return 0;
    return stack.get_heap()->to_int32(stack, ZubVariant(stack.get_parameter(i, argc)), number);
}

// A position clamped to [0, L] (NaN counts as 0) and truncated.
double clamp_position(double position, double length)
{
    // NaN has to be tested by itself, since every comparison with it is false and it would reach
    // the conversion to an integer in the callers.
    if (std::isnan(position) || position < 0)
        return 0;
    // The limit is applied while the value is still a double, so infinity or 1e300 becomes the
    // length. With length 5, 2.7 gives 2 and 9 gives 5.
    return std::trunc(std::min(position, length));
}

} // namespace

namespace ZubJavaScript
{
bool join_texts(const std::vector<ZubDescStr>& pieces, ZubDescStr& joined)
{
    // Summing the lengths first lets one reservation cover the result instead of growing it piece
    // by piece. The sum is exact for UTF-8 pieces; others may take a different length once
    // appended.
    std::uint64_t total = 0;
    for (const ZubDescStr& piece : pieces)
        total += piece.get_length();
    joined = ZubDescStr(ZubEnc::utf8);
    if (!joined.reserve(total, ZubEnc::utf8))
        return false;
    // Empty pieces are skipped whatever their encoding. UTF-8 pieces are appended unit by unit
    // without conversion, the rest through the general operator, and the first failure stops the
    // join with a partly filled text.
    for (const ZubDescStr& piece : pieces)
        if (!piece.is_empty() && !(piece.get_encoding() == ZubEnc::utf8
                                       ? joined.concatc_units(piece, 0, piece.get_length())
                                       : (joined += piece)))
            return false;
    return true;
}
} // namespace ZubJavaScript

namespace
{
// A string searched by RegExps: the enumerator and its iteration context.
struct SSearchedText
{
    explicit SSearchedText(const ZubDescStr& text)
        : enumerator(text, ZubDescStrTextEnumerator::on_stack), context(&enumerator, 4)
    {
    }
    // Has to stay declared before context, which is built with its address, as members are
    // initialised in declaration order. For the same reason a copy of this struct would have a
    // context that still points to the enumerator of the original.
    ZubDescStrTextEnumerator enumerator;
    ZubTextEnumerator::IterationContext context;
};

RuntimeError index_of(const ZubDescStr& text, std::uint32_t argc, ZubInterpretStack& stack,
                      ZubVariant& result, bool last)
{
    ZubDescStr needle;
    RuntimeError status = argument_text(stack, argc, 0, needle);
    // NaN stands for "no position given". A second argument that converts to NaN is handled the
    // same way.
    double position = nan_value;
    if (status == 0 && argc >= 2)
        status = stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(1, argc)),
                                             position);
    if (status != 0)
        return status;
    const std::uint64_t length = text.get_length();
    // Without a usable position lastIndexOf starts from the end, while indexOf starts from 0
    // because clamp_position maps NaN to 0. The result lies within 0 to length, which makes the
    // cast to an unsigned integer well defined.
    const std::uint64_t at = last && std::isnan(position)
                                 ? length
                                 : std::uint64_t(clamp_position(position, double(length)));
    // An empty needle needs no search: the answer is the clamped position itself, except that
    // indexOf reports -1 when that position is the end of the text.
    if (needle.is_empty())
    {
        result.set_number(!last && at == length ? -1.0 : double(at));
        return 0;
    }
    std::uint64_t found = 0;
    // The bound for rfind is one past the start position, so that a needle starting exactly there
    // is still considered. At the end of the text nothing is added, which keeps the bound within
    // the length.
    const bool ok = last ? text.rfind(needle, found, 0, at == length ? length : at + 1)
                         : text.find(needle, found, 0, at);
    result.set_number(ok ? double(found) : -1.0);
    return 0;
}

// "search": the start of the first match, -1 without.
RuntimeError search(const ZubDescStr& text, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result)
{
    ZubJavaScriptRegExp* regexp = nullptr;
    ZubIGCVariant holder(&stack);
    // With true as the fifth argument the regexp is used below without a null test. replace and
    // split pass false and treat a null regexp as a plain search text.
    const RuntimeError status =
        ZubJavaScriptRegExp::from_argument(stack, argc, regexp, holder, true, 0);
    if (status != 0)
        return status;
    SSearchedText searched(text);
    // The range is given explicitly as the whole text, so a last index left over from earlier use
    // of the regexp is not the starting point.
    if (!regexp->search_text(searched.context, 0, double(text.get_length()), false, false))
    {
        result.set_number(-1);
        return 0;
    }
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    regexp->get_match_bounds(start, end);
    result.set_number(double(start));
    return 0;
}

RuntimeError replace(const ZubDescStr& text, std::uint32_t argc, ZubInterpretStack& stack,
                     ZubVariant& result)
{
    ZubJavaScriptRegExp* regexp = nullptr;
    ZubIGCVariant pattern_holder(&stack);
    RuntimeError status =
        ZubJavaScriptRegExp::from_argument(stack, argc, regexp, pattern_holder, false, 0);
    if (status != 0)
        return status;
    ZubDescStr search_text;
    // Only a pattern that is no regexp is converted to text. It is then searched literally, and
    // just its first occurrence is replaced.
    if (regexp == nullptr && (status = argument_text(stack, argc, 0, search_text)) != 0)
        return status;
    ZubIGCVariant replacer(&stack, stack.get_parameter(1, argc));
    ZubDescStr replacement;
    if (!ZubJavaScript::is_replacer(replacer.value))
    {
        // The replacement is converted once, before any match is looked for, so a failing
        // conversion ends the call even when nothing would match.
        if ((status = stack.get_heap()->to_string(stack, replacer.value, replacement)) != 0)
            return status;
        // make_replacement calls any object it is given. Clearing the value sends an ordinary
        // object, now held as text in replacement, down the "$" expansion path instead.
        replacer.value.set_undefined();
    }
    ZubVariant input;
    input.set_string(text);
    const std::uint64_t length = text.get_length();
    // The pieces (text between matches, replacements), joined once at the end.
    std::vector<ZubDescStr> pieces;
    // Everything before this position is already in pieces; handle moves it to the end of each
    // match.
    std::uint64_t copied = 0;
    std::vector<ZubDescStr> substrings;
    // One match [a, b) with its captures (none for a search text) into `out`.
    const auto handle = [&](std::uint64_t a, std::uint64_t b, ZubTextEnumerator* enumerator)
    {
        // The range count includes the whole match as range 0, so the captures are one fewer. The
        // test for 0 keeps the unsigned subtraction from wrapping around.
        const std::uint32_t capture_count =
            regexp != nullptr && regexp->get_range_count() > 0 ? regexp->get_range_count() - 1 : 0;
        // assign resets every slot, so a capture that took no part in this match cannot show the
        // text it had in the previous one.
        substrings.assign(ZubJavaScript::first_capture_substring + capture_count,
                          ZubDescStr(ZubEnc::utf8));
        substrings[0] = units(text, a, b);
        substrings[1] = units(text, 0, a);
        substrings[2] = units(text, b, length);
        // Capture 1 lands at index 3, which is first_capture_substring. A plain search text has no
        // captures, so the loop does not run and the null enumerator passed for it is not
        // dereferenced.
        for (std::uint32_t n = 1; n <= capture_count; ++n)
            regexp->get_match_text(*enumerator, n, substrings[n + 2]);
        ZubDescStr piece;
        const RuntimeError error = ZubJavaScript::make_replacement(
            stack, capture_count, double(a), replacer.value, replacement, input,
            substrings.data(), std::uint32_t(substrings.size()), piece);
        if (error != 0)
            return error;
        // The gap before the match goes in first, then its replacement. For "a-b-c" with /-/g and
        // "+", two calls leave "a", "+", "b", "+", and the tail "c" is added after the loop.
        pieces.push_back(units(text, copied, a));
        pieces.push_back(piece);
        copied = b;
        return RuntimeError(0);
    };
    if (regexp == nullptr)
    {
        std::uint64_t found = 0;
        if (!text.find(search_text, found))
        {
            result.set_string(text);
            return 0;
        }
        status = handle(found, found + search_text.get_length(), nullptr);
    }
    else
    {
        SSearchedText searched(text);
        if (!regexp->is_global())
        {
            if (regexp->search_text(searched.context, 0, double(length), false, false))
            {
                std::uint64_t a = 0;
                std::uint64_t b = 0;
                regexp->get_match_bounds(a, b);
                status = handle(a, b, &searched.enumerator);
            }
        }
        else
        {
            // A global replace covers the whole text, so whatever last index the script left on
            // the regexp is discarded first.
            regexp->set_last_index(0);
            for (std::uint64_t step = 0; status == 0; ++step)
            {
                const double previous = regexp->get_last_index();
                const bool found = regexp->search_text(searched.context, previous,
                                                       regexp->get_end_index(), true, false);
                // An empty match leaves the last index where it was, and the next search would
                // find it again without end. Moving one further means that after an empty match at
                // 0 the next search begins at 1, and the skipped character is kept as part of the
                // gap text.
                if (regexp->get_last_index() == previous)
                    regexp->set_last_index(previous + 1);
                if (!found)
                    break;
                std::uint64_t a = 0;
                std::uint64_t b = 0;
                regexp->get_match_bounds(a, b);
                // Script called as a replacer can fail, and that status ends the loop. The pieces
                // gathered so far are then dropped and result is not set.
                status = handle(a, b, &searched.enumerator);
                if (status == 0)
                    status = ZubJavaScript::yield_every_4096(stack, step);
            }
        }
    }
    if (status != 0)
        return status;
    // handle adds two pieces for every match, so an empty list means that there was none and the
    // subject is returned as it is.
    if (pieces.empty())
    {
        result.set_string(text);
        return 0;
    }
    pieces.push_back(units(text, copied, length));
    ZubDescStr joined;
    if (!ZubJavaScript::join_texts(pieces, joined))
        return 1024;
    result.set_string(joined);
    return 0;
}

RuntimeError string_method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector, bool)
{
    ZubDescStr text;
    // The subject is converted before any argument, so if both conversions would fail, the error
    // reported is the one for the subject.
    RuntimeError status = get_this_text(self, stack, text);
    if (status != 0)
        return status;
    const std::uint64_t length = text.get_length();
    switch (selector)
    {
    case sel_to_string:
    case sel_value_of:
        result.set_string(text);
        return 0;
    case sel_to_source:
    {
        ZubDescStr body;
        if (!ZubJavaScript::escape_string(text, body))
            return 1024;
        ZubDescStr quoted = ascii("'");
        if (!(quoted += body) || !(quoted += ascii("'")))
            return 1024;
        result.set_string(quoted);
        return 0;
    }
    case sel_char_at:
    case sel_char_code_at:
    {
        std::int32_t position = 0;
        if ((status = argument_int32(stack, argc, 0, position)) != 0)
            return status;
        // The sign is tested first, because a negative position cast to an unsigned type would
        // become a huge number. Outside the text charAt gives an empty text and charCodeAt gives
        // NaN.
        const bool inside = position >= 0 && std::uint64_t(position) < length;
        if (selector == sel_char_at)
            result.set_string(inside ? units(text, std::uint64_t(position),
                                             std::uint64_t(position) + 1)
                                     : ZubDescStr(ZubEnc::utf8));
        else
            result.set_number(inside ? double(text.get_char_at(std::uint64_t(position)))
                                     : nan_value);
        return 0;
    }
    case sel_index_of:
    case sel_last_index_of:
        return index_of(text, argc, stack, result, selector == sel_last_index_of);
    case sel_replace:
        return replace(text, argc, stack, result);
    case sel_search:
        return search(text, argc, stack, result);
    case sel_slice:
    {
        std::int32_t start = 0;
        // The default end has to fit the 32-bit type that argument_int32 fills, hence the cap for
        // very long texts.
        std::int32_t end = std::int32_t(std::min<std::uint64_t>(length, 0x7FFFFFFF));
        if ((status = argument_int32(stack, argc, 0, start)) != 0)
            return status;
        // Without this test argument_int32 would overwrite the default end with 0 when the second
        // argument is missing.
        if (!is_absent(stack.get_parameter(1, argc)) &&
            (status = argument_int32(stack, argc, 1, end)) != 0)
            return status;
        const auto place = [length](std::int32_t p)
        {
            // Negative positions count from the end: with length 5, -2 becomes 3, -9 becomes 0 and
            // 8 becomes 5. The sum is done in 64 bits so that it cannot overflow.
            const std::int64_t q = p < 0 ? std::max<std::int64_t>(std::int64_t(length) + p, 0)
                                         : std::min<std::int64_t>(p, std::int64_t(length));
            return std::uint64_t(q);
        };
        result.set_string(units(text, place(start), place(end)));
        return 0;
    }
    case sel_substring:
    {
        double start = 0;
        double end = double(length);
        if (argc >= 1)
            status = stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(0, argc)),
                                                 start);
        // Positions stay doubles until they are clamped, so values beyond the 32-bit range do not
        // wrap around as they could in slice.
        if (status == 0 && !is_absent(stack.get_parameter(1, argc)))
            status = stack.get_heap()->to_number(stack, ZubVariant(stack.get_parameter(1, argc)),
                                                 end);
        if (status != 0)
            return status;
        start = clamp_position(start, double(length));
        end = clamp_position(end, double(length));
        // Bounds in the wrong order are swapped, unlike in slice: "hello" with 4 and 1 gives units
        // 1 to 4, "ell".
        result.set_string(units(text, std::uint64_t(std::min(start, end)),
                                std::uint64_t(std::max(start, end))));
        return 0;
    }
    case sel_to_lower_case:
    case sel_to_locale_lower_case:
    case sel_to_upper_case:
    case sel_to_locale_upper_case:
    {
        ZubDescStr mapped(ZubEnc::utf8);
        // The mapping changes its text in place, so it works on a separate UTF-8 copy. The locale
        // variants share this branch and give the same result as the plain ones.
        if (!(mapped += text))
            return 1024;
        const bool lower = selector == sel_to_lower_case || selector == sel_to_locale_lower_case;
        if (!(lower ? mapped.to_lower() : mapped.to_upper()))
            return 1024;
        result.set_string(mapped);
        return 0;
    }
    case sel_concat:
    {
        ZubDescStr joined(ZubEnc::utf8);
        if (!(joined += text))
            return 1024;
        // Arguments are converted and appended in order, and the first failure returns before
        // result is set.
        for (std::uint32_t i = 0; i < argc; ++i)
        {
            ZubDescStr piece;
            if ((status = argument_text(stack, argc, i, piece)) != 0)
                return status;
            if (!(joined += piece))
                return 1024;
        }
        result.set_string(joined);
        return 0;
    }
    case sel_locale_compare:
    {
        ZubDescStr other;
        if ((status = argument_text(stack, argc, 0, other)) != 0)
            return status;
        // The number from compare is passed on as it is and not narrowed to -1, 0 or 1 here.
        result.set_number(double(text.compare(other, 0)));
        return 0;
    }
    // A table entry that relies on the default implementation needs its own case above, or calling
    // it ends here with an error.
    default:
        return 1024;
    }
}

RuntimeError string_match(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    RuntimeError status = get_this_text(self, stack, text);
    ZubJavaScriptRegExp* regexp = nullptr;
    ZubIGCVariant holder(&stack);
    if (status == 0)
        status = ZubJavaScriptRegExp::from_argument(stack, argc, regexp, holder, true, 0);
    if (status != 0)
        return status;
    ZubVariant subject;
    subject.set_string(text);
    if (!regexp->is_global())
    {
        ZubVariant exec;
        ZubIGCVariant method(&stack);
        SZubSOI exec_id;
        exec_id.assign_name(ascii("exec"));
        // Without the global flag the work is left to the exec member of the regexp. It is looked
        // up by name at each call, and whatever it returns becomes the result of match.
        status = ZubScriptableObject::get_member(regexp, exec_id, stack, method.value);
        ZubScriptableObject* function =
            method.value.get_type() == zvt_object ? method.value.get_object() : nullptr;
        if (status != 0)
            return status;
        if (function == nullptr)
            return stack.throw_error(sec_type_error);
        return function->execute(regexp, stack, result, false, subject, ZubVariant(), ZubVariant());
    }
    ZubIGCVariant array_value(&stack);
    ZubJavaScriptArray* array = nullptr;
    if ((status = ZubJavaScriptArray::create_value(stack, array_value.value, array)) != 0)
        return status;
    SSearchedText searched(text);
    regexp->set_last_index(0);
    double previous = 0;
    for (std::uint32_t i = 0; status == 0; ++i)
    {
        // Each search continues from the last index that the previous one left, and the first
        // failure to match ends the loop. If nothing matched, the array is returned empty.
        if (!regexp->search_text(searched.context, regexp->get_last_index(),
                                 regexp->get_end_index(), true, false))
            break;
        // A last index that has not moved since the previous round means an empty match, so it is
        // pushed on by one to avoid matching there forever. previous is taken after this step, so
        // the next round compares with the position it really started from.
        if (std::trunc(regexp->get_last_index()) == previous)
            regexp->set_last_index(regexp->get_last_index() + 1);
        previous = std::trunc(regexp->get_last_index());
        ZubDescStr matched;
        regexp->get_match_text(searched.enumerator, 0, matched);
        ZubVariant value;
        value.set_string(matched);
        status = ZubScriptableObject::put_member(array, ZubJavaScript::element_id(i), stack, value);
        if (status == 0)
            status = ZubJavaScript::yield_every_4096(stack, i);
    }
    if (status != 0)
        return status;
    // The array is handed over only once complete; an error on the way returns without setting
    // result.
    result = array_value.value;
    return 0;
}

RuntimeError string_split(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    RuntimeError status = get_this_text(self, stack, text);
    if (status != 0)
        return status;
    std::uint32_t limit = 4294967294u;
    if (!is_absent(stack.get_parameter(1, argc)) &&
        (status = stack.get_heap()->to_uint32(stack, ZubVariant(stack.get_parameter(1, argc)),
                                              limit)) != 0)
        return status;
    ZubIGCVariant array_value(&stack);
    ZubJavaScriptArray* array = nullptr;
    if ((status = ZubJavaScriptArray::create_value(stack, array_value.value, array)) != 0)
        return status;
    std::uint32_t i = 0;
    // Stores a piece at the next index. i counts the elements written and is what the limit is
    // compared with.
    const auto store = [&](const ZubDescStr& piece)
    {
        ZubVariant value;
        value.set_string(piece);
        const RuntimeError error =
            ZubScriptableObject::put_member(array, ZubJavaScript::element_id(i), stack, value);
        ++i;
        return error;
    };
    const auto finish = [&](RuntimeError error)
    {
        if (error == 0)
            result = array_value.value;
        return error;
    };
    // A limit of 0 gives an empty array before the separator is looked at, so its conversion to
    // text does not run.
    if (limit == 0)
        return finish(0);
    ZubJavaScriptRegExp* regexp = nullptr;
    ZubIGCVariant separator_holder(&stack);
    if ((status = ZubJavaScriptRegExp::from_argument(stack, argc, regexp, separator_holder, false,
                                                     0)) != 0)
        return status;
    ZubDescStr separator;
    const bool has_separator = regexp != nullptr || !is_absent(stack.get_parameter(0, argc));
    if (regexp == nullptr && has_separator &&
        (status = argument_text(stack, argc, 0, separator)) != 0)
        return status;
    // Without a separator the whole text becomes the single element.
    if (!has_separator)
        return finish(store(text));
    SSearchedText searched(text);
    const std::uint64_t length = text.get_length();
    if (length == 0)
    {
        // An empty text is settled here because the loop below needs at least one character. It
        // gives an empty array if the separator matches the empty text, otherwise an array with
        // one empty text.
        const bool matches_empty = regexp != nullptr
                                       ? regexp->search_text(searched.context, 0, 0, false, false)
                                       : separator.is_empty();
        return finish(matches_empty ? 0 : store(text));
    }
    // p is where the pending piece starts and q is where the next search starts; q is never below
    // p.
    std::uint64_t p = 0;
    std::uint64_t q = 0;
    while (true)
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        if (regexp != nullptr)
        {
            if (!regexp->search_text(searched.context, double(q), double(length), false, false))
                break;
            regexp->get_match_bounds(start, end);
        }
        else
        {
            if (!text.find(separator, start, 0, q))
                break;
            end = start + separator.get_length();
        }
        q = start;
        // An empty match at the very end adds no further piece. The pending text is stored after
        // the loop.
        if (q >= length)
            break;
        // Only an empty match right at the start of the piece ends at p. Splitting there would
        // give an empty piece, so the search moves on by one: "ab" split by "" skips 0, stores "a"
        // at 1, skips again and ends with "b".
        if (end == p)
        {
            q = q + 1;
            continue;
        }
        // The limit is checked after each piece, so "a,b,c" with limit 2 stops once "b" is stored
        // and the rest is dropped.
        if ((status = store(units(text, p, q))) != 0 || i >= limit)
            return finish(status);
        p = q = end;
        if (regexp != nullptr)
        {
            // Captures follow the piece they ended, starting at 1 because 0 is the whole match.
            // "a1b" split by /(\d)/ gives "a", "1", "b". They can carry i past the limit in one
            // step, which is why the length is cut back below.
            if ((status = regexp->append_captures(searched.enumerator, array, i, 1, 0xFFFFFFFFu,
                                                  stack)) != 0)
                return status;
            if (i >= limit)
            {
                // Captures beyond the limit are not kept.
                array->set_length(stack, limit);
                return finish(0);
            }
        }
    }
    return finish(store(units(text, p, length)));
}

RuntimeError construct_string(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                              ZubVariant& result, std::uint32_t selector, bool)
{
    ZubDescStr text(ZubEnc::utf8);
    // No argument gives an empty text, which differs from passing undefined, as that goes through
    // the conversion.
    const RuntimeError status = argc == 0 ? 0 : argument_text(stack, argc, 0, text);
    result.set_string(text);
    // Called as a constructor the text is wrapped into an object; with any other selector it stays
    // a plain text. When both steps fail, the error of the conversion is the one reported.
    if (selector != sel_construct)
        return status;
    const RuntimeError wrapped = stack.get_heap()->to_object(stack, result);
    return status != 0 ? status : wrapped;
}

RuntimeError from_char_code(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text(ZubEnc::utf8);
    for (std::uint32_t i = 0; i < argc; ++i)
    {
        std::int32_t value = 0;
        const RuntimeError status = argument_int32(stack, argc, i, value);
        if (status != 0)
            return status;
        std::uint32_t code_point = std::uint32_t(value);
        // Values above the Unicode range, which include negative ones after the cast, keep their
        // low 16 bits: 0x110041 becomes 0x41 and -1 becomes 0xFFFF. Values up to 0x10FFFF are
        // taken as whole code points, so 0x1F600 is not cut down.
        if (code_point > 0x10FFFF)
            code_point &= 0xFFFF;
        if (!append_utf8(text, code_point))
            return 1024;
    }
    result.set_string(text);
    return 0;
}

// Fills a descriptor for an instance method. Entries that name no implementation get
// string_method, and the selector is then what tells them apart.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity,
                             ZubNativeImplementation implementation = string_method,
                             wxClassInfo* this_class = nullptr)
{
    return {name,       selector, 0, implementation, nullptr, arity,  zub_static_str(""),
            this_class, nullptr,  0, nullptr,        0,       nullptr};
}

// Only the first three entries name ZubJavaScriptString as their class. The others leave it null,
// in line with get_this_text, which can also take the text of other objects.
const SObjectDesc string_methods[] = {
    method(zub_static_str("toString"), sel_to_string, 0, string_method,
           wxCLASSINFO(ZubJavaScriptString)),
    method(zub_static_str("toSource"), sel_to_source, 0, string_method,
           wxCLASSINFO(ZubJavaScriptString)),
    method(zub_static_str("valueOf"), sel_value_of, 0, string_method,
           wxCLASSINFO(ZubJavaScriptString)),
    method(zub_static_str("charAt"), sel_char_at, 1),
    method(zub_static_str("charCodeAt"), sel_char_code_at, 1),
    method(zub_static_str("concat"), sel_concat, 1),
    method(zub_static_str("indexOf"), sel_index_of, 1),
    method(zub_static_str("lastIndexOf"), sel_last_index_of, 1),
    method(zub_static_str("localeCompare"), sel_locale_compare, 1),
    method(zub_static_str("match"), sel_match, 1, string_match),
    method(zub_static_str("replace"), sel_replace, 2),
    method(zub_static_str("search"), sel_search, 2),
    method(zub_static_str("slice"), sel_slice, 2),
    method(zub_static_str("split"), sel_split, 2, string_split),
    method(zub_static_str("substring"), sel_substring, 2),
    method(zub_static_str("toLowerCase"), sel_to_lower_case, 0),
    method(zub_static_str("toLocaleLowerCase"), sel_to_locale_lower_case, 0),
    method(zub_static_str("toUpperCase"), sel_to_upper_case, 0),
    method(zub_static_str("toLocaleUpperCase"), sel_to_locale_upper_case, 0),
};

const SObjectDesc string_statics[] = {
    {zub_static_str("fromCharCode"), sel_from_char_code, 15, from_char_code, nullptr, 1,
     zub_static_str(""), nullptr, nullptr, 0, nullptr, 0, nullptr}};

const SClassDesc string_class_desc = {zub_static_str("String"), zub_static_str("Object"),
                                      wxCLASSINFO(ZubJavaScriptString), string_methods,
                                      std::uint32_t(std::size(string_methods))};

// The selector 219 differs from sel_construct, so construct_string returns a plain text for it.
// The 1 after string_statics is its number of entries, written by hand, and has to grow with that
// table.
const SObjectDesc string_constructor_desc = {
    zub_static_str("String"), 219,     15, construct_string, construct_string, 1,
    zub_static_str("String"), nullptr, string_statics, 1, nullptr, 0, nullptr};
} // namespace

namespace ZubJavaScriptStringBuiltins
{
const ZubInterpreter::SClassDesc& string_class()
{
    return string_class_desc;
}

const ZubInterpreter::SObjectDesc& string_constructor()
{
    return string_constructor_desc;
}
} // namespace ZubJavaScriptStringBuiltins

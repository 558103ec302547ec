// The RegExp object, its search, the constructor, RegExp.prototype's methods and
// RegExp.format.
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptReplacement.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubScriptableTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <cmath>
#include <new>
#include <vector>
#include <wx/log.h>

// Exposes a compiled regular expression to scripts as an object. construct_regexp creates the
// object, sets its flags and then compiles the pattern, in that order because compile reads the
// flags. regexp_method sends each script method either to regexp_text for printing or to
// regexp_search, which runs search_text and builds the result array from the match. regexp_format
// takes such an array back and expands a replacement from it. The match ranges and lastIndex live
// in the object between calls, so the ranges of one match must be read before the same RegExp
// searches again.
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptRegExp, ZubInterpretObject);

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
// A range whose start has all bits set marks a capture that took no part in the match.
// get_match_text tests for it before computing any end position.
constexpr std::uint64_t no_part = ~std::uint64_t(0);

const SZubSOI& name_id(ECommonMemberId id)
{
    return zub_script_common_names().ids[id];
}

// Which of the six own members `id` is: 0 source, 1 global, 2 ignoreCase, 3 multiline,
// 4 lastIndex, 5 endIndex; -1 for none.
int own_member(const SZubSOI& id)
{
    // The order carries meaning: the callers treat indexes below 4 as read-only and 4 and 5 as
    // writable, and the switch in get_local_state uses the same numbers. A new member or a changed
    // order must be carried through all of them.
    static const ECommonMemberId ids[] = {cmi_source,     cmi_global,     cmi_ignore_case,
                                          cmi_multiline, cmi_last_index, cmi_end_index};
    for (int i = 0; i < 6; ++i)
        if (id == name_id(ids[i]))
            return i;
    return -1;
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Only a missing or undefined argument counts as absent. null does not, so it goes on to to_string
// in the constructor.
bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

// Lets several steps run in a row and still report the earliest failure: first_error(0, 1024)
// gives 1024, while first_error(2017, 1024) stays 2017.
RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}
} // namespace

ZubDescStr ZubJavaScriptRegExp::get_class() const
{
    return ascii("RegExp");
}

// The six own members answer here without asking the base class, so only lastIndex and endIndex
// accept writes. Other names follow the base object's rules.
bool ZubJavaScriptRegExp::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    const int member = own_member(id);
    if (member >= 0)
        return member >= 4;
    return ZubInterpretObject::can_put(id, stack);
}

bool ZubJavaScriptRegExp::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return own_member(id) < 0 && ZubInterpretObject::delete_member(id, heap);
}

RuntimeError ZubJavaScriptRegExp::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                            const ZubVariant& value)
{
    const int member = own_member(id);
    if (member < 0)
        return ZubInterpretObject::set_state(id, stack, value);
    // A write to one of the four read-only members is ignored and reported as success, so the
    // script goes on with the old value.
    if (member < 4)
        return 0;
    // Undefined resets endIndex to no limit instead of becoming a number. lastIndex has no such
    // case and converts undefined like any other value.
    if (member == 5 && value.get_type() == zvt_undefined)
    {
        m_end_index = infinity;
        return 0;
    }
    // The conversion goes into a local first, so a failing to_number leaves the stored position as
    // it was. No range check is made here: NaN, negative and infinite values are kept and dealt
    // with by search_text.
    double number = 0;
    const RuntimeError status = stack.get_heap()->to_number(stack, value, number);
    if (status != 0)
        return status;
    (member == 4 ? m_last_index : m_end_index) = number;
    return 0;
}

RuntimeError ZubJavaScriptRegExp::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    // The own members are listed only on a request for all names, which agrees with
    // has_local_property reporting them as not enumerable. A negative result from push is passed
    // on as status 1024.
    if (all)
        for (const ECommonMemberId id : {cmi_source, cmi_global, cmi_ignore_case, cmi_multiline,
                                         cmi_last_index, cmi_end_index})
            if (list.push(name_id(id)) < 0)
                return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptRegExp::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    switch (own_member(id))
    {
    case 0: value.set_string(m_source); return 0;
    case 1: value.set_boolean(m_global); return 0;
    case 2: value.set_boolean(m_ignore_case); return 0;
    case 3: value.set_boolean(m_multiline); return 0;
    case 4: value.set_number(m_last_index); return 0;
    case 5: value.set_number(m_end_index); return 0;
    default: return ZubInterpretObject::get_local_state(id, stack, value);
    }
}

bool ZubJavaScriptRegExp::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    const int member = own_member(id);
    if (member < 0)
        return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
    enumerable = false;
    writable = member >= 4;
    return true;
}

RuntimeError ZubJavaScriptRegExp::create(ZubInterpretStack& stack, ZubIGCVariant& holder,
                                         ZubJavaScriptRegExp*& regexp)
{
    regexp = new (std::nothrow) ZubJavaScriptRegExp;
    if (regexp == nullptr)
        return 1024;
    ZubInterpretHeap* heap = stack.get_heap();
    regexp->ZubInterpretObject::create(heap, true);
    // The holder roots the new object before the prototype lookup, so later work on the heap
    // cannot leave it unreferenced. The caller must keep the holder alive while it uses the raw
    // pointer.
    holder.value.set_object(regexp);
    IZubScriptEnvironmentLink* environment = stack.get_environment_link();
    // Without an environment link or a registered prototype, the object keeps whatever prototype
    // the base create gave it.
    if (ZubScriptableObject* prototype =
            environment ? environment->get_class_prototype(heap->class_name(bcn_regexp)) : nullptr)
        regexp->m_prototype = prototype;
    return 0;
}

// Flags are only ever switched on, so this expects a fresh object. With "gig", g and i are set,
// then the second g finds its flag already true and raises the error; the flags set until then
// remain set.
RuntimeError ZubJavaScriptRegExp::parse_flags(ZubInterpretStack& stack, const ZubDescStr& flags)
{
    const std::uint64_t length = flags.get_length();
    for (std::uint64_t i = 0; i < length;)
    {
        std::int32_t width = 0;
        const std::uint32_t c = flags.get_char_at(i, &width);
        bool* flag = c == 'g' ? &m_global : c == 'i' ? &m_ignore_case : c == 'm' ? &m_multiline
                                                                                 : nullptr;
        if (flag == nullptr || *flag)
            return stack.throw_error(sec_syntax_error, ascii("parsing regular expression flags"));
        *flag = true;
        // Advances by the width of the character in code units. A reported width of zero still
        // moves one unit, so the loop ends.
        i += std::uint64_t(width > 0 ? width : 1);
    }
    return 0;
}

// The source is stored before compiling, so it is readable even after a failure, but m_compiled
// turns true only on success. Flags changed after this call have no effect on the compiled
// expression.
RuntimeError ZubJavaScriptRegExp::compile(ZubInterpretStack* stack, const ZubDescStr& pattern)
{
    m_source = pattern;
    // The engine gets a UTF-8 copy while m_source keeps the encoding of the caller. If the
    // conversion fails with a status of 1000 or more, the pattern is tried unconverted.
    ZubDescStr converted(pattern);
    if (!converted.is_empty() && converted.get_encoding() != ZubEnc::utf8)
    {
        const int status = converted.convert_to(ZubEnc::utf8, true);
        if (status >= 1000)
            converted = pattern;
    }
    unsigned flags = 0;
    if (m_ignore_case)
        flags |= Zub::RegularExpression::case_insensitive;
    if (m_multiline)
        flags |= Zub::RegularExpression::multi_line;
    ZubError result;
    {
        // Holds back wxWidgets log output during the compile, since a bad pattern is reported to
        // the script as an exception. Logging resumes at the end of this block.
        wxLogNull silence;
        result = m_expression.compile(converted, flags);
    }
    if (result < 1000)
    {
        m_compiled = true;
        return 0;
    }
    const ZubDescriptiveError error(result);
    if (stack == nullptr)
        return sst_exception_pending;
    ZubDescStr message = ascii("parsing regular expression pattern: ");
    message += error.get_full_text();
    return stack->throw_error(sec_syntax_error, message);
}

ZubDescStr ZubJavaScriptRegExp::get_flags_text() const
{
    std::string text;
    if (m_global)
        text += 'g';
    if (m_ignore_case)
        text += 'i';
    if (m_multiline)
        text += 'm';
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::us_ascii);
}

// Works in three steps: turn start and bound into real positions, reject ranges that cannot be
// searched, then run the engine and move lastIndex if asked. m_ranges is meaningful only after a
// true result, because a rejected range returns without touching it.
bool ZubJavaScriptRegExp::search_text(ZubTextEnumerator::IterationContext& context, double start,
                                      double bound, bool update, bool backward)
{
    const double length = double(context.get_end_position());
    if (std::isnan(start))
        start = 0;
    if (std::isnan(bound))
        bound = 0;
    // An infinite value means the far end for bound and the near end for start, as seen in the
    // search direction. For a text of length 6, (Infinity, Infinity) becomes 0 to 6 forwards and 6
    // down to 0 backwards. The sign is not looked at, so -Infinity acts the same.
    if (std::isinf(bound))
        bound = backward ? 0 : length;
    if (std::isinf(start))
        start = backward ? length : 0;
    // Only the upper end is clamped to the text. A forward start beyond the text is not clamped
    // and is rejected below, whereas a backward start beyond it simply begins at the end.
    if (!backward)
        bound = std::min(bound, length);
    else
        start = std::min(start, length);
    // Equal ends are allowed forwards, so an empty match at the very end of the text is possible,
    // but count as empty backwards. A global RegExp with its initial lastIndex of 0 therefore
    // finds nothing backwards until lastIndex is raised.
    const bool empty_range = backward ? bound >= start : bound < start;
    if (!m_compiled || start < 0 || bound < 0 || empty_range || start > length)
    {
        if (update)
            m_last_index = 0;
        return false;
    }
    // The casts drop fractions, so a lastIndex of 2.7 searches from 2. They come after the checks
    // above, which leave both values between 0 and the text length.
    const std::uint64_t low = std::uint64_t(backward ? bound : start);
    const std::uint64_t high = std::uint64_t(backward ? start : bound);
    ZubTextEnumerator::Iterator begin;
    ZubTextEnumerator::Iterator end;
    context.get_buffer(low, begin);
    context.get_buffer(high, end);
    // The code point before the range is seen, so that "^" and "\b" keep their meaning in
    // the middle of the text.
    const std::uint16_t flags = low > 0 ? Zub::RegularExpression::previous_avail : 0;
    const bool found = backward ? m_expression.search_backward(begin, end, &m_ranges, flags)
                                : m_expression.search(begin, end, &m_ranges, flags);
    // lastIndex moves to the far edge of the match so that the next call continues from there. For
    // /b/g on "abcabc", forward calls set it to 2, then 5, then 0 when nothing is left; backward
    // calls from 6 set it to 4, then 1, then 0. An empty match at lastIndex does not move it, so a
    // loop over matches must step on by itself.
    if (update)
    {
        if (found)
        {
            std::uint64_t match_start = 0;
            std::uint64_t match_end = 0;
            get_match_bounds(match_start, match_end);
            m_last_index = double(backward ? match_start : match_end);
        }
        else
            m_last_index = backward ? bound : 0;
    }
    return found;
}

bool ZubJavaScriptRegExp::get_match_text(ZubTextEnumerator& enumerator, std::uint32_t n,
                                         ZubDescStr& text) const
{
    // The marker is tested before the addition below, where it would wrap round to a meaningless
    // end.
    if (n >= m_ranges.nb_elem() || m_ranges[n].start == no_part)
        return false;
    text = enumerator.get_text(m_ranges[n].start, m_ranges[n].start + m_ranges[n].length);
    // An empty capture did take part in the match, so the result is still true. The text is
    // replaced by an empty string that carries the encoding of the enumerator.
    if (text.is_empty())
        text = ZubDescStr(enumerator.get_encoding());
    return true;
}

// Nothing is checked here: range n must exist and have taken part in the match. Range 0 meets this
// after any successful search.
void ZubJavaScriptRegExp::get_match_bounds(std::uint64_t& start, std::uint64_t& end,
                                           std::uint32_t n) const
{
    start = m_ranges[n].start;
    end = m_ranges[n].start + m_ranges[n].length;
}

// `next` is both input and output and grows by one for each value written, so the caller can go on
// filling the array after it. On a failed write it names the element that was not written.
RuntimeError ZubJavaScriptRegExp::append_captures(ZubTextEnumerator& enumerator,
                                                  ZubScriptableObject* array, std::uint32_t& next,
                                                  std::uint32_t first, std::uint32_t limit,
                                                  ZubInterpretStack& stack) const
{
    for (std::uint32_t n = first; n < m_ranges.nb_elem() && n < limit; ++n)
    {
        ZubVariant value;
        ZubDescStr text;
        if (get_match_text(enumerator, n, text))
            value.set_string(text);
        else
            value.set_undefined();
        // A capture that took no part still uses up an element, which keeps element numbers in
        // step with group numbers.
        const RuntimeError status =
            ZubScriptableObject::put_member(array, ZubJavaScript::element_id(next), stack, value);
        if (status != 0)
            return status;
        ++next;
    }
    return 0;
}

// `is_accessor` tells the callers which case they got. They need it because an accessor is handed
// on as the input itself, while any other value is represented by its converted text.
RuntimeError ZubJavaScriptRegExp::get_input_enumerator(ZubInterpretStack& stack,
                                                       const ZubVariant& value,
                                                       ZubSmartPtr<ZubTextEnumerator>& enumerator,
                                                       bool& is_accessor)
{
    ZubScriptableTextEnumerator* accessor = nullptr;
    is_accessor = value.as_object(accessor);
    if (is_accessor)
    {
        enumerator = ZubSmartPtr<ZubTextEnumerator>(accessor);
        return 0;
    }
    ZubDescStr text;
    const RuntimeError status = stack.get_heap()->to_string(stack, value, text);
    if (status != 0)
        return status;
    enumerator = ZubScriptableTextEnumerator::from_text(text);
    return 0;
}

// ---- Constructor, methods and format ------------------------------------------------------

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

enum ESelector : std::uint32_t
{
    sel_construct = 15,
    sel_to_string = 99,
    sel_to_source = 100,
    sel_exec = 196,
    sel_exec_backward = 197,
    sel_test = 198
};

// Serves both RegExp(...) and new RegExp(...), told apart by the selector alone. A given RegExp
// comes back as the same object from a plain call and as a copy from `new`.
RuntimeError construct_regexp(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                              ZubVariant& result, std::uint32_t selector, bool)
{
    const ZubVariant first = stack.get_parameter(0, argc);
    const ZubVariant second = stack.get_parameter(1, argc);
    ZubJavaScriptRegExp* given = nullptr;
    ZubIGCVariant holder(&stack);
    ZubJavaScriptRegExp* made = nullptr;
    if (first.as_object(given))
    {
        // A RegExp already carries its flags, so a second argument beside it is a TypeError, even
        // when it names the same flags.
        if (!is_absent(second))
            return stack.throw_error(sec_type_error);
        if (selector != sel_construct)
        {
            result = first;
            return 0;
        }
        // The copy takes over flags and source only. Its lastIndex starts at 0 and its endIndex at
        // Infinity, whatever the given object holds.
        const RuntimeError status = ZubJavaScriptRegExp::create(stack, holder, made);
        if (status != 0)
            return status;
        const RuntimeError flags = made->parse_flags(stack, given->get_flags_text());
        const RuntimeError compiled = made->compile(nullptr, given->get_source());
        if (flags != 0 || compiled != 0)
            return first_error(flags, compiled);
        result = holder.value;
        return 0;
    }
    ZubDescStr pattern(ZubEnc::utf8);
    ZubDescStr flags_text(ZubEnc::utf8);
    RuntimeError status = 0;
    // An absent pattern or flags argument keeps the empty UTF-8 string prepared above and is never
    // converted, so undefined does not turn into text.
    if (!is_absent(first))
        status = stack.get_heap()->to_string(stack, first, pattern);
    if (status == 0 && !is_absent(second))
        status = stack.get_heap()->to_string(stack, second, flags_text);
    if (status != 0)
        return status;
    status = ZubJavaScriptRegExp::create(stack, holder, made);
    if (status != 0)
        return status;
    // The flags must be set first, because compile turns them into engine options. When both steps
    // fail, the status of the flags is returned.
    const RuntimeError flags = made->parse_flags(stack, flags_text);
    const RuntimeError compiled = made->compile(&stack, pattern);
    if (flags != 0 || compiled != 0)
        return first_error(flags, compiled);
    result = holder.value;
    return 0;
}

RuntimeError regexp_text(ZubJavaScriptRegExp* regexp, ZubVariant& result)
{
    const ZubDescStr& source = regexp->get_source();
    ZubDescStr text = ascii("/");
    // An empty source would print as "//", which a script reads as the start of a comment, so an
    // empty group stands in for it.
    if (source.is_empty())
        text += ascii("(?:)");
    else
    {
        const std::uint64_t length = source.get_length();
        std::uint64_t copied = 0;
        std::uint64_t at = 0;
        // Copies the text between slashes in pieces and writes each slash with a backslash before
        // it. For the source a/b with g, the slash is found at 1, "a" and "\/" are appended,
        // copied becomes 2, the tail "b" follows, and the result is /a\/b/g.
        while (source.find_char('/', at, copied, length))
        {
            text.concatc_range(source, copied, at - copied);
            text += ascii("\\/");
            copied = at + 1;
        }
        text.concatc_range(source, copied, length - copied);
    }
    text += ascii("/");
    text += regexp->get_flags_text();
    result.set_string(text);
    return 0;
}

// exec, execBackward and test.
RuntimeError regexp_search(ZubJavaScriptRegExp* regexp, std::uint32_t argc,
                           ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector)
{
    const ZubVariant argument = stack.get_parameter(0, argc);
    ZubSmartPtr<ZubTextEnumerator> enumerator;
    bool is_accessor = false;
    RuntimeError status =
        ZubJavaScriptRegExp::get_input_enumerator(stack, argument, enumerator, is_accessor);
    if (status != 0)
        return status;
    const bool backward = selector == sel_exec_backward;
    bool found = false;
    {
        // The accessor's inner enumerator is searched directly (same positions), so that an
        // aligning inner text is read block by block without the aligning wrapper's copies.
        ZubTextEnumerator* searched = enumerator.pointer();
        if (auto* accessor = dynamic_cast<ZubScriptableTextEnumerator*>(searched))
            searched = accessor->get_inner().pointer();
        ZubTextEnumerator::IterationContext context(searched, 4);
        // Only a global RegExp uses and updates lastIndex and endIndex. Any other searches the
        // whole text each time and leaves both members alone.
        if (regexp->is_global())
            found = regexp->search_text(context, regexp->get_last_index(),
                                        regexp->get_end_index(), true, backward);
        else
            found = regexp->search_text(context, backward ? infinity : 0,
                                        backward ? 0 : infinity, false, backward);
    }
    // For a global RegExp, test has moved lastIndex by now just as exec does, so mixing the two on
    // one object continues a single scan.
    if (selector == sel_test)
    {
        result.set_boolean(found);
        return 0;
    }
    if (!found)
    {
        result.set_null();
        return 0;
    }
    // Roots the result array while members are added to it. `result` is assigned only once all of
    // them are in place, so a failure never hands out a half-filled array.
    ZubIGCVariant array_value(&stack);
    ZubJavaScriptArray* array = nullptr;
    status = ZubJavaScriptArray::create_value(stack, array_value.value, array);
    if (status != 0)
        return status;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    regexp->get_match_bounds(start, end);
    ZubVariant value;
    value.set_number(double(std::uint32_t(start)));
    status = ZubScriptableObject::put_member(array, name_id(cmi_index), stack, value);
    value.set_number(double(std::uint32_t(end)));
    status = first_error(
        status, ZubScriptableObject::put_member(array, name_id(cmi_end_index), stack, value));
    // An accessor is stored as the input object itself. Otherwise the converted text is stored,
    // not the original argument; the cast relies on get_input_enumerator having wrapped that text
    // with from_text.
    if (is_accessor)
        value = argument;
    else
        value.set_string(static_cast<ZubScriptableTextEnumerator*>(enumerator.pointer())
                             ->get_inner()
                             ->get_text(0, ZUB_TEXT_NO_POSITION));
    status =
        first_error(status, ZubScriptableObject::put_member(array, name_id(cmi_input), stack, value));
    // Starts at range 0, so element 0 is the whole match and element n is capture n.
    std::uint32_t next = 0;
    if (status == 0)
        status = regexp->append_captures(*enumerator, array, next, 0, 0xFFFFFFFFu, stack);
    if (status != 0)
        return status;
    result = array_value.value;
    return 0;
}

RuntimeError regexp_method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector, bool)
{
    // The cast is unchecked and relies on `self` being a RegExp, the class that every entry using
    // this handler names in its description.
    ZubJavaScriptRegExp* regexp = static_cast<ZubJavaScriptRegExp*>(self);
    if (selector == sel_to_string || selector == sel_to_source)
        return regexp_text(regexp, result);
    return regexp_search(regexp, argc, stack, result, selector);
}

RuntimeError member_text(ZubScriptableObject* array, const SZubSOI& id, ZubInterpretStack& stack,
                         ZubDescStr& text)
{
    return ZubScriptableObject::get_member_as_string(array, id, stack, text, false);
}

// RegExp.format(match, replacement).
RuntimeError regexp_format(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t, bool)
{
    // The replacer is rooted because the conversions and member reads below can run script code
    // before it is used.
    ZubIGCVariant replacer(&stack, stack.get_parameter(1, argc));
    ZubDescStr replacement;
    RuntimeError status = 0;
    // A value that is not a replacer is turned into text, and the replacer is set to undefined so
    // that make_replacement sees which of the two to use.
    if (!ZubJavaScript::is_replacer(replacer.value))
    {
        status = stack.get_heap()->to_string(stack, replacer.value, replacement);
        if (status != 0)
            return status;
        replacer.value.set_undefined();
    }
    ZubJavaScriptArray* array = nullptr;
    status = stack.check_parameter_object(0, argc, array, ascii("expected an Array as parameter 0"));
    if (status != 0)
        return status;
    ZubIGCVariant input(&stack);
    status = ZubScriptableObject::get_member(array, name_id(cmi_input), stack, input.value);
    std::uint32_t index = 0;
    if (status == 0)
        status = ZubScriptableObject::get_member_as_uint32(array, name_id(cmi_index), stack, index, false);
    if (status != 0)
        return status;
    const std::uint32_t n = array->get_length();
    // Slot 0 holds the match, 1 the text before it, 2 the text after it, and the captures start at
    // 3. For /a(b)/ on "xaby" the array is ["ab", "b"], so n is 2 and the four slots become "ab",
    // "x", "y", "b".
    std::vector<ZubDescStr> substrings(std::size_t(n) + 2, ZubDescStr(ZubEnc::utf8));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        ZubDescStr text;
        status = member_text(array, ZubJavaScript::element_id(i), stack, text);
        if (status != 0)
            return status;
        substrings[i == 0 ? 0 : i + 2] = text;
    }
    ZubSmartPtr<ZubTextEnumerator> enumerator;
    bool is_accessor = false;
    status = ZubJavaScriptRegExp::get_input_enumerator(stack, input.value, enumerator, is_accessor);
    if (status != 0)
        return status;
    // For an accessor, slots 1 and 2 stay empty, which avoids reading the whole text. The accessor
    // itself still reaches make_replacement as the input.
    if (!is_accessor)
    {
        std::uint32_t end = 0;
        status = ZubScriptableObject::get_member_as_uint32(array, name_id(cmi_end_index), stack, end, false);
        if (status != 0)
            return status;
        const ZubDescStr whole = enumerator->get_text(0, ZUB_TEXT_NO_POSITION);
        const std::uint64_t length = whole.get_length();
        // index and endIndex are ordinary array members that a script may have changed, so both
        // are held against the real length. An index past the end takes the whole text, and an
        // endIndex at or past it leaves slot 2 empty, which also keeps length - end from wrapping.
        substrings[1].assign_mid(whole, 0, std::min<std::uint64_t>(index, length));
        if (end < length)
            substrings[2].assign_mid(whole, end, length - end);
    }
    ZubDescStr text;
    // The array also counts the match itself, so the number of captures is one less than its
    // length.
    status = ZubJavaScript::make_replacement(stack, n > 0 ? n - 1 : 0, double(index),
                                             replacer.value, replacement, input.value,
                                             substrings.data(), std::uint32_t(substrings.size()),
                                             text);
    if (status != 0)
        return status;
    result.set_string(text);
    return 0;
}

// All methods share one handler and differ only by selector, so a new entry also needs a branch in
// regexp_method or regexp_search.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector,
                             std::uint32_t arity)
{
    return {name,    selector, 0, regexp_method, nullptr, arity,  zub_static_str(""),
            wxCLASSINFO(ZubJavaScriptRegExp), nullptr, 0, nullptr, 0, nullptr};
}

const SObjectDesc regexp_methods[] = {
    method(zub_static_str("exec"), sel_exec, 1),
    method(zub_static_str("execBackward"), sel_exec_backward, 1),
    method(zub_static_str("test"), sel_test, 1),
    method(zub_static_str("toString"), sel_to_string, 0),
    method(zub_static_str("toSource"), sel_to_source, 0),
};

const SObjectDesc regexp_statics[] = {
    {zub_static_str("format"), 0, 15, regexp_format, nullptr, 1, zub_static_str(""), nullptr,
     nullptr, 0, nullptr, 0, nullptr}};

const SClassDesc regexp_class_desc = {zub_static_str("RegExp"), zub_static_str("Object"),
                                      wxCLASSINFO(ZubJavaScriptRegExp), regexp_methods,
                                      std::uint32_t(std::size(regexp_methods))};

// The same function is registered for calling (selector 221) and constructing (selector 15). The
// second number must equal sel_construct, or `new RegExp(regexp)` would return its argument
// instead of a copy. The count of statics is written by hand and must grow with regexp_statics.
const SObjectDesc regexp_constructor_desc = {zub_static_str("RegExp"),
                                             221,
                                             15,
                                             construct_regexp,
                                             construct_regexp,
                                             1,
                                             zub_static_str("RegExp"),
                                             nullptr,
                                             regexp_statics,
                                             1,
                                             nullptr,
                                             0,
                                             nullptr};
} // namespace

const ZubInterpreter::SClassDesc& ZubJavaScriptRegExp::class_description()
{
    return regexp_class_desc;
}

const ZubInterpreter::SObjectDesc& ZubJavaScriptRegExp::constructor_description()
{
    return regexp_constructor_desc;
}

RuntimeError ZubJavaScriptRegExp::from_argument(ZubInterpretStack& stack, std::uint32_t argc,
                                                ZubJavaScriptRegExp*& regexp,
                                                ZubIGCVariant& holder, bool make,
                                                std::uint32_t index)
{
    holder.value = stack.get_parameter(index, argc);
    if (holder.value.get_type() == zvt_none)
        holder.value.set_undefined();
    if (holder.value.as_object(regexp))
        return 0;
    regexp = nullptr;
    // Here the null result comes with status 0, and the holder keeps the argument, so the caller
    // can still use it as a plain value.
    if (!make)
        return 0;
    // A second holder roots the new object while `holder` still protects the argument being
    // converted. The two trailing empty values count as absent, so the RegExp is made without
    // flags.
    ZubIGCVariant made(&stack);
    const RuntimeError status = ZubInterpretStack::call_native(
        construct_regexp, sel_construct, nullptr, stack, made.value, true, holder.value,
        ZubVariant(), ZubVariant());
    if (status != 0)
        return status;
    // Moves the root into the caller's holder before `made` goes out of scope. The returned
    // pointer is good only as long as that holder keeps this value.
    holder.value = made.value;
    holder.value.as_object(regexp);
    return 0;
}

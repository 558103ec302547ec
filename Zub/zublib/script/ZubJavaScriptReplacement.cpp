// Replacement texts: "$" references and replacer functions.
#include "Zub/zublib/script/ZubJavaScriptReplacement.h"

#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"

#include <string>

namespace
{
// Builds the text that takes the place of one match, either by expanding "$" references in a
// replacement or by calling a replacer. is_replacer lets a caller tell the two cases apart
// beforehand. make_replacement then calls the replacer if it is an object and otherwise goes
// through expand_replacement, feeding both paths from the same substrings array. That array holds
// capture n at index n + 2, and both paths rely on this layout.
bool is_digit(std::uint32_t c)
{
    return c >= '0' && c <= '9';
}

ZubDescStr missing_substring(std::uint32_t number)
{
    const std::string text = "[substring " + std::to_string(number) + " does not exist]";
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::us_ascii);
}
} // namespace

namespace ZubJavaScript
{
ZubDescStr expand_replacement(const ZubDescStr& replacement, const ZubDescStr* substrings,
                              std::uint32_t count)
{
    const std::uint64_t length = replacement.get_length();
    ZubDescStr out(ZubEnc::utf8);
    std::uint64_t copied = 0;
    std::uint64_t position = 0;
    const auto char_at = [&](std::uint64_t at, std::int32_t& width)
    {
        if (at >= length)
        {
            width = 0;
            return std::uint32_t(0);
        }
        const std::uint32_t c = replacement.get_char_at(at, &width);
        // Width 0 is reserved for the end of the text and the scan advances by the width, so a
        // character that reports no width counts as 1 to keep the loop moving.
        if (width <= 0)
            width = 1;
        return c;
    };
    while (position < length)
    {
        std::int32_t width = 0;
        const std::uint32_t c = char_at(position, width);
        if (c != '$')
        {
            position += std::uint64_t(width);
            continue;
        }
        std::int32_t next_width = 0;
        const std::uint64_t next_at = position + 1;
        const std::uint32_t next = char_at(next_at, next_width);
        if (next_width == 0)
            break;
        std::uint64_t end = next_at + std::uint64_t(next_width);
        bool literal_dollar = false;
        std::uint32_t index = 0xFFFFFFFFu;
        std::uint32_t number = 0;
        if (next == '$')
            literal_dollar = true;
        else if (next == '&')
            index = 0;
        else if (next == '`')
            index = 1;
        else if (next == '\'')
            index = 2;
        else if (is_digit(next))
        {
            std::int32_t third_width = 0;
            const std::uint32_t third = char_at(end, third_width);
            // A zero starts a reference only before 1 to 9: "$05" is capture 5, while "$0", "$0x"
            // and "$00" stay in the pending text.
            if (next == '0' && !(third_width > 0 && third >= '1' && third <= '9'))
            {
                position = end; // "$0" alone stays
                continue;
            }
            number = next - '0';
            if (third_width > 0 && is_digit(third))
            {
                number = number * 10 + (third - '0');
                end += std::uint64_t(third_width);
            }
            // Two digits are taken even if the match has fewer captures: with one capture (count
            // 4), "$12" gives index 14 and so "[substring 12 does not exist]", not capture 1
            // followed by "2".
            index = number + 2;
        }
        else
        {
            position = end;
            continue;
        }
        // The text from copied up to this "$" was scanned but not yet written, so it has to go out
        // before the expansion.
        out.concatc_range(replacement, copied, position - copied);
        if (literal_dollar)
            out.concatc_char('$', ZubEnc::us_ascii);
        else if (index < count)
            out += substrings[index];
        else
            out += missing_substring(index - 2);
        copied = position = end;
    }
    // Each expansion moves copied past at least two characters, so 0 means nothing was expanded
    // and the replacement goes back unchanged.
    if (copied == 0)
        return replacement;
    out.concatc_range(replacement, copied, length - copied);
    return out;
}

bool is_replacer(const ZubVariant& value)
{
    ZubJavaScriptFunction* script_function = nullptr;
    ZubInterpretNativeFunction* native_function = nullptr;
    return value.as_object(script_function) || value.as_object(native_function);
}

RuntimeError make_replacement(ZubInterpretStack& stack, std::uint32_t capture_count,
                              double position, const ZubVariant& replacer,
                              const ZubDescStr& replacement, const ZubVariant& input,
                              const ZubDescStr* substrings, std::uint32_t count,
                              ZubDescStr& result)
{
    // Any object is called here, so a caller has to turn objects that are not functions into text
    // first and pass a replacer that is no object.
    ZubScriptableObject* function = replacer.get_type() == zvt_object ? replacer.get_object()
                                                                       : nullptr;
    if (function == nullptr)
    {
        result = expand_replacement(replacement, substrings, count);
        return 0;
    }
    std::uint32_t pushed = 0;
    RuntimeError error = stack.push_string(substrings[0]);
    if (error == 0)
        ++pushed;
    for (std::uint32_t i = 0; error == 0 && i < capture_count; ++i)
    {
        const std::uint32_t at = first_capture_substring + i;
        error = stack.push_string(at < count ? substrings[at] : ZubDescStr(ZubEnc::utf8));
        if (error == 0)
            ++pushed;
    }
    if (error == 0 && (error = stack.push_number(position)) == 0)
        ++pushed;
    if (error == 0 && (error = stack.push(input)) == 0)
        ++pushed;
    ZubIGCVariant answer(&stack);
    if (error == 0)
        error = function->execute(nullptr, capture_count + 3, stack, answer.value, false);
    // pushed counts only the pushes that worked, so the stack is balanced again even when one of
    // them failed halfway.
    stack.pop(pushed);
    if (error != 0)
        return error;
    ZubDescStr text;
    error = stack.get_heap()->to_string(stack, answer.value, text);
    if (error == 0)
        result = text;
    return error;
}
} // namespace ZubJavaScript

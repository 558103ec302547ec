// Script exceptions from program errors, the frames dump and the report of a failed run.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubScriptTextSupport.h"

namespace
{
using ZubJavaScript::detail::append_ascii;

void append(ZubDescStr& text, const char* ascii)
{
    append_ascii(text, ascii, std::strlen(ascii));
}

// What a frames dump shows of one argument: at most this many characters of a text and
// this many elements of an Array, so that a report costs little whatever it reports.
constexpr std::uint64_t dump_text_characters = 80;
constexpr std::uint32_t dump_array_elements = 16;

// Units of the first `dump_text_characters` characters of `text` (its length when shorter).
std::uint64_t cut_length(const ZubDescStr& text)
{
    const std::uint64_t units = text.get_length();
    if (units <= dump_text_characters)
        return units;
    ZubDescStr::Iterator at(text);
    for (std::uint64_t c = 0; c < dump_text_characters && at.get_unit_position() < units; ++c)
        ++at;
    return at.get_unit_position();
}

bool is_array(ZubScriptableObject* object)
{
    static const ZubDescStr name("Array", ZUB_STR_END, ZubEnc::us_ascii);
    return object->get_class() == name;
}
} // namespace

void ZubInterpretStack::describe_argument(const ZubVariant& value, ZubDescStr& text, int depth)
{
    ZubScriptableObject* object = nullptr;
    if (value.as_object(object) && object != nullptr && is_array(object))
    {
        // The first elements as `join` shows them, never all of them; nested Arrays one
        // level deep.
        std::uint32_t length = 0;
        if (get_length_property(*this, object, length) != 0)
        {
            append(text, "(unknown value)");
            return;
        }
        const std::uint32_t shown = length < dump_array_elements ? length : dump_array_elements;
        for (std::uint32_t i = 0; i < shown; ++i)
        {
            if (i != 0)
                append(text, ",");
            if (depth > 1)
            {
                append(text, "...");
                return;
            }
            ZubIGCVariant element(this);
            if (ZubScriptableObject::get_member(object, SZubSOI(i), *this, element.value) != 0)
                append(text, "(unknown value)");
            else if (element.value.get_type() != zvt_undefined &&
                     element.value.get_type() != zvt_null)
                describe_argument(element.value, text, depth + 1);
        }
        if (shown < length)
            append(text, ",...");
        return;
    }
    // A text is cut before it is quoted (only at the top: elements show as `join` shows
    // them); any other value is converted, possibly by script code that moves the stack
    // (hence the copy), and its text cut. An object shows its text as it is.
    ZubVariant shown = value;
    bool cut = false;
    if (value.get_type() == zvt_string)
    {
        const std::uint64_t units = cut_length(value.get_string());
        if (units < value.get_string().get_length())
        {
            ZubDescStr head;
            head.assign_left(value.get_string(), units);
            shown.set_string(head);
            cut = true;
        }
    }
    ZubDescStr converted;
    if (m_heap == nullptr ||
        m_heap->to_string(*this, shown, converted, depth == 0 && value.get_type() == zvt_string) != 0)
    {
        append(text, "(unknown value)");
        return;
    }
    const std::uint64_t units = cut ? converted.get_length() : cut_length(converted);
    if (units == converted.get_length())
        text += converted;
    else
    {
        ZubDescStr head;
        head.assign_left(converted, units);
        text += head;
        cut = true;
    }
    if (cut)
        append(text, "...");
}

RuntimeError ZubInterpretStack::throw_parameterized_error(int error_class, const ZubDescStr& format,
                                                          const ZubDescStr& p0,
                                                          const ZubDescStr& p1,
                                                          const ZubDescStr& p2,
                                                          const ZubDescStr& p3)
{
    return throw_error(error_class, format.parameterize(4, p0, p1, p2, p3));
}

RuntimeError ZubInterpretStack::throw_error_from(const ZubDescriptiveError& error)
{
    if (error.code() < 1000)
        return 0;
    return throw_error(error.code() == 1029 ? sec_type_error : sec_error, error.get_full_text());
}

void ZubInterpretStack::dump_frames(ZubDescStr& text)
{
    if (m_dumping)
        return;
    m_dumping = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_dumping};

    append(text, "Script stack frames when error occured (outer frame to inner frame):\n");
    for (std::uint32_t i = 0; i < m_state_count; ++i)
    {
        const SZubInterpretES& frame = *m_states[i];
        if (!frame.native && frame.position == 0 && frame.end == 0)
            continue;
        if (frame.native)
            append(text, "native ");
        append(text, "function ");
        if (!frame.frame_name().is_empty())
        {
            if (frame.native && frame.native_description)
            {
                ZubDescStr owner;
                owner = *frame.native_description;
                text += owner;
                append(text, ".");
            }
            text += frame.frame_name();
        }
        else
        {
            append(text, "no name/top level");
        }
        append(text, "(");
        const std::uint32_t argc =
            frame.argument_count > 0 ? std::uint32_t(frame.argument_count) : 0;
        const std::uint32_t first =
            frame.values_at_entry >= argc ? frame.values_at_entry - argc : 0;
        for (std::uint32_t a = first; a < frame.values_at_entry && a < get_count(); ++a)
        {
            if (a != first)
                append(text, ",");
            const ZubVariant value = m_values[a];
            describe_argument(value, text, 0);
        }
        if (frame.native)
        {
            append(text, ")\n");
            continue;
        }
        ZubDescStr line(ZubEnc::utf8);
        line.concat_unsigned(frame.line, 10);
        const ZubDescStr file = frame.script ? frame.script->get_source_name() : ZubDescStr();
        text += ZubDescStr(") : line: $0, file: $1\n", ZUB_STR_END, ZubEnc::us_ascii)
                    .parameterize(2, line, file);
    }
}

ZubError ZubInterpretStack::take_error(RuntimeError code)
{
    if (code == 0)
        return ZubError();
    ZubDescStr exception;
    if (m_pending.get_type() == zvt_none || m_heap == nullptr)
    {
        append(exception, "undefined");
    }
    else
    {
        const ZubVariant value = m_pending;
        clear_pending_exception();
        if (m_heap->to_string(*this, value, exception, false) != 0)
        {
            exception = ZubDescStr();
            append(exception, "undefined");
        }
    }
    clear_pending_exception();
    ZubDescStr message = ZubError::get_message(code);
    if (!message.is_empty())
        append(message, "\n");
    message += exception;
    const ZubDescStr report =
        zub_translate("In JavaScript: $0\n$3")
            .parameterize(4, message, ZubDescStr(), ZubDescStr(), ZubDescStr());
    return ZubError(code, report);
}

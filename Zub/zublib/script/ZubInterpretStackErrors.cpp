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
} // namespace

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
        if (!frame.name.is_empty())
        {
            if (frame.native && frame.native_description)
            {
                ZubDescStr owner;
                owner = *frame.native_description;
                text += owner;
                append(text, ".");
            }
            text += frame.name;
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
            ZubDescStr argument;
            // A copy: the conversion may run script code that moves the stack. Only string
            // values are quoted; an object shows its text as it is ([object Object]).
            const ZubVariant value = m_values[a];
            const bool quote = value.get_type() == zvt_string;
            if (m_heap && m_heap->to_string(*this, value, argument, quote) == 0)
                text += argument;
            else
                append(text, "(unknown value)");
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

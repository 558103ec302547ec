// ZubInterpretConsole: the console object's members, its methods and the console module.
#include "Zub/zublib/script/ZubInterpretConsole.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <csignal>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(ZubInterpretConsole, ZubInterpretObject);

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
const SZubSOITable::SEntry console_entries[] = {
    {zub_static_str("input_encoding"), ZubInterpretConsole::member_input_encoding, false, true},
    {zub_static_str("output_encoding"), ZubInterpretConsole::member_output_encoding, false, true},
    {zub_static_str("error_encoding"), ZubInterpretConsole::member_error_encoding, false, true},
};

bool is_encoding_member(std::int32_t uid)
{
    return uid >= ZubInterpretConsole::member_input_encoding &&
           uid <= ZubInterpretConsole::member_error_encoding;
}

// The failure of a write to `descriptor` as the system describes it.
ZubError write_failure(int error_number, int descriptor)
{
    char buffer[256];
    const char* reason = strerror_r(error_number, buffer, sizeof buffer);
    const char* item = descriptor == 2 ? "standard error" : "standard output";
    return ZubError(ZubSystem::map_system_error(error_number),
                    zub_translate("System error ($0) for item $1"),
                    ZubDescStr(reason, ZUB_STR_END, ZubEnc::utf8),
                    ZubDescStr(item, ZUB_STR_END, ZubEnc::us_ascii));
}

ZubInterpretConsole* console_of(ZubScriptableObject* this_object)
{
    // The native function checked the class of `this` already.
    return static_cast<ZubInterpretConsole*>(this_object);
}
} // namespace

ZubInterpretConsole::ZubInterpretConsole()
{
    const EEncoding initial = ZubSystem::get_ansi_encoding();
    for (EEncoding& encoding : m_encodings)
        encoding = initial;
}

ZubInterpretConsole::~ZubInterpretConsole() = default;

ZubDescStr ZubInterpretConsole::get_class() const
{
    return ZubDescStr("System.Console", ZUB_STR_END, ZubEnc::us_ascii);
}

bool ZubInterpretConsole::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    if (m_members.find_entry(id))
        return false;
    return ZubInterpretObject::delete_member(id, heap);
}

void ZubInterpretConsole::heap_action(EHeapAction action, ZubInterpretHeap& heap)
{
    if (action == heap_added)
    {
        m_members.initialize(&heap, console_entries, std::uint32_t(std::size(console_entries)));
        const EEncoding initial = ZubSystem::get_ansi_encoding();
        for (EEncoding& encoding : m_encodings)
            encoding = initial;
    }
    // Last: on release the base deletes the object.
    ZubInterpretObject::heap_action(action, heap);
}

RuntimeError ZubInterpretConsole::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                            const ZubVariant& value)
{
    const std::int32_t uid = m_members.find_uid(id);
    if (!is_encoding_member(uid))
        return ZubInterpretObject::set_state(id, stack, value);
    return ZubInterpreter::native_type_encoding.set(stack, m_encodings[uid], value);
}

RuntimeError ZubInterpretConsole::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    const RuntimeError error = m_members.fill_members_map(list, all);
    if (error != 0)
        return error;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubInterpretConsole::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    const std::int32_t uid = m_members.find_uid(id);
    if (!is_encoding_member(uid))
        return ZubInterpretObject::get_local_state(id, stack, value);
    return ZubInterpreter::native_type_encoding.get(stack, m_encodings[uid], value);
}

bool ZubInterpretConsole::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    return m_members.has_local_property(id, enumerable, writable) ||
           ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
}

ZubDescStr ZubInterpretConsole::outside_text(const ZubDescStr& text)
{
    return replace_invalid_sequences(text, ZubDescStr("\xEF\xBF\xBD", ZUB_STR_END, ZubEnc::utf8));
}

void ZubInterpretConsole::ignore_broken_pipe()
{
    struct sigaction current;
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
}

RuntimeError ZubInterpretConsole::beep(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&,
                                       ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    return 0;
}

RuntimeError ZubInterpretConsole::write(ZubScriptableObject* this_object, std::uint32_t argc,
                                        ZubInterpretStack& stack, ZubVariant& result,
                                        std::uint32_t selector, bool)
{
    result.set_undefined();
    const bool to_error = selector == 2;
    const int descriptor = to_error ? 2 : 1;
    for (std::uint32_t i = 0; i < argc; ++i)
    {
        ZubDescStr text;
        const RuntimeError error =
            stack.get_heap()->to_string(stack, stack.get_parameter(i, argc), text);
        if (error != 0)
            return error;
        // Read after the conversion: a toString of the argument may have changed it.
        const EEncoding encoding =
            console_of(this_object)
                ->m_encodings[to_error ? member_error_encoding : member_output_encoding];
        const int status = text.convert_to(encoding, false);
        if (status != 0)
        {
            ZubError::clear_thread_description();
            if (status >= 1000)
                return stack.throw_error_from(ZubDescriptiveError(status, nullptr));
        }
        const int failure = fnWriteAll(descriptor, text.get_data(), text.get_byte_length());
        if (failure != 0)
            return stack.throw_error_from(ZubDescriptiveError(write_failure(failure, descriptor)));
    }
    return 0;
}

ZubError ZubInterpretConsole::prepare_reader()
{
    if (m_reader_ready)
        return 0;
    const ZubError attached = m_input.attach_descriptor(0);
    if (attached.is_failure())
        return attached;
    // Standard input is read sequentially from where it stands: the stream's window starts
    // at 0. No signature check and no guess: the input encoding decides, and a guess would
    // read the whole input before the first line.
    m_input_stream.attach_io(&m_input, false);
    m_reader = ZubTextStreamReader(&m_input_stream, 0, m_encodings[member_input_encoding], false);
    m_reader_ready = true;
    return 0;
}

RuntimeError ZubInterpretConsole::readline(ZubScriptableObject* this_object, std::uint32_t argc,
                                           ZubInterpretStack& stack, ZubVariant& result,
                                           std::uint32_t, bool)
{
    result.set_undefined();
    bool keep = false;
    if (argc > 0)
    {
        const RuntimeError error =
            stack.get_heap()->to_boolean(stack, stack.get_parameter(0, argc), keep);
        if (error != 0)
            return error;
    }
    ZubInterpretConsole* console = console_of(this_object);
    const ZubError prepared = console->prepare_reader();
    if (prepared.is_failure())
        return stack.throw_error_from(ZubDescriptiveError(prepared));
    ZubDescStr line;
    console->m_reader.get_line(line, keep);
    const ZubDescriptiveError failure = console->m_reader.get_first_error();
    if (failure.code() >= 1000)
        return stack.throw_error_from(failure);
    const int status = line.convert_to(ZubEnc::utf8, false);
    if (status != 0)
        ZubError::clear_thread_description();
    if (status >= 1000)
        return stack.throw_error_from(ZubDescriptiveError(status, nullptr));
    result.set_string(outside_text(line));
    return 0;
}

namespace
{
const SObjectDesc console_methods[] = {
    {zub_static_str("beep"), 0, 0, &ZubInterpretConsole::beep, nullptr, 0, zub_static_str(""),
     nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("write"), 1, 0, &ZubInterpretConsole::write, nullptr, 1, zub_static_str(""),
     wxCLASSINFO(ZubInterpretConsole), nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("write_error"), 2, 0, &ZubInterpretConsole::write, nullptr, 1,
     zub_static_str(""), wxCLASSINFO(ZubInterpretConsole), nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("readline"), 0, 0, &ZubInterpretConsole::readline, nullptr, 0,
     zub_static_str(""), wxCLASSINFO(ZubInterpretConsole), nullptr, 0, nullptr, 0, nullptr},
};

const SClassDesc console_classes[] = {
    {zub_static_str("System.Console"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretConsole),
     console_methods, std::uint32_t(std::size(console_methods))},
};

// Neither call nor construct: calling it raises TypeError.
const SObjectDesc console_objects[] = {
    {zub_static_str("Console"), 0, 0, nullptr, nullptr, 0, zub_static_str("System.Console"),
     nullptr, nullptr, 0, nullptr, 0, nullptr},
};

const SModuleDesc console_module = {console_objects, 1, console_classes, 1};
} // namespace

const SModuleDesc& ZubInterpretConsole::module_description()
{
    return console_module;
}

// The process object: redirection set-up, publication of the results, members and
// lifetime. The script functions that make and wait for it are in ZPProcessScripting.cpp.
#include "pallwick/common/src/services/ZPProcessScripter.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"

#include <iterator>
#include <string>

wxIMPLEMENT_ABSTRACT_CLASS(ZPProcessScripter, NQWaitableObjectScripter);

namespace
{
const SZubSOITable::SEntry process_entries[] = {
    {zub_static_str("termination_state"), ZPProcessScripter::member_termination_state, false,
     false},
};
SZubSOIClassTable process_table(process_entries, std::uint32_t(std::size(process_entries)),
                                "System.Process");

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

const char* stream_name(ZPProcessScripter::EStream which)
{
    static const char* const names[] = {"input", "output", "error"};
    return names[which];
}

// How a redirected text is encoded or decoded: the fields of an "EncodingProperties" object.
struct STextProperties
{
    EEncoding encoding = 65535; // automatic
    bool use_signature = true;
    bool allow_approximations = false;
    std::int32_t line_delimiter = 100; // keep

    bool is_automatic() const { return encoding == 65535; }
};

// The field `name` of a configuration object through its script description, when it has
// the expected type.
template <class T>
void read_field(const IZPConfigurationObject& object, const char* name,
                const ZubInterpreter::SNativeTypeDesc& type, T& out)
{
    const ZubInterpreter::SNativeTypeDesc* description = object.get_native_type_description();
    void* native = object.get_native_type_ptr();
    ZubInterpreter::SNativeTypeDesc::SResolved found;
    if (description && native &&
        ZubInterpreter::SNativeTypeDesc::resolve_path(*description, native, ascii(name), found,
                                                      0) &&
        found.type == &type && found.field)
        out = *static_cast<const T*>(found.field);
}

// The encoding properties of stream M: the member "<M>_encoding_properties" of the
// redirections. Absent or undefined gives the defaults; an "EncodingProperties" object (the
// application's configuration class, found by its registered name, since it lives above
// this layer) is copied; anything else is a TypeError.
RuntimeError read_text_properties(ZubInterpretStack& stack, ZubScriptableObject* redirections,
                                  ZPProcessScripter::EStream which, STextProperties& out)
{
    out = STextProperties();
    const std::string name = std::string(stream_name(which)) + "_encoding_properties";
    ZubVariant value;
    if (const RuntimeError error = ZubScriptableObject::get_member(
            redirections, SZubSOI::named(name.c_str()), stack, value))
        return error;
    if (value.get_type() == zvt_undefined || value.get_type() == zvt_none)
        return 0;
    static wxClassInfo* const properties_class = wxClassInfo::FindClass("SEncodingProperties");
    ZubScriptableObject* object = nullptr;
    const auto* properties =
        value.as_object(object) && object && properties_class && object->IsKindOf(properties_class)
            ? dynamic_cast<const IZPConfigurationObject*>(object)
            : nullptr;
    if (!properties)
        return stack.throw_parameterized_error(
            sec_type_error, ascii("expected an EncodingProperties object for $0"), ascii(name.c_str()));
    read_field(*properties, "encoding", ZubInterpreter::native_type_encoding, out.encoding);
    read_field(*properties, "use_signature", ZubInterpreter::native_type_bool, out.use_signature);
    read_field(*properties, "allow_approximations", ZubInterpreter::native_type_bool,
               out.allow_approximations);
    read_field(*properties, "line_delimiter", ZubInterpreter::native_type_line_end,
               out.line_delimiter);
    return 0;
}

// The input text as bytes: an automatic encoding writes the locale's encoding without a
// signature (a child reading its standard input expects no byte-order mark).
ZubError encode_input(const ZubDescStr& text, const STextProperties& properties,
                      ZubByteStream& stream)
{
    const bool automatic = properties.is_automatic();
    const EEncoding encoding =
        automatic ? ZubSystemEncoding::get_locale_encoding() : properties.encoding;
    const bool maintain = properties.line_delimiter != 100;
    try
    {
        ZubByteStreamIter output = stream.begin_write();
        ZubTextStreamIter writer(&output, encoding, !automatic && properties.use_signature,
                                 !properties.allow_approximations, maintain,
                                 maintain ? properties.line_delimiter : 0);
        writer.write(text);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return stream.get_error();
}

// The captured bytes as text: an automatic encoding decodes by the signature, else in the
// locale's encoding.
bool decode_output(ZubByteStream& stream, const STextProperties& properties, ZubDescStr& text)
{
    const bool automatic = properties.is_automatic();
    const EEncoding encoding =
        automatic ? ZubSystemEncoding::get_locale_encoding() : properties.encoding;
    try
    {
        ZubTextStreamReader reader(&stream, 0, encoding, automatic || properties.use_signature);
        return reader.read_text(text) && !reader.has_error();
    }
    catch (const ZubError&)
    {
        return false;
    }
}
} // namespace

// ---- Construction and lifetime -----------------------------------------------------------

const SZubSOITable& ZPProcessScripter::member_table()
{
    return process_table.get();
}

ZPProcessScripter::ZPProcessScripter(SZubJavaScriptEnvironment& environment)
    : m_environment(environment), m_owner_thread(wxThread::GetCurrentId())
{
    set_task(new WaiterTask(this));
}

ZPProcessScripter::~ZPProcessScripter()
{
    // Nothing may write into the streams any more before they go.
    reset();
    input_stream.clear();
    output_stream.clear();
    error_stream.clear();
    for (auto& file : m_files)
        file.set(nullptr);
}

void ZPProcessScripter::heap_action(EHeapAction action, ZubInterpretHeap&)
{
    if (action == heap_added)
        add_ref(0);
    else
        release(0);
}

void ZPProcessScripter::cancel()
{
    ZPRedirectedProcessHolder::cancel();
    // The task holds this object's self reference: dropping it lets the object go once
    // nobody else holds the task.
    m_task.set(nullptr);
}

void ZPProcessScripter::stop_child()
{
    poll_for_termination();
    kill_process();
}

// ---- Set-up --------------------------------------------------------------------------------

RuntimeError ZPProcessScripter::set_up_redirection(ZubInterpretStack& stack, EStream which)
{
    ZubVariant value;
    if (ZubScriptableObject::get_member(m_redirections, SZubSOI::named(stream_name(which)), stack,
                                        value) != 0)
    {
        stack.clear_pending_exception();
        return 0;
    }
    if (value.get_type() == zvt_undefined || value.get_type() == zvt_none)
        return 0;
    bool* const flags[] = {&redirect_input, &capture_output, &capture_error};
    ZubByteStream* const streams[] = {&input_stream, &output_stream, &error_stream};
    *flags[which] = true;

    IZPDCVFSUrl* url = nullptr;
    if (value.get_type() == zvt_string)
    {
        STextProperties properties;
        if (const RuntimeError error = read_text_properties(stack, m_redirections, which, properties))
            return error;
        if (which != stream_input)
            return 0;
        const ZubError encoded = encode_input(value.get_string(), properties, input_stream);
        return encoded.code() >= 1000 ? stack.throw_error_from(ZubDescriptiveError(encoded)) : 0;
    }
    if (value.as_object(url) && url)
    {
        // Unlike a silent failure, which would lose the child's output or input, the open
        // error ends the launch before anything starts.
        const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
        if (!fs)
            return stack.throw_error_from(ZubDescriptiveError(ZubError(
                1003, "URL with no file system associated in bind")));
        try
        {
            fs->create_file(*url, which == stream_input ? input_open_mode : output_open_mode,
                            false, fnGetScriptUserInterface(stack), m_files[which], nullptr);
        }
        catch (const ZubError& error)
        {
            m_files[which].set(nullptr);
            return stack.throw_error_from(ZubDescriptiveError(error));
        }
        if (!m_files[which])
            return stack.throw_error_from(ZubDescriptiveError(ZubError(1023)));
        streams[which]->attach_io(m_files[which].pointer(), false);
        return 0;
    }
    const std::string name = stream_name(which);
    return stack.throw_parameterized_error(sec_type_error,
                                           ascii("expected an string or a URL object for $0"),
                                           ascii(name.c_str()));
}

// ---- Polling and publication -------------------------------------------------------------

bool ZPProcessScripter::poll_for_termination()
{
    if (m_published)
        return true;
    if (!ZPRedirectedProcessHolder::poll_for_termination())
        return false;
    // Script objects of this heap are written on its own thread only.
    if (wxThread::GetCurrentId() != m_owner_thread)
        return true;
    m_published = true;
    publish();
    return true;
}

void ZPProcessScripter::keep_failure(ZubInterpretStack& stack, RuntimeError status)
{
    if (status == 0)
        return;
    if (m_failure.get_type() == zvt_none)
    {
        m_failure = stack.get_pending_exception();
        if (m_failure.get_type() == zvt_none)
            m_failure.set_string(ascii("process publication failed"));
    }
    stack.clear_pending_exception();
}

void ZPProcessScripter::publish()
{
    // Off the heap (collected), nothing of the script may be touched any more.
    if (!(get_heap_flags() & flag_registered))
        return;
    ZubInterpretStack& stack = m_environment.stack;
    ZubByteStream* const streams[] = {&input_stream, &output_stream, &error_stream};
    const bool redirected[] = {redirect_input, capture_output, capture_error};
    for (int i = stream_input; i <= stream_error; ++i)
    {
        const auto which = EStream(i);
        if (!m_redirections || !redirected[i])
            continue;
        if (m_files[i])
        {
            // Both steps are attempted; the first failure is kept.
            streams[i]->clear();
            const ZubError validated = m_files[i]->Validate();
            const ZubDescriptiveError validation(validated);
            const ZubError closed = m_files[i]->Close();
            const ZubDescriptiveError closing(closed);
            m_files[i].set(nullptr);
            if (validation.code() >= 1000)
                keep_failure(stack, stack.throw_error_from(validation));
            else if (closing.code() >= 1000)
                keep_failure(stack, stack.throw_error_from(closing));
            continue;
        }
        if (which == stream_input)
            continue;
        STextProperties properties;
        if (const RuntimeError error =
                read_text_properties(stack, m_redirections, which, properties))
        {
            keep_failure(stack, error);
            continue;
        }
        ZubDescStr text;
        if (!decode_output(*streams[i], properties, text))
        {
            keep_failure(stack, stack.throw_parameterized_error(
                                    sec_error, ascii("could not read text from $0"),
                                    ascii(stream_name(which))));
            continue;
        }
        ZubVariant value;
        if (const RuntimeError error = ZubInterpreter::set_utf8_string(text, value))
        {
            keep_failure(stack, error);
            continue;
        }
        keep_failure(stack, ZubScriptableObject::put_member(
                                m_redirections, SZubSOI::named(stream_name(which)), stack, value));
    }
    if (m_options)
    {
        ZubVariant code;
        code.set_number(double(get_exit_code()));
        keep_failure(stack, ZubScriptableObject::put_member(m_options, SZubSOI::named("exit_code"),
                                                            stack, code));
    }
}

RuntimeError ZPProcessScripter::raise_poll_failure(ZubInterpretStack& stack)
{
    if (m_failure.get_type() == zvt_none)
        return 0;
    const ZubVariant failure = m_failure;
    m_failure.set_none();
    return stack.set_pending_exception(failure);
}

// ---- Members -----------------------------------------------------------------------------

ZubDescStr ZPProcessScripter::get_class() const
{
    return ascii("System.Process");
}

RuntimeError ZPProcessScripter::fill_local_members_map(ZubInterpretStack& stack,
                                                       CombStorage<SZubSOI>& list, bool all)
{
    if (const RuntimeError error = NQWaitableObjectScripter::fill_local_members_map(stack, list, all))
        return error;
    return member_table().fill_members_map(list, all);
}

RuntimeError ZPProcessScripter::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                ZubVariant& value)
{
    if (member_table().find_uid(id) != member_termination_state)
        return NQWaitableObjectScripter::get_local_state(id, stack, value);
    // Fixed once the child has ended, so that every later read gives the same value.
    if (m_termination_value.get_type() != zvt_none)
    {
        value = m_termination_value;
        return 0;
    }
    const bool ended = is_terminated();
    const ZubError state = termination_state();
    value.set_undefined();
    if (state.code() >= 1000)
    {
        if (const RuntimeError error =
                m_environment.create_error_from(ZubDescriptiveError(state), value))
            return error;
    }
    if (ended)
        m_termination_value = value;
    return 0;
}

bool ZPProcessScripter::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                           bool& enumerable, bool& writable)
{
    return member_table().has_local_property(id, enumerable, writable) ||
           NQWaitableObjectScripter::has_local_property(id, stack, enumerable, writable);
}

void ZPProcessScripter::gc_mark_used(ZubInterpretHeap& heap) const
{
    NQWaitableObjectScripter::gc_mark_used(heap);
    heap.mark_used(m_options);
    heap.mark_used(m_redirections);
    for (const ZubVariant* value : {&m_failure, &m_termination_value})
        if (value->get_type() == zvt_object)
            heap.mark_used(value->get_object());
}

// ---- WaiterTask --------------------------------------------------------------------------

void ZPProcessScripter::WaiterTask::run(bool, bool& again, ZubRunnableBreaker*)
{
    again = !is_task_finished();
}

bool ZPProcessScripter::WaiterTask::is_started() const
{
    return m_process->is_started();
}

bool ZPProcessScripter::WaiterTask::is_task_finished() const
{
    return m_process->poll_for_termination();
}

ZubError ZPProcessScripter::WaiterTask::get_completion_state() const
{
    return m_process->termination_state();
}

void ZPProcessScripter::WaiterTask::cancel()
{
    m_process->stop_child();
}

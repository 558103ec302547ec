// Converters: stored form, activation by pattern, output naming and definition files.
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <iterator>

#include <unistd.h>

// The dynamic form lets wxWidgets create a converter from its class info through the default
// constructor, and fnImportConverter hands that class info to the import. The filter class is
// declared abstract because its constructor needs the options.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleUserFilterOptions, ZPVindleFilterOptions);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleUserFilter, ZPVindleFilter);

using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::utf8;

namespace
{
// Runs `body` as a function whose parameter list is `parameters`, built by the Function
// constructor in the application's scripting environment, called without a this object
// with `arguments`; `use` reads the returned value (a RuntimeError). 0, or the failure with
// the script's report (1003 without an environment).
template <class Use>
ZubError run_script_function(const char* parameters, const ZubDescStr& body,
                             const ZubVariant* const* arguments, std::uint32_t count, Use use)
{
    // The environment is fetched on each call and may be absent. Callers then get 1003 as an
    // ordinary failure and need no check beforehand.
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    if (environment == nullptr)
        return ZubError(1003, "converter scripts: no scripting environment");
    ZubInterpretStack& stack = environment->stack;
    ZubIGCVariant parameter_text(&stack);
    ZubIGCVariant body_text(&stack);
    ZubIGCVariant function(&stack);
    ZubIGCVariant result(&stack);
    // From here status carries the first failure through to the end: each later step runs only
    // while it is 0, so no step works on a value that an earlier one failed to produce.
    RuntimeError status = ZubInterpreter::set_utf8_string(utf8(parameters), parameter_text.value);
    if (status == 0)
        status = ZubInterpreter::set_utf8_string(body, body_text.value);
    // The order matters to the Function constructor: parameter list first, body last. With
    // "filename, undecorated_filename" and the body "return filename;" the result acts like
    // function (filename, undecorated_filename) { return filename; }. A body without a return
    // statement therefore yields undefined.
    const ZubVariant* const source[] = {&parameter_text.value, &body_text.value};
    if (status == 0)
        status = stack.call_with_values(source, 2,
                                        [&](std::uint32_t argc)
                                        {
                                            return ZubInterpreter::function_constructor(
                                                nullptr, argc, stack, function.value, 0, false);
                                        });
    ZubScriptableObject* object = nullptr;
    auto* script = status == 0 && function.value.as_object(object)
                       ? dynamic_cast<ZubJavaScriptFunction*>(object)
                       : nullptr;
    // A constructor result that is not a ZubJavaScriptFunction becomes a failure here, which keeps
    // a null script out of invoke_function.
    if (status == 0 && script == nullptr)
        status = 2015;
    // Arguments bind to the parameter names by position, so the caller's array must follow the
    // order of the names in its parameter text.
    if (status == 0)
        status = stack.call_with_values(arguments, count,
                                        [&](std::uint32_t argc)
                                        {
                                            return ZubInterpreter::invoke_function(
                                                nullptr, script, nullptr, argc, stack,
                                                result.value, false);
                                        });
    // The result is dereferenced in place first, so that the caller's reader gets the value itself
    // and not a reference to it.
    if (status == 0)
        status = stack.get_heap()->dereference(stack, result.value);
    // The reader runs while result is still held here, and its status joins the chain. A value
    // that cannot be converted is thus reported like a script that threw.
    if (status == 0)
        status = use(stack, result.value);
    // The report is taken from the stack before the pending exception is cleared, since clearing
    // first could lose it. Clearing happens on success too, so the next script starts without a
    // leftover exception.
    const ZubError outcome = status == 0 ? ZubError(0) : stack.take_error(status);
    stack.clear_pending_exception();
    return outcome;
}

// Gives scripts the path without version-control decorations as an extra argument. should_apply
// does the same stripping before it tests the masks, so both ways of activation see the same
// undecorated path.
ZubDescStr undecorated_path(const ZubDescStr& path)
{
    return ZubMime::strip_version_control_suffixes(CZUBFileName(path));
}
} // namespace

// The members not listed take the defaults written at their declarations. Although the pattern
// "*.*" is set from the start, should_apply refuses a new converter until an application is
// stored.
ZPVindleUserFilterOptions::ZPVindleUserFilterOptions()
    : name(ZubEnc::utf8), application(ZubEnc::utf8), arguments(ZubEnc::utf8),
      pattern(utf8("*.*")), script_for_activation(ZubEnc::utf8),
      output_extension(ZubEnc::utf8), script_for_output_filename(ZubEnc::utf8)
{
}

ZPVindleUserFilterOptions::ZPVindleUserFilterOptions(const ZPVindleUserFilterOptions& other)
    : ZPCounted<ZPVindleFilterOptions>(other)
{
    copy_fields(other);
}

// Shared by the copy constructor and operator=. A new stored field has to be added here and also
// in operator==, save_specific, load_specific and, if scripts are to see it, the members table;
// nothing ties these lists together.
void ZPVindleUserFilterOptions::copy_fields(const ZPVindleUserFilterOptions& other)
{
    // Clearing is enough to force a rebuild, because pattern_accepts compiles again whenever both
    // mask lists are empty. m_compiled_from therefore need not be reset or copied. The step comes
    // before the self-assignment test, which costs one recompilation at most.
    m_compiled_pattern.Clear();
    if (&other == this)
        return;
    assign_base(other);
    name = other.name;
    application = other.application;
    arguments = other.arguments;
    check_exit_code = other.check_exit_code;
    default_success_code = other.default_success_code;
    output_is_folder = other.output_is_folder;
    may_apply_if_as_sub_doc = other.may_apply_if_as_sub_doc;
    include_pattern = other.include_pattern;
    pattern = other.pattern;
    // Only the pointer is copied, so both converters refer to the same document type object, and
    // operator== can compare types by address.
    output_document_type = other.output_document_type;
    script_for_activation = other.script_for_activation;
    fixed_output_extension = other.fixed_output_extension;
    output_extension = other.output_extension;
    script_for_output_filename = other.script_for_output_filename;
}

void ZPVindleUserFilterOptions::set_program(const ZubDescStr& new_application,
                                            const ZubDescStr& new_arguments)
{
    application = new_application;
    arguments = new_arguments;
}

void ZPVindleUserFilterOptions::set_activation(bool by_pattern, const ZubDescStr& new_pattern,
                                               const ZPVindleDocumentType* document_type,
                                               const ZubDescStr& activation_script,
                                               bool folder_output, bool may_apply_as_sub_document)
{
    // The fields of the way not chosen keep their values. Switching a converter with the pattern
    // "*.txt" to a script leaves "*.txt" stored, ready for switching back. These idle fields are
    // still saved and still count in operator==.
    include_pattern = by_pattern;
    if (by_pattern)
    {
        m_compiled_pattern.Clear();
        pattern = new_pattern;
        output_document_type = document_type;
    }
    else
        script_for_activation = activation_script;
    output_is_folder = folder_output;
    may_apply_if_as_sub_doc = may_apply_as_sub_document;
}

void ZPVindleUserFilterOptions::set_output_naming(bool fixed_extension, const ZubDescStr& extension,
                                                  const ZubDescStr& output_script)
{
    // As with activation, the field that is not in use keeps its text: storing a script leaves an
    // earlier extension such as ".txt" in place.
    fixed_output_extension = fixed_extension;
    if (fixed_extension)
        output_extension = extension;
    else
        script_for_output_filename = output_script;
}

bool ZPVindleUserFilterOptions::operator==(const IZPConfigurationObject& object) const
{
    // of_class throws for another class, so a caller comparing mixed objects has to catch
    // ZubError. Document types are compared by address, not by name.
    const ZPVindleUserFilterOptions& o = of_class<ZPVindleUserFilterOptions>(object);
    return name.compare(o.name) == 0 && application.compare(o.application) == 0 &&
           arguments.compare(o.arguments) == 0 && check_exit_code == o.check_exit_code &&
           default_success_code == o.default_success_code &&
           output_is_folder == o.output_is_folder &&
           may_apply_if_as_sub_doc == o.may_apply_if_as_sub_doc &&
           include_pattern == o.include_pattern && pattern.compare(o.pattern) == 0 &&
           output_document_type == o.output_document_type &&
           script_for_activation.compare(o.script_for_activation) == 0 &&
           fixed_output_extension == o.fixed_output_extension &&
           output_extension.compare(o.output_extension) == 0 &&
           script_for_output_filename.compare(o.script_for_output_filename) == 0 &&
           get_active() == o.get_active();
}

IZPConfigurationObject& ZPVindleUserFilterOptions::operator=(const IZPConfigurationObject& object)
{
    // The class check runs before copy_fields starts, so an object of another class leaves this
    // converter unchanged. The base class assignment follows only once the fields are copied.
    copy_fields(of_class<ZPVindleUserFilterOptions>(object));
    return IZPConfigurationObject::operator=(object);
}

RuntimeError ZPVindleUserFilterOptions::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  const ZubVariant& value)
{
    // Script members are described by field offsets and do not pass through the setters, so the
    // cache is dropped here. This happens for a write to a field other than the pattern too, at
    // the cost of one rebuild.
    m_compiled_pattern.Clear();
    return ZPCounted<ZPVindleFilterOptions>::set_state(id, stack, value);
}

bool ZPVindleUserFilterOptions::pattern_accepts(const ZubDescStr& path) const
{
    try
    {
        // A pattern written directly into the field drops the cache as the setters do.
        if (m_compiled_from.compare(pattern) != 0)
            m_compiled_pattern.Clear();
        // Two empty lists mean that nothing is compiled yet. For a new converter with "*.txt" the
        // first call clears, compiles and records the text; the second finds equal text and filled
        // lists and goes straight to Accepts. A pattern that yields no masks is compiled again on
        // each call.
        if (m_compiled_pattern.IsEmpty(CZUBFileMasks::EFiles) &&
            m_compiled_pattern.IsEmpty(CZUBFileMasks::EFolders))
        {
            // The text is recorded only after AddMasks has succeeded. If a newly written pattern
            // throws, it still differs from m_compiled_from on the next call, so any masks added
            // before the failure are cleared first.
            m_compiled_pattern.AddMasks(pattern, true);
            m_compiled_from = pattern;
        }
        // Only the file masks are asked. Folder masks in the pattern are compiled but do not make
        // the converter apply.
        return m_compiled_pattern.Accepts(CZUBFileMasks::EFiles, path);
    }
    catch (const ZubError&)
    {
        // A mask that does not compile matches nothing.
        ZubError::clear_thread_description();
        return false;
    }
}

bool ZPVindleUserFilterOptions::should_apply(ZPVindleApp* app, const SSourceDescription& source,
                                             ZubByteStream* content, const ZubMime::SHints& hints,
                                             const SApplicationCtxt& context,
                                             E3WayDifferentiationRole role,
                                             SFiltersSideEffectsByRole& side_effects)
{
    (void)app;
    (void)content;
    (void)hints;
    (void)role;
    (void)side_effects;
    // The cheap refusals come first, so that an inactive or incomplete converter neither compiles
    // masks nor runs a script.
    if (get_active() == active_off || application.is_empty())
        return false;
    // For an item of a folder comparison both conditions must hold: file output and permission. A
    // converter that writes a folder is refused there even with may_apply_if_as_sub_doc set.
    if (context.as_sub_doc && (output_is_folder || !may_apply_if_as_sub_doc))
        return false;
    if (!source.url)
        return false;
    // The script gets the path as it stands and the undecorated one as a further argument. The
    // type test below is skipped: the script receives the expected type's name and decides for
    // itself.
    if (!include_pattern)
        return script_activates(ZubDescStr(source.url->get_path()), context);
    // A missing type on either side is no obstacle. A converter set to type A applies when the
    // context expects A or nothing, and is refused when it expects B.
    if (output_document_type && context.document_type &&
        output_document_type != context.document_type)
        return false;
    const CZUBFileName undecorated =
        ZubMime::strip_version_control_suffixes(CZUBFileName(source.url->get_path()));
    return pattern_accepts(undecorated);
}

bool ZPVindleUserFilterOptions::script_activates(const ZubDescStr& path,
                                                 const SApplicationCtxt& context) const
{
    // Without a document type in the context, expects is empty text rather than undefined or null,
    // so a script can compare it as a string straight away.
    ZubVariant filename, expects, child, undecorated;
    (void)ZubInterpreter::set_utf8_string(path, filename);
    (void)ZubInterpreter::set_utf8_string(
        context.document_type ? context.document_type->get_name() : ZubDescStr(ZubEnc::utf8),
        expects);
    child.set_boolean(context.as_sub_doc);
    (void)ZubInterpreter::set_utf8_string(undecorated_path(path), undecorated);
    // The order must match the parameter names passed below, because binding is by position. A new
    // argument goes into both places, while the count follows from std::size.
    const ZubVariant* const arguments[] = {&filename, &expects, &child, &undecorated};
    bool applies = false;
    // The answer follows script truth rules: 0, empty text and undefined give no, while a
    // non-empty text such as "false" gives yes.
    const ZubError outcome = run_script_function(
        "filename, expects, child, undecorated_filename", script_for_activation, arguments,
        std::uint32_t(std::size(arguments)),
        [&](ZubInterpretStack& stack, const ZubVariant& value)
        { return stack.get_heap()->to_boolean(stack, value, applies); });
    if (outcome.code() == 0)
        return applies;
    const ZubDescriptiveError failure(outcome);
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    // Without an environment, or with a user interface that is not an NQUserInterface, the failure
    // goes unlogged and the answer is still no. That includes the 1003 which run_script_function
    // returns when there is no environment.
    if (auto* ui = environment ? dynamic_cast<NQUserInterface*>(environment->get_user_interface())
                               : nullptr)
        ui->log_with_date(fnLogLevelFromError(failure.code()),
                          wxString::FromUTF8(ZPLaunch::utf8_bytes(failure.get_full_text())),
                          wxString(), wxDateTime::Now());
    return false;
}

ZubSmartPtr<ZPVindleFilter> ZPVindleUserFilterOptions::create_filter(
    E3WayDifferentiationRole role, SFiltersSideEffectsByRole& side_effects)
{
    (void)role;
    (void)side_effects;
    // The filter holds a counted reference to this object, not a copy. Later changes to the
    // converter show through the filter's get_options, and the options live at least as long as
    // the filter.
    return ZubSmartPtr<ZPVindleFilter>(new ZPVindleUserFilter(this));
}

int ZPVindleUserFilterOptions::show_options_box(ZPVindleApp* app, wxWindow* parent,
                                                SFiltersSideEffectsByRole& side_effects)
{
    (void)app;
    (void)parent;
    (void)side_effects;
    return 1003;
}

int ZPVindleUserFilterOptions::compute_output_url(const ZubDescStr& input_path,
                                                  ZPUrlPtr& output_url) const
{
    if (!fixed_output_extension)
    {
        ZubVariant filename, undecorated;
        (void)ZubInterpreter::set_utf8_string(input_path, filename);
        (void)ZubInterpreter::set_utf8_string(undecorated_path(input_path), undecorated);
        // Unlike the activation script, this one gets only the two names, so the same body cannot
        // count on expects or child here.
        const ZubVariant* const arguments[] = {&filename, &undecorated};
        ZPUrlPtr named;
        const ZubError outcome = run_script_function(
            "filename, undecorated_filename", script_for_output_filename, arguments, 2,
            [&](ZubInterpretStack& stack, const ZubVariant& value)
            { return IZPDCVFSUrl::from_variant(stack, value, named); });
        // output_url is assigned only past this check, so on a script failure it keeps whatever
        // the caller had in it.
        if (outcome.code() >= 1000)
            return outcome.code();
        // A script that returns undefined leaves named unset and the result is still 0, so callers
        // have to test the URL as well as the code.
        output_url = named;
        return 0;
    }
    try
    {
        // An error thrown while the temporary item is made becomes a return code below, so both
        // ways of naming report failures in the same form. The extension is passed as stored:
        // "txt" gives a name ending in "txt", ".txt" one with a dot.
        output_url = IZPDCFileSystemPlugin::make_temporary_item_url(output_is_folder,
                                                                    output_extension);
        // Without a suffix the name is the reserved file itself: it goes, so that only the
        // converter creates the output (the completion check relies on that).
        if (output_url && !output_is_folder && output_extension.is_empty())
            (void)::unlink(ZPLaunch::utf8_bytes(ZubDescStr(output_url->get_path())).c_str());
        return 0;
    }
    catch (const ZubError& error)
    {
        // Any URL the caller passed in is dropped as well, so a failed call cannot be mistaken for
        // one that named an output.
        output_url.empty();
        return error.code();
    }
}

int ZPVindleUserFilterOptions::save_specific(XmlSerializer& s, Element e, int mode) const
{
    // text and flag only build a writer for one key; the writing happens when chain calls it. Keys
    // are thus written in the order listed, up to the first that fails.
    auto text = [&](const char* key, const ZubDescStr& value)
    { return [&s, e, key, &value, mode] { return s.WriteString(e, utf8(key), value, mode); }; };
    auto flag = [&](const char* key, const bool& value)
    { return [&s, e, key, &value, mode] { return s.WriteBool(e, utf8(key), value, mode); }; };
    return chain(text("name", name), text("application", application),
                 text("arguments", arguments), flag("check_exit_code", check_exit_code),
                 [&] { return s.WriteInt(e, utf8("default_success_code"), default_success_code, mode); },
                 flag("output_is_folder", output_is_folder),
                 flag("may_apply_if_as_sub_doc", may_apply_if_as_sub_doc),
                 flag("include_pattern", include_pattern), text("pattern", pattern),
                 [&]
                 {
                     // The type is stored by name, since its address means nothing in another run;
                     // load_specific finds the object again through find_by_name. Returning 0 for
                     // no type lets the chain go on to the next key.
                     return output_document_type
                                ? s.WriteString(e, utf8("output_document_type"),
                                                output_document_type->get_name(), mode)
                                : 0;
                 },
                 text("script_for_activation", script_for_activation),
                 flag("fixed_output_extension", fixed_output_extension),
                 text("output_extension", output_extension),
                 text("script_for_output_filename", script_for_output_filename));
}

int ZPVindleUserFilterOptions::load_specific(XmlSerializer& s, Element e)
{
    m_compiled_pattern.Clear();
    // This fallback differs from a new converter, where the field starts false: stored data
    // without the key loads as allowed for sub-documents.
    const bool sub_doc_default = true;
    const ZubDescStr empty(ZubEnc::utf8);
    // Keys are treated in three ways when absent: a plain read fails and ends the chain, one
    // inside optional keeps the field's present value, and one with a fallback pointer stores that
    // fallback. Fields read before a failure keep what was loaded, so a failed load can leave the
    // converter partly changed.
    return chain([&] { return s.ReadString(e, utf8("name"), name); },
                 [&] { return s.ReadString(e, utf8("application"), application); },
                 [&] { return s.ReadString(e, utf8("arguments"), arguments); },
                 [&] { return s.ReadBool(e, utf8("check_exit_code"), check_exit_code); },
                 [&] { return s.ReadInt(e, utf8("default_success_code"), default_success_code); },
                 [&] { return optional(s.ReadBool(e, utf8("output_is_folder"), output_is_folder)); },
                 [&]
                 {
                     return s.ReadBool(e, utf8("may_apply_if_as_sub_doc"), may_apply_if_as_sub_doc,
                                       &sub_doc_default);
                 },
                 [&] { return optional(s.ReadBool(e, utf8("include_pattern"), include_pattern)); },
                 [&] { return s.ReadString(e, utf8("pattern"), pattern); },
                 [&]
                 {
                     ZubDescStr type_name;
                     const int code = optional(s.ReadString(e, utf8("output_document_type"), type_name));
                     // An absent or empty name leaves output_document_type as it was, which is
                     // null in a newly constructed converter.
                     if (code == 0 && !type_name.is_empty())
                         output_document_type = ZPVindleDocumentType::find_by_name(type_name);
                     return code;
                 },
                 [&] { return optional(s.ReadString(e, utf8("script_for_activation"), script_for_activation)); },
                 [&] { return optional(s.ReadBool(e, utf8("fixed_output_extension"), fixed_output_extension)); },
                 [&] { return s.ReadString(e, utf8("output_extension"), output_extension, &empty); },
                 [&]
                 {
                     return s.ReadString(e, utf8("script_for_output_filename"),
                                         script_for_output_filename, &empty);
                 });
}

// ---- Definition files ------------------------------------------------------------------------

bool fnExportConverter(wxWindow* parent, const ZPVindleUserFilterOptions& converter,
                       const ZubDescStr& start_folder)
{
    return save_configuration_object(parent, converter, ZPVindleUserFilterOptions::file_version,
                                     utf8(ZPVindleUserFilterOptions::file_filter), start_folder);
}

bool fnImportConverter(wxWindow* parent, ZubSmartPtr<ZPVindleUserFilterOptions>& converter,
                       const ZubDescStr& start_folder)
{
    // The import works with the base class pointer, so the result lands here first. converter is
    // assigned only after success; cancelling or a failure leaves the caller's object in place.
    ZPConfigurationObjectPtr object;
    if (!import_configuration_object(parent, wxCLASSINFO(ZPVindleUserFilterOptions), object,
                                     utf8(ZPVindleUserFilterOptions::file_filter), start_folder))
        return false;
    // The static_cast rests on the class info given to the import above, which turns away objects
    // of another class. Changing one of the two requires changing the other.
    converter = ZubSmartPtr<ZPVindleUserFilterOptions>(
        static_cast<ZPVindleUserFilterOptions*>(object.pointer()));
    return true;
}

// ---- Script members ----------------------------------------------------------------------

struct ZPVindleUserFilterOptionsScript
{
    using Options = ZPVindleUserFilterOptions;
    // Joins a script name to a field's offset and type description. Nothing here checks that they
    // belong together, so text may be used only for ZubDescStr fields and flag only for bool ones.
    // Script names need not equal the stored keys: "activation_pattern" is the field stored as
    // "pattern".
    static constexpr ZubInterpreter::SNativeMemberDesc text(const ZubStaticStrS& name,
                                                           std::uint32_t offset)
    {
        return {name, offset, &ZubInterpreter::native_type_text, false, false};
    }
    static constexpr ZubInterpreter::SNativeMemberDesc flag(const ZubStaticStrS& name,
                                                           std::uint32_t offset)
    {
        return {name, offset, &ZubInterpreter::native_type_bool, false, false};
    }
    // Sorted by name.
    static inline const ZubInterpreter::SNativeMemberDesc members[] = {
        flag(zub_static_str("activate_as_sub_doc"),
             ZubInterpreter::native_offset(&Options::may_apply_if_as_sub_doc)),
        flag(zub_static_str("activate_by_pattern"),
             ZubInterpreter::native_offset(&Options::include_pattern)),
        {zub_static_str("activation_document_type"),
         ZubInterpreter::native_offset(&Options::output_document_type),
         &ZPVindleDocumentType::native_type_description(), false, false},
        text(zub_static_str("activation_pattern"), ZubInterpreter::native_offset(&Options::pattern)),
        {zub_static_str("active"), Options::active_offset<Options>(),
         &ZubInterpreter::native_type_tri_state, false, false},
        text(zub_static_str("application_path"),
             ZubInterpreter::native_offset(&Options::application)),
        text(zub_static_str("arguments"), ZubInterpreter::native_offset(&Options::arguments)),
        flag(zub_static_str("check_exit_code"),
             ZubInterpreter::native_offset(&Options::check_exit_code)),
        flag(zub_static_str("fixed_output_extension"),
             ZubInterpreter::native_offset(&Options::fixed_output_extension)),
        text(zub_static_str("name"), ZubInterpreter::native_offset(&Options::name)),
        text(zub_static_str("output_extension"),
             ZubInterpreter::native_offset(&Options::output_extension)),
        flag(zub_static_str("output_is_folder"),
             ZubInterpreter::native_offset(&Options::output_is_folder)),
        text(zub_static_str("script_for_activation"),
             ZubInterpreter::native_offset(&Options::script_for_activation)),
        text(zub_static_str("script_for_output_filename"),
             ZubInterpreter::native_offset(&Options::script_for_output_filename)),
        {zub_static_str("success_exit_code"),
         ZubInterpreter::native_offset(&Options::default_success_code),
         &ZubInterpreter::native_type_int32, false, false},
    };
    // Built from the members table and therefore declared after it, so that the table is defined
    // first.
    static inline const ZubInterpreter::SNativeTypeDesc description =
        ZPVindleConfigurationScript::class_description(members);
};

namespace
{
// The registration runs during static initialization, so the description is known under this name
// without any explicit call.
const ZubInterpreter::SNativeTypeRegistration user_filter_registration(
    "ZPVindleUserFilterOptions", ZPVindleUserFilterOptionsScript::description);
} // namespace

ZubDescStr ZPVindleUserFilterOptions::get_class() const
{
    // This name differs from the C++ class name used in the registration above and in definition
    // files, so the two cannot be exchanged.
    return utf8("UserProcessFilter");
}

const ZubInterpreter::SNativeTypeDesc* ZPVindleUserFilterOptions::get_native_type_description() const
{
    // All converters share this one static description, so the pointer stays valid when a single
    // converter is destroyed.
    return &ZPVindleUserFilterOptionsScript::description;
}

// Converters: stored form, activation by pattern, output naming and definition files.
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"

#include "Zub/zublib/text/ZubMimeVersionControl.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <unistd.h>

wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleUserFilterOptions, ZPVindleFilterOptions);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleUserFilter, ZPVindleFilter);

using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::utf8;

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

void ZPVindleUserFilterOptions::copy_fields(const ZPVindleUserFilterOptions& other)
{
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
    fixed_output_extension = fixed_extension;
    if (fixed_extension)
        output_extension = extension;
    else
        script_for_output_filename = output_script;
}

bool ZPVindleUserFilterOptions::operator==(const IZPConfigurationObject& object) const
{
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
    copy_fields(of_class<ZPVindleUserFilterOptions>(object));
    return IZPConfigurationObject::operator=(object);
}

RuntimeError ZPVindleUserFilterOptions::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  const ZubVariant& value)
{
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
        if (m_compiled_pattern.IsEmpty(CZUBFileMasks::EFiles) &&
            m_compiled_pattern.IsEmpty(CZUBFileMasks::EFolders))
        {
            m_compiled_pattern.AddMasks(pattern, true);
            m_compiled_from = pattern;
        }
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
    if (get_active() == active_off || application.is_empty())
        return false;
    if (context.as_sub_doc && (output_is_folder || !may_apply_if_as_sub_doc))
        return false;
    if (!source.url)
        return false;
    if (!include_pattern)
        return false;
    if (output_document_type && context.document_type &&
        output_document_type != context.document_type)
        return false;
    const CZUBFileName undecorated =
        ZubMime::strip_version_control_suffixes(CZUBFileName(source.url->get_path()));
    return pattern_accepts(undecorated);
}

ZubSmartPtr<ZPVindleFilter> ZPVindleUserFilterOptions::create_filter(
    E3WayDifferentiationRole role, SFiltersSideEffectsByRole& side_effects)
{
    (void)role;
    (void)side_effects;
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
    (void)input_path;
    if (!fixed_output_extension)
    {
        // Output names by script come with the script side of converters.
        ZubError::clear_thread_description();
        return 1091;
    }
    try
    {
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
        output_url.empty();
        return error.code();
    }
}

int ZPVindleUserFilterOptions::save_specific(XmlSerializer& s, Element e, int mode) const
{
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
    const bool sub_doc_default = true;
    const ZubDescStr empty(ZubEnc::utf8);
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
    ZPConfigurationObjectPtr object;
    if (!import_configuration_object(parent, wxCLASSINFO(ZPVindleUserFilterOptions), object,
                                     utf8(ZPVindleUserFilterOptions::file_filter), start_folder))
        return false;
    converter = ZubSmartPtr<ZPVindleUserFilterOptions>(
        static_cast<ZPVindleUserFilterOptions*>(object.pointer()));
    return true;
}

// Member tables of the script-visible configuration types and their constructors.
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleEditionOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"

#include <cstring>
#include <iterator>

#include <wx/gdicmn.h>

using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;

namespace ZPVindleConfigurationScript
{
namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// ---- Enumerations by name ---------------------------------------------------------------

// Enumerations whose names belong to their own types: the type's parser and formatter decide
// (a refused text: 224 "invalid value '$0'", the field left whole).
static_assert(sizeof(int) == sizeof(std::int32_t));

template <ZubInterpreter::EnumParser parse>
RuntimeError set_by_parser(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                           const ZubDescStr&)
{
    return ZubInterpreter::set_enum_by_name(stack, *static_cast<int*>(field), value, parse);
}

template <ZubInterpreter::EnumFormatter format>
RuntimeError get_by_formatter(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                              EZubVariantType, void*, const ZubDescStr&)
{
    return ZubInterpreter::get_enum_name(stack, *static_cast<const int*>(field), value, format);
}

// A parser into an enumeration type as one into its int32 value.
template <class E, bool (*parse)(const ZubDescStr&, E&), E initial>
bool parse_as_int(const ZubDescStr& text, int& value)
{
    E parsed = initial;
    if (!parse(text, parsed))
        return false;
    value = parsed;
    return true;
}

constexpr const char* style_sheet_names[] = {"internal-coloured", "internal-monochrome",
                                             "external"};
constexpr const char* report_subset_names[] = {"all", "bookmarks", "selection"};
constexpr const char* output_access_names[] = {"url", "clipboard", "preview-url"};

// ---- Tables ---------------------------------------------------------------------------
// Each static table is sorted by name (the tests walk the registrations to check it).

const SNativeTypeDesc* const object_type = &ZPConfigurationScript::native_type_configuration_object;
const SNativeTypeDesc* const configuration_type = &ZPConfigurationScript::native_type_configuration;

// SEncodingProperties.
const SNativeMemberDesc encoding_members[] = {
    member(zub_static_str("allow_approximations"),
           native_offset(&SEncodingProperties::allow_approximations),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("encoding"), native_offset(&SEncodingProperties::encoding),
           &ZubInterpreter::native_type_encoding),
    member(zub_static_str("keep_coherent_signatures"),
           native_offset(&SEncodingProperties::keep_coherent_signatures),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("line_delimiter"), native_offset(&SEncodingProperties::line_delimiter),
           &ZubInterpreter::native_type_line_end),
    member(zub_static_str("use_signature"), native_offset(&SEncodingProperties::use_signature),
           &ZubInterpreter::native_type_bool),
};
const SNativeTypeDesc encoding_description = class_description(encoding_members);
const SNativeTypeRegistration encoding_registration("SEncodingProperties", encoding_description);


// SSourceDescription.
const SNativeMemberDesc source_members[] = {
    member(zub_static_str("loading_encoding"), native_offset(&SSourceDescription::loading_encoding),
           object_type, true, true),
    member(zub_static_str("output"), native_offset(&SSourceDescription::output),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("saving_encoding"), native_offset(&SSourceDescription::saving_encoding),
           object_type, true, true),
    member(zub_static_str("title"), native_offset(&SSourceDescription::title),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("url"), native_offset(&SSourceDescription::url), &native_type_vfs_url, true),
};
const SNativeTypeDesc source_description = class_description(source_members);
const SNativeTypeRegistration source_registration("SSourceDescription", source_description);

// SZPVindleFileTypesOptions: "options" is descended into through its own description.
const SNativeMemberDesc file_type_members[] = {
    member(zub_static_str("active"), native_offset(&SZPVindleFileTypesOptions::active),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("document_type"),
           native_offset(&SZPVindleFileTypesOptions::document_type_id),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("label"), native_offset(&SZPVindleFileTypesOptions::label),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("options"), native_offset(&SZPVindleFileTypesOptions::options),
           object_type, false, true),
    member(zub_static_str("patterns"), native_offset(&SZPVindleFileTypesOptions::patterns),
           &ZubInterpreter::native_type_text),
};
const SNativeTypeDesc file_type_description = class_description(file_type_members);
const SNativeTypeRegistration file_type_registration("SZPVindleFileTypesOptions",
                                                     file_type_description);

// The filters record and SZPVindleSharedDocumentsOptions.
const SNativeMemberDesc filters_members[] = {
    member(zub_static_str("loading"), native_offset(&SZPVindleFilters::loading), configuration_type,
           true),
    member(zub_static_str("saving"), native_offset(&SZPVindleFilters::saving), configuration_type,
           true),
};
const SNativeTypeDesc filters_description = record_description(filters_members);
const SNativeTypeRegistration filters_registration("SZPVindleFilters", filters_description);

const SNativeMemberDesc shared_members[] = {
    member(zub_static_str("file_types"),
           native_offset(&SZPVindleSharedDocumentsOptions::file_types_options), configuration_type,
           true),
    member(zub_static_str("filters"), native_offset(&SZPVindleSharedDocumentsOptions::filters),
           &filters_description),
};
const SNativeTypeDesc shared_description = class_description(shared_members);
const SNativeTypeRegistration shared_registration("SZPVindleSharedDocumentsOptions",
                                                  shared_description);

// The display record with its two markers.
const SNativeMemberDesc marker_members[] = {
    member(zub_static_str("background_color"), native_offset(&SZPMarker::bgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("foreground_color"), native_offset(&SZPMarker::fgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("shape"), native_offset(&SZPMarker::shape),
           &ZubInterpreter::native_type_uint32),
};
const SNativeTypeDesc marker_description = record_description(marker_members);
const SNativeTypeRegistration marker_registration("SZPMarker", marker_description);

using D = SZPVindleDisplayOptions;
const SNativeMemberDesc display_members[] = {
    member(zub_static_str("changed_text_bgcolor"), native_offset(&D::changed_text_bgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("conflict_marker"), native_offset(&D::conflict_marker),
           &marker_description),
    member(zub_static_str("default_font"), native_offset(&D::default_font),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("deleted_text_bgcolor"), native_offset(&D::deleted_text_bgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("display_line_endings"), native_offset(&D::display_line_endings),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("display_white_spaces"), native_offset(&D::display_white_spaces),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("ignored_change_text_bgcolor"),
           native_offset(&D::ignored_change_text_bgcolor), &ZubInterpreter::native_type_colour),
    member(zub_static_str("inserted_text_bgcolor"), native_offset(&D::inserted_text_bgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("linking_line_color"), native_offset(&D::linking_line_color),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("selection_bgcolor"), native_offset(&D::selection_bgcolor),
           &ZubInterpreter::native_type_colour_or_none),
    member(zub_static_str("selection_fgcolor"), native_offset(&D::selection_fgcolor),
           &ZubInterpreter::native_type_colour_or_none),
    member(zub_static_str("show_ancestor"), native_offset(&D::show_ancestor),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("show_line_numbers"), native_offset(&D::show_line_numbers),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("show_margin"), native_offset(&D::show_margin),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("unchanged_text_bgcolor"), native_offset(&D::unchanged_text_bgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("unchanged_text_fgcolor"), native_offset(&D::unchanged_text_fgcolor),
           &ZubInterpreter::native_type_colour),
    member(zub_static_str("user_marker"), native_offset(&D::user_marker), &marker_description),
    member(zub_static_str("wrap_lines"), native_offset(&D::wrap_lines),
           &ZubInterpreter::native_type_bool),
};
const SNativeTypeDesc display_description = record_description(display_members);
const SNativeTypeRegistration display_registration("SZPVindleDisplayOptions", display_description);

const SNativeTypeDesc output_access_type = {
    set_named<output_access_names, 3>, get_named<output_access_names, 3>, nullptr, nullptr, 0, false};

const SNativeTypeDesc style_sheet_type = {
    set_named<style_sheet_names, 3>, get_named<style_sheet_names, 3>, nullptr, nullptr, 0, false};

const SNativeMemberDesc reports_members[] = {
    member(zub_static_str("css"), native_offset(&SZPVindleReportsOptions::css), &style_sheet_type),
    member(zub_static_str("css_path"), native_offset(&SZPVindleReportsOptions::css_path),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("generate_subdocuments_in_subfolder"),
           native_offset(&SZPVindleReportsOptions::generate_subdocuments_in_subfolder),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("legend"), native_offset(&SZPVindleReportsOptions::legend),
           &ZubInterpreter::native_type_bool),
};
const SNativeTypeDesc reports_description = record_description(reports_members);
const SNativeTypeRegistration reports_registration("SZPVindleReportsOptions", reports_description);

using I = SZPVindleSharedDocumentsOptions::SIsolation;
const SNativeMemberDesc isolation_members[] = {
    member(zub_static_str("file_types"), native_offset(&I::file_types_options),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("filters"), native_offset(&I::filters),
           &ZubInterpreter::native_type_bool),
};
const SNativeTypeDesc isolation_description = record_description(isolation_members);
const SNativeTypeRegistration isolation_registration("SIsolation", isolation_description);

// SZPVindleAllDocumentsOptions ("unique_id" stays hidden).
using A = SZPVindleAllDocumentsOptions;
const std::uint32_t cache_offset = native_offset(&A::shared_options_cache);
const SNativeMemberDesc options_set_members[] = {
    member(zub_static_str("default_file_types"), native_offset(&A::default_file_types_options),
           configuration_type, false, true),
    member(zub_static_str("display"), native_offset(&A::display_options), &display_description),
    member(zub_static_str("export"), native_offset(&A::export_options), configuration_type),
    member(zub_static_str("file_types"),
           cache_offset + native_offset(&SZPVindleSharedDocumentsOptions::file_types_options),
           configuration_type, true),
    member(zub_static_str("filters"),
           cache_offset + native_offset(&SZPVindleSharedDocumentsOptions::filters),
           &filters_description),
    member(zub_static_str("isolation"), native_offset(&A::shared_options_isolation),
           &isolation_description),
    member(zub_static_str("preferred_name"), native_offset(&A::preferred_name),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("reports"), native_offset(&A::reports_options), &reports_description),
    member(zub_static_str("typed"), native_offset(&A::document_types), configuration_type),
};
const SNativeTypeDesc options_set_description = class_description(options_set_members);
const SNativeTypeRegistration options_set_registration("SZPVindleAllDocumentsOptions",
                                                       options_set_description);

// The output location of the export and patch options ("to", "from").
const SNativeMemberDesc location_members[] = {
    member(zub_static_str("access_mode"), native_offset(&SInOutLocation::access_mode),
           &output_access_type),
    member(zub_static_str("location"), native_offset(&SInOutLocation::location), object_type, true,
           true),
};

// The editing record of the text options' "edition".
using Editing = SZPVindleEditionOptions;
const SNativeMemberDesc editing_members[] = {
    member(zub_static_str("default_encoding"), native_offset(&Editing::default_encoding),
           &ZubInterpreter::native_type_encoding),
    member(zub_static_str("default_saving_encoding"),
           native_offset(&Editing::default_saving_encoding), object_type, true, true),
    member(zub_static_str("tab_inserts_spaces"), native_offset(&Editing::tab_inserts_spaces),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("tabs_into_spaces"), native_offset(&Editing::tabs_into_spaces),
           &ZubInterpreter::native_type_uint32),
};
const SNativeTypeDesc editing_description = record_description(editing_members);
const SNativeTypeRegistration editing_registration("SZPVindleEditionOptions",
                                                   editing_description);

// The point record of the image options' limits: a wxSize, "x" its width, "y" its height.
static_assert(sizeof(wxSize::x) == sizeof(std::int32_t));
const SNativeMemberDesc point_members[] = {
    member(zub_static_str("x"), native_offset(&wxSize::x), &ZubInterpreter::native_type_int32),
    member(zub_static_str("y"), native_offset(&wxSize::y), &ZubInterpreter::native_type_int32),
};
const SNativeTypeDesc point_description = record_description(point_members);
const SNativeTypeRegistration point_registration("wxSize", point_description);

// ---- Constructors -------------------------------------------------------------------------

// From 1: a construct selector 0 is stored as 15.
enum EConstructor : std::uint32_t
{
    ctor_encoding_properties = 1,
    ctor_source_description,
    ctor_options_set,
    ctor_user_file_type,
    ctor_user_process_filter
};

// The "UserFileType" steps after the object was made the call's value.
RuntimeError set_up_file_type(ZubInterpretStack& stack, std::uint32_t argc,
                              SZPVindleFileTypesOptions& file_type)
{
    ZubDescStr name;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(name);
    if (!type)
        return stack.throw_parameterized_error(sec_type_error, ascii("unknown document type '$0'"),
                                               name);
    if (type->has_no_file_types())
        return stack.raise_error(
            sec_error,
            ascii(
                "UserFileType cannot be created for a collection comparison type (e.g. folders)"));
    file_type.set_document_type(*type);
    return 0;
}

RuntimeError construct(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t selector, bool)
{
    switch (selector)
    {
    case ctor_encoding_properties:
        ZPConfigurationScript::make_value(stack, new SEncodingProperties, result);
        return 0;
    case ctor_source_description:
        ZPConfigurationScript::make_value(stack, new SSourceDescription, result);
        return 0;
    case ctor_options_set:
    {
        auto* options = new SZPVindleAllDocumentsOptions;
        options->preferred_name = ascii("script");
        options->shared_options_isolation.file_types_options = true;
        options->shared_options_isolation.filters = true;
        options->unique_id.generate();
        ZPConfigurationScript::make_value(stack, options, result);
        return 0;
    }
    case ctor_user_file_type:
    {
        if (argc != 1)
            return stack.raise_error(
                sec_error, ascii("UserFileType constructor accepts one and only one parameter"));
        auto* file_type = new SZPVindleFileTypesOptions;
        // The heap owns it from here on, also when the set-up fails.
        ZPConfigurationScript::make_value(stack, file_type, result);
        return set_up_file_type(stack, argc, *file_type);
    }
    case ctor_user_process_filter:
        ZPConfigurationScript::make_value(stack, new ZPVindleUserFilterOptions, result);
        return 0;
    default:
        result.set_null();
        return 0;
    }
}

constexpr ZubInterpreter::SObjectDesc constructor(const ZubStaticStrS& name, std::uint32_t selector,
                                                  std::uint32_t arity,
                                                  const ZubStaticStrS& class_name =
                                                      zub_static_str("ConfigurationObject"))
{
    return {name,
            selector,
            selector,
            construct,
            construct,
            arity,
            class_name,
            nullptr,
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const ZubInterpreter::SObjectDesc constructors[] = {
    constructor(zub_static_str("EncodingProperties"), ctor_encoding_properties, 0),
    constructor(zub_static_str("SourceDescription"), ctor_source_description, 0),
    constructor(zub_static_str("OptionsSet"), ctor_options_set, 0),
    constructor(zub_static_str("UserFileType"), ctor_user_file_type, 1),
    constructor(zub_static_str("UserProcessFilter"), ctor_user_process_filter, 0,
                zub_static_str("UserProcessFilter")),
};
// Converters' prototype (ZPVindleUserFilterOptions::get_class).
const ZubInterpreter::SClassDesc classes[] = {
    {zub_static_str("UserProcessFilter"), zub_static_str("ConfigurationObject"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
};
const ZubInterpreter::SModuleDesc the_module = {constructors,
                                                std::uint32_t(std::size(constructors)), classes,
                                                std::uint32_t(std::size(classes))};
} // namespace

const SNativeTypeDesc native_type_style_sheet_source = style_sheet_type;
const SNativeTypeDesc native_type_report_subset = {set_named<report_subset_names, 3>,
                                                   get_named<report_subset_names, 3>,
                                                   nullptr,
                                                   nullptr,
                                                   0,
                                                   false};
const SNativeTypeDesc native_type_output_access = output_access_type;

const SNativeTypeDesc native_type_role = {
    set_by_parser<parse_as_int<E3WayDifferentiationRole, fnE3WayDifferentiationRole_from_name,
                               E3WayUndefined>>,
    get_by_formatter<fnE3WayDifferentiationRole_to_name>,
    nullptr,
    nullptr,
    0,
    false};
const SNativeTypeDesc native_type_couple = {
    set_by_parser<parse_as_int<E3WayDifferentiationCouple, fnE3WayDifferentiationCouple_from_name,
                               E3WayNoCouple>>,
    get_by_formatter<fnE3WayDifferentiationCouple_to_name>,
    nullptr,
    nullptr,
    0,
    false};
const SNativeTypeDesc native_type_sub_report_format = {set_by_parser<fnFindActivityFormat>,
                                                       get_by_formatter<fnActivityFormatName>,
                                                       nullptr,
                                                       nullptr,
                                                       0,
                                                       false};

const SNativeTypeDesc native_type_filters = filters_description;
const SNativeTypeDesc native_type_editing = editing_description;
const SNativeTypeDesc native_type_point = point_description;

const ZubInterpreter::SModuleDesc& constructor_module()
{
    return the_module;
}

RuntimeError install(SZubJavaScriptEnvironment& environment)
{
    auto* global = dynamic_cast<ZubInterpretObject*>(environment.get_global_object());
    return environment.register_module(the_module, global);
}
} // namespace ZPVindleConfigurationScript

const SNativeTypeDesc native_type_in_out_location =
    ZPVindleConfigurationScript::record_description(ZPVindleConfigurationScript::location_members);

namespace
{
const SNativeTypeRegistration location_registration("SInOutLocation", native_type_in_out_location);
} // namespace

// ---- The classes' script operations ------------------------------------------------------

const SNativeTypeDesc* SEncodingProperties::get_native_type_description() const
{
    return &ZPVindleConfigurationScript::encoding_description;
}

const SNativeTypeDesc* SSourceDescription::get_native_type_description() const
{
    return &ZPVindleConfigurationScript::source_description;
}

const SNativeTypeDesc* SZPVindleFileTypesOptions::get_native_type_description() const
{
    return &ZPVindleConfigurationScript::file_type_description;
}

bool SZPVindleFileTypesOptions::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    if (id.get_name().compare("document_type", ZUB_STR_END, ZubEnc::utf8, 0) == 0)
        return false;
    return IZPConfigurationObject::can_put(id, stack);
}

const SNativeTypeDesc* SZPVindleSharedDocumentsOptions::get_native_type_description() const
{
    return &ZPVindleConfigurationScript::shared_description;
}

const SNativeTypeDesc* SZPVindleAllDocumentsOptions::get_native_type_description() const
{
    return &ZPVindleConfigurationScript::options_set_description;
}

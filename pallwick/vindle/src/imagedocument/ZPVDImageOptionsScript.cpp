// The image options as scripts see them: the member table of ZPVDImageDiffOptions, with the
// difference style and the difference-image choice exchanged by name.
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/imagedocument/ZPVDImageDiffOptions.h"

using ZPVindleConfigurationScript::member;
using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;

namespace
{
// The difference style is stored as a number but read and written by scripts as a name. This
// function and format_style do the two conversions; set_style and get_style wrap them in the
// signatures a type description expects. A name that is not recognised is reported through the
// bool result.
bool parse_style(const ZubDescStr& text, int& style)
{
    return fnImagesDiffStyle_from_name(text, style);
}

ZubDescStr format_style(int style)
{
    return fnImagesDiffStyle_to_name(style);
}

// The field pointer must address the 32-bit style member, as nothing here checks it. That holds
// because style_type is used only for the "style" entry below.
RuntimeError set_style(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                       const ZubDescStr&)
{
    return ZubInterpreter::set_enum_by_name(stack, *static_cast<int*>(field), value, parse_style);
}

RuntimeError get_style(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                       EZubVariantType, void*, const ZubDescStr&)
{
    return ZubInterpreter::get_enum_name(stack, *static_cast<const int*>(field), value,
                                         format_style);
}

// The style is declared as std::int32_t but the adapters above reach it through int pointers, so
// the two must have the same size.
static_assert(sizeof(std::int32_t) == sizeof(int));
const SNativeTypeDesc style_type = {set_style, get_style, nullptr, nullptr, 0, false};
// Built from the shared name array, whose positions match the stored values 0 to 2. The count
// given here has to change together with the array and the enumeration.
constexpr SNativeTypeDesc display_difference_type =
    ZPVindleConfigurationScript::named_type<image_display_difference_names, 3>();

const SNativeTypeDesc* const bool_type = &ZubInterpreter::native_type_bool;
const SNativeTypeDesc* const int32_type = &ZubInterpreter::native_type_int32;
const SNativeTypeDesc* const colour_type = &ZubInterpreter::native_type_colour;
const SNativeTypeDesc* const point_type = &ZPVindleConfigurationScript::native_type_point;

// The three groups are paths over the record itself (offset 0), so that "comparison" can hold
// the aspect-ratio switch beside the engine's options.
using T = ZPVDImageDiffOptions;
using D = ZPImagesDiff::SDiffOptions;
// Adds the place of the engine options within the record to the place of the field within those
// options. If diff_options began at byte 16 and a field lay 8 bytes into it, the result would be
// 24. The overloads differ only in field type; a field of a type not covered needs its own.
std::uint32_t engine_offset(std::int32_t D::*field)
{
    return native_offset(&T::diff_options) + native_offset(field);
}
std::uint32_t engine_offset(bool D::*field)
{
    return native_offset(&T::diff_options) + native_offset(field);
}
std::uint32_t engine_offset(ZubColour D::*field)
{
    return native_offset(&T::diff_options) + native_offset(field);
}

// Every static table is sorted by name.
const SNativeMemberDesc comparison_members[] = {
    member(zub_static_str("blanking_colour"), engine_offset(&D::blanking_colour), colour_type),
    member(zub_static_str("chanel_per_chanel"), engine_offset(&D::chanel_per_chanel), bool_type),
    member(zub_static_str("compute_psnr"), engine_offset(&D::compute_psnr), bool_type),
    member(zub_static_str("diff_colour"), engine_offset(&D::diff_colour), colour_type),
    member(zub_static_str("difference_threshold"), engine_offset(&D::difference_threshold), int32_type),
    member(zub_static_str("exact_colour"), engine_offset(&D::exact_colour), colour_type),
    member(zub_static_str("exactness_threshold"), engine_offset(&D::exactness_threshold), int32_type),
    member(zub_static_str("intermediate_colour"), engine_offset(&D::intermediate_colour), &ZubInterpreter::native_type_colour_or_none),
    member(zub_static_str("respect_aspect_ratio"), native_offset(&T::respect_aspect_ratio), bool_type),
    member(zub_static_str("simple_diff_counters"), engine_offset(&D::simple_diff_counters), bool_type),
};
// Static objects in one source file are initialised from top to bottom, so each table stands
// before its description, and each description before the registration and the outer table that
// refer to it.
const SNativeTypeDesc comparison_description =
    ZPVindleConfigurationScript::record_description(comparison_members);
// The registered name is the class name followed by the group name, and the same pattern is used
// for "display" and "reports".
const SNativeTypeRegistration comparison_registration("ZPVDImageDiffOptions.comparison",
                                                      comparison_description);

// The style keeps its own type description instead of the plain 32-bit one, which is what makes
// scripts see a name rather than a number.
const SNativeMemberDesc display_members[] = {
    member(zub_static_str("style"), native_offset<T, std::int32_t>(&T::style), &style_type),
};
const SNativeTypeDesc display_description =
    ZPVindleConfigurationScript::record_description(display_members);
const SNativeTypeRegistration display_registration("ZPVDImageDiffOptions.display",
                                                   display_description);

// The two limits are wxSize members exposed through the point description, which therefore has to
// suit the two int members of wxSize. The difference-image choice goes by name, like the style.
const SNativeMemberDesc reports_members[] = {
    member(zub_static_str("details"), native_offset(&T::details), bool_type),
    member(zub_static_str("display_difference_image"), native_offset<T, std::int32_t>(&T::display_difference_image), &display_difference_type),
    member(zub_static_str("limit_inside"), native_offset(&T::limit_inside), point_type),
    member(zub_static_str("limit_miniatures_inside"), native_offset(&T::limit_miniatures_inside), point_type),
    member(zub_static_str("show_images_aside_diff"), native_offset(&T::show_images_aside_diff), bool_type),
    member(zub_static_str("show_miniatures"), native_offset(&T::show_miniatures), bool_type),
    member(zub_static_str("summary"), native_offset(&T::summary), bool_type),
};
const SNativeTypeDesc reports_description =
    ZPVindleConfigurationScript::record_description(reports_members);
const SNativeTypeRegistration reports_registration("ZPVDImageDiffOptions.reports",
                                                   reports_description);

// Because the groups start at offset 0, an inner offset is already the full one: "reports" then
// "summary" resolves to 0 plus the offset of summary in the record. Giving a group the offset of
// one of its fields would count that distance twice.
const SNativeMemberDesc options_members[] = {
    member(zub_static_str("comparison"), 0, &comparison_description),
    member(zub_static_str("display"), 0, &display_description),
    member(zub_static_str("reports"), 0, &reports_description),
    member(zub_static_str("use_for_reports"), native_offset(&T::use_for_reports), bool_type),
    member(zub_static_str("use_for_unattended_merge"), native_offset(&T::use_for_unattended_merge), bool_type),
};
// The whole record uses a class description, while the three groups inside it use record
// descriptions.
const SNativeTypeDesc options_description =
    ZPVindleConfigurationScript::class_description(options_members);
const SNativeTypeRegistration options_registration("ZPVDImageDiffOptions", options_description);
} // namespace

// The offsets in these tables are measured from a ZPVDImageDiffOptions pointer, so this
// description is valid only with the pointer that get_native_type_ptr returns, not with a pointer
// to a base class.
const SNativeTypeDesc* ZPVDImageDiffOptions::get_native_type_description() const
{
    return &options_description;
}

// The text options as scripts see them: the member tables of ZPVDTextDiffOptions and
// ZPVDTextFileTypeOptions, with the decoration kinds and marker escapements exchanged by name.
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"

using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;

namespace
{
// Describes the text options to the script interpreter as static tables, so that scripts read and
// write fields by name. A member table pairs each name with a byte offset and a type description;
// a description wraps the table, and outer tables point to the descriptions of inner records, down
// to booleans, numbers, texts and named enumerations. Record and class descriptions are also
// registered under a type name, and the two methods at the end hand out the outermost ones. The
// enumeration accessors go through an int pointer, hence the size check on the decoration kind.
static_assert(sizeof(ETextDiffDecorationKind) == sizeof(int));

// An enumeration field by the names of its table: an unknown name (names compare
// case-sensitively) raises 224 "invalid value '$0'" and leaves the field; a stored value
// outside the table reads as the first name.
template <const SZubEnumNameTable* table>
bool parse_name(const ZubDescStr& text, int& value)
{
    // The row number is kept local until the lookup succeeds, so value is written only for a known
    // name. "underline" is row 2 of the decoration kinds and therefore stores 2.
    std::uint32_t index = 0;
    if (!fnEnumValue_from_name(text, index, *table))
        return false;
    value = static_cast<int>(index);
    return true;
}

// The reverse of parse_name. A negative value would turn into a huge index when made unsigned, so
// it is replaced by the row count, the first index outside the table: with four decoration kinds,
// -1 becomes 4 and reads as "none".
template <const SZubEnumNameTable* table>
ZubDescStr format_name(int value)
{
    return fnEnumValue_to_name(value < 0 ? table->row_count : std::uint32_t(value), *table);
}

// The name table is a template argument, not a parameter, so each instantiation has the plain
// setter signature that a type description stores.
template <const SZubEnumNameTable* table>
RuntimeError set_named(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                       const ZubDescStr&)
{
    // The cast requires that field points to an enumeration stored as an int. The interpreter's
    // helper handles the script value and calls parse_name for the conversion.
    return ZubInterpreter::set_enum_by_name(stack, *static_cast<int*>(field), value,
                                            parse_name<table>);
}

// Counterpart of set_named for reading. The field is only read, so a stored value outside the
// table shows as the first name without being corrected in the record.
template <const SZubEnumNameTable* table>
RuntimeError get_named(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                       EZubVariantType, void*, const ZubDescStr&)
{
    return ZubInterpreter::get_enum_name(stack, *static_cast<const int*>(field), value,
                                         format_name<table>);
}

// A leaf type: it has its own setter and getter, and neither a member table nor a member count.
// Record descriptions are the reverse, with null accessors and a table.
const SNativeTypeDesc decoration_kind_type = {set_named<&text_decoration_kind_names>,
                                              get_named<&text_decoration_kind_names>,
                                              nullptr,
                                              nullptr,
                                              0,
                                              false};
// Needs a description of its own because the name table is bound into the accessors at compile
// time.
const SNativeTypeDesc escapement_type = {set_named<&text_escapement_names>,
                                         get_named<&text_escapement_names>,
                                         nullptr,
                                         nullptr,
                                         0,
                                         false};

// Fills one table row. The two flags at the end keep their default of false in every table below.
constexpr SNativeMemberDesc member(const ZubStaticStrS& name, std::uint32_t offset,
                                   const SNativeTypeDesc* type, bool opaque = false,
                                   bool indirect = false)
{
    return {name, offset, type, opaque, indirect};
}

// The array is taken by reference so that its length is deduced and the stored count follows the
// table when members are added. The description keeps a pointer to the array, which must therefore
// live as long as the description does; the tables here are static.
template <std::size_t n>
SNativeTypeDesc record_description(const SNativeMemberDesc (&members)[n])
{
    return {nullptr, nullptr, nullptr, members, std::uint32_t(n), false};
}

// Differs from record_description in borrowing the accessors of the general configuration object,
// so a whole options object is read and assigned by the common rules while its members come from
// the table given here.
template <std::size_t n>
SNativeTypeDesc class_description(const SNativeMemberDesc (&members)[n])
{
    // The two function pointers are copied when the description is built, so the general
    // description must already hold them at that moment.
    const SNativeTypeDesc& object = ZPConfigurationScript::native_type_configuration_object;
    return {object.setter, object.getter, nullptr, members, std::uint32_t(n), false};
}

// Only addresses are taken here, so it does not matter whether the interpreter's own descriptions
// have been initialised yet.
const SNativeTypeDesc* const bool_type = &ZubInterpreter::native_type_bool;
const SNativeTypeDesc* const int32_type = &ZubInterpreter::native_type_int32;
const SNativeTypeDesc* const uint32_type = &ZubInterpreter::native_type_uint32;
const SNativeTypeDesc* const text_type = &ZubInterpreter::native_type_text;

// Every static table is sorted by name.

using L = ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions;
// A new member goes to its sorted place, not to the end: "conflict_markers2" follows
// "conflict_before_right" because m comes after b. The escapement is the one member here that is
// exchanged by name; the marker settings are plain unsigned numbers.
const SNativeMemberDesc look_members[] = {
    member(zub_static_str("conflict_after_ancestor"), native_offset(&L::conflict_after_ancestor), text_type),
    member(zub_static_str("conflict_after_left"), native_offset(&L::conflict_after_left), text_type),
    member(zub_static_str("conflict_after_right"), native_offset(&L::conflict_after_right), text_type),
    member(zub_static_str("conflict_before_ancestor"), native_offset(&L::conflict_before_ancestor), text_type),
    member(zub_static_str("conflict_before_left"), native_offset(&L::conflict_before_left), text_type),
    member(zub_static_str("conflict_before_right"), native_offset(&L::conflict_before_right), text_type),
    member(zub_static_str("conflict_markers2"), native_offset(&L::conflict_markers2), uint32_type),
    member(zub_static_str("conflict_markers3"), native_offset(&L::conflict_markers3), uint32_type),
    member(zub_static_str("inline_conflict_after_ancestor"), native_offset(&L::inline_conflict_after_ancestor), text_type),
    member(zub_static_str("inline_conflict_after_left"), native_offset(&L::inline_conflict_after_left), text_type),
    member(zub_static_str("inline_conflict_after_right"), native_offset(&L::inline_conflict_after_right), text_type),
    member(zub_static_str("inline_conflict_before_ancestor"), native_offset(&L::inline_conflict_before_ancestor), text_type),
    member(zub_static_str("inline_conflict_before_left"), native_offset(&L::inline_conflict_before_left), text_type),
    member(zub_static_str("inline_conflict_before_right"), native_offset(&L::inline_conflict_before_right), text_type),
    member(zub_static_str("text_escapement"), native_offset(&L::text_escapement), &escapement_type),
};
// Defined ahead of the comparison table, which takes its address for the nested look and feel
// record.
const SNativeTypeDesc look_description = record_description(look_members);
// Static objects of one file are initialised from top to bottom, so the description is complete
// when the registration receives it. The same order is kept for each pair below.
const SNativeTypeRegistration look_registration("SInclusiveLookNFeelOutputOptions",
                                                look_description);

using C = SZPVindleTextComparisonOptions;
using M = ZubLCSTextInput::SOptions;
// Adds the place of line_options in the comparison record to the place of the flag inside it. With
// line_options at byte 16 and a flag at byte 2, the result is 18. Scripts thus see the matching
// flags as direct members of the comparison record, without a level in between.
std::uint32_t match_offset(bool M::*flag)
{
    // The explicit template arguments fix the class the offset is counted from. For a member
    // inherited from a base, the address expression has the base's member pointer type, and
    // deduction would pick that base.
    return native_offset<C, M>(&C::line_options) + native_offset(flag);
}
// Sorting goes by script name alone, so flags inside line_options stand between fields of the
// record itself. Use match_offset for the former and native_offset for the latter; a mix-up would
// make scripts write to the wrong bytes.
const SNativeMemberDesc comparison_members[] = {
    member(zub_static_str("blank_lines_as_empty_lines"), match_offset(&M::blank_lines_as_empty_lines), bool_type),
    member(zub_static_str("char_level"), native_offset(&C::char_level), bool_type),
    member(zub_static_str("equivalent_texts_source_side2"), native_offset<C, std::int32_t>(&C::equivalent_texts_source_side2), int32_type),
    member(zub_static_str("equivalent_texts_source_side3"), native_offset<C, std::int32_t>(&C::equivalent_texts_source_side3), int32_type),
    member(zub_static_str("ignore_ignorable_lines"), native_offset(&C::ignore_ignorable_lines), bool_type),
    member(zub_static_str("inclusive_text_look_and_feel"), native_offset(&C::inclusive_text_look_and_feel), &look_description),
    member(zub_static_str("join_if_nb_less"), native_offset(&C::join_if_nb_less), int32_type),
    member(zub_static_str("line_level"), native_offset(&C::line_level), bool_type),
    member(zub_static_str("match_case"), match_offset(&M::match_case), bool_type),
    member(zub_static_str("match_line_endings"), match_offset(&M::match_line_endings), bool_type),
    member(zub_static_str("match_whitespaces_at_end"), match_offset(&M::match_whitespaces_at_end), bool_type),
    member(zub_static_str("match_whitespaces_at_start"), match_offset(&M::match_whitespaces_at_start), bool_type),
    member(zub_static_str("match_whitespaces_in_middle"), match_offset(&M::match_whitespaces_in_middle), bool_type),
    member(zub_static_str("security_space"), native_offset<C, std::int32_t>(&C::security_space), int32_type),
    member(zub_static_str("word_level"), native_offset(&C::word_level), bool_type),
};
const SNativeTypeDesc comparison_description = record_description(comparison_members);
const SNativeTypeRegistration comparison_registration("SZPVindleTextComparisonOptions",
                                                      comparison_description);

using K = STextDiffDecorationsOptions;
// The kind and the colouring flag are separate members, so a script can set one and leave the
// other as it was.
const SNativeMemberDesc decoration_members[] = {
    member(zub_static_str("decoration_kind"), native_offset(&K::decoration_kind), &decoration_kind_type),
    member(zub_static_str("do_colour_text"), native_offset(&K::do_colour_text), bool_type),
};
// One description serves the four decoration members of the display table below, so a member added
// to the decoration table appears under all four.
const SNativeTypeDesc decoration_description = record_description(decoration_members);
const SNativeTypeRegistration decoration_registration("STextDiffDecorationsOptions",
                                                      decoration_description);

using D = SZPVindleTextDocumentDisplayOptions;
// Nested records are reached table by table: display.deleted_text_decorations.do_colour_text goes
// from the options object's table through this one to the decoration table.
const SNativeMemberDesc display_members[] = {
    member(zub_static_str("changed_text_decorations"), native_offset(&D::changed_text_decorations), &decoration_description),
    member(zub_static_str("deleted_text_decorations"), native_offset(&D::deleted_text_decorations), &decoration_description),
    member(zub_static_str("ignored_change_text_decorations"), native_offset(&D::ignored_change_text_decorations), &decoration_description),
    member(zub_static_str("inserted_text_decorations"), native_offset(&D::inserted_text_decorations), &decoration_description),
    member(zub_static_str("language"), native_offset(&D::language), text_type),
    member(zub_static_str("treat_changed_as_inserted_deleted"), native_offset(&D::treat_changed_as_inserted_deleted), bool_type),
};
const SNativeTypeDesc display_description = record_description(display_members);
const SNativeTypeRegistration display_registration("SZPVindleTextDocumentDisplayOptions",
                                                   display_description);

using R = SZPVindleTextFilesReportsOptions;
// The lengths and the context are signed 32-bit numbers and the rest are flags. This table sets no
// limits on them, so code that uses a length must expect whatever number a script stored.
const SNativeMemberDesc reports_members[] = {
    member(zub_static_str("changed_block_max_length"), native_offset(&R::changed_block_max_length), int32_type),
    member(zub_static_str("conflict_of_interest"), native_offset(&R::conflict_of_interest), bool_type),
    member(zub_static_str("context_outside_of_interest"), native_offset(&R::context_outside_of_interest), int32_type),
    member(zub_static_str("details"), native_offset(&R::details), bool_type),
    member(zub_static_str("difference_of_interest"), native_offset(&R::difference_of_interest), bool_type),
    member(zub_static_str("identical_parts_as_single_column"), native_offset(&R::identical_parts_as_single_column), bool_type),
    member(zub_static_str("ignored_of_interest"), native_offset(&R::ignored_of_interest), bool_type),
    member(zub_static_str("inserted_block_max_length"), native_offset(&R::inserted_block_max_length), int32_type),
    member(zub_static_str("no_syntax_colouring"), native_offset(&R::no_syntax_colouring), bool_type),
    member(zub_static_str("show_skipped_lines"), native_offset(&R::show_skipped_lines), bool_type),
    member(zub_static_str("summary"), native_offset(&R::summary), bool_type),
    member(zub_static_str("unchanged_block_max_length"), native_offset(&R::unchanged_block_max_length), int32_type),
    member(zub_static_str("unchanged_of_interest"), native_offset(&R::unchanged_of_interest), bool_type),
};
const SNativeTypeDesc reports_description = record_description(reports_members);
const SNativeTypeRegistration reports_registration("SZPVindleTextFilesReportsOptions",
                                                   reports_description);

using T = ZPVDTextDiffOptions;
// The offsets count from the start of the ZPVDTextDiffOptions object. get_native_type_ptr must
// therefore return a pointer of exactly that class: one to a base could have another address, and
// every member would be misplaced.
const SNativeMemberDesc diff_options_members[] = {
    member(zub_static_str("comparison"), native_offset(&T::comparison), &comparison_description),
    member(zub_static_str("display"), native_offset(&T::display), &display_description),
    member(zub_static_str("reports"), native_offset(&T::reports), &reports_description),
};
const SNativeTypeDesc diff_options_description = class_description(diff_options_members);
const SNativeTypeRegistration diff_options_registration("ZPVDTextDiffOptions",
                                                        diff_options_description);

// "lines_filter_removes": a script undefined value stores 2 (not set).
using S = STextDiffSideOptions;
// Two script names are shorter than their fields: "lines_covered_by_multiline_pattern" and
// "lines_matching" drop the leading "ignore_". Their places in the order follow the script names.
const SNativeMemberDesc ignorable_members[] = {
    member(zub_static_str("columns_to_ignore"), native_offset(&S::columns_to_ignore), text_type),
    member(zub_static_str("lines_covered_by_multiline_pattern"), native_offset(&S::ignore_lines_covered_by_multiline_pattern), text_type),
    member(zub_static_str("lines_filter"), native_offset(&S::lines_filter), text_type),
    member(zub_static_str("lines_filter_removes"), native_offset(&S::lines_filter_removes), &ZubInterpreter::native_type_tri_state),
    member(zub_static_str("lines_filter_use_sub_expression"), native_offset(&S::lines_filter_use_sub_expression), bool_type),
    member(zub_static_str("lines_matching"), native_offset(&S::ignore_lines_matching), text_type),
};
const SNativeTypeDesc ignorable_description = record_description(ignorable_members);
const SNativeTypeRegistration ignorable_registration("STextDiffSideOptions", ignorable_description);

using F = ZPVDTextFileTypeOptions;
// "ignorable" stands for the field ignorable_text. The descriptions of the other two members
// belong to the shared configuration bindings, and only their addresses are stored here.
const SNativeMemberDesc file_type_members[] = {
    member(zub_static_str("edition"), native_offset(&F::edition), &ZPVindleConfigurationScript::native_type_editing),
    member(zub_static_str("filters"), native_offset(&F::filters), &ZPVindleConfigurationScript::native_type_filters),
    member(zub_static_str("ignorable"), native_offset(&F::ignorable_text), &ignorable_description),
};
const SNativeTypeDesc file_type_description = class_description(file_type_members);
const SNativeTypeRegistration file_type_registration("ZPVDTextFileTypeOptions",
                                                     file_type_description);
} // namespace

// Every instance returns the same static description, which is not the caller's to free; the
// instance itself is supplied separately by get_native_type_ptr.
const SNativeTypeDesc* ZPVDTextDiffOptions::get_native_type_description() const
{
    return &diff_options_description;
}

// Defined here because the description has internal linkage and cannot be named from another
// source file.
const SNativeTypeDesc* ZPVDTextFileTypeOptions::get_native_type_description() const
{
    return &file_type_description;
}

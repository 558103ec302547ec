// The binary options as scripts see them: the member tables of ZPVDBinaryDiffOptions (all
// four comparison members, three of the display's), ZPVDBinaryFileTypeOptions and its
// SField, with the ignored roles exchanged as an Array of texts.
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"

using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;
using ZPVindleConfigurationScript::class_description;
using ZPVindleConfigurationScript::member;
using ZPVindleConfigurationScript::record_description;

namespace
{
using TextList = CZUBList<ZubDescStr>;

// From any object with a length (an Array): each element's text, in index order; another
// value raises TypeError (229) and a failure leaves the list as it was.
RuntimeError set_texts(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                       const ZubDescStr&)
{
    // A value of another type and an object value that holds null both end up as nullptr here, so
    // the single test below raises the TypeError for either.
    ZubScriptableObject* object = value.get_type() == zvt_object ? value.get_object() : nullptr;
    if (object == nullptr)
        return stack.raise_error(sec_type_error,
                                 ZubDescStr("expected an Array of texts", ZUB_STR_END, ZubEnc::utf8));
    // The length is read once, before any element; the loop keeps this bound even if reading an
    // element changes the object.
    std::uint32_t length = 0;
    if (const RuntimeError error = ZubInterpretStack::get_length_property(stack, object, length))
        return error;
    // The texts gather in a local list, and the field is written by one assignment after the loop.
    // If the second of three elements cannot be converted, the first text goes away with this list
    // and the field keeps its old content.
    TextList texts;
    // One holder serves every index: each read overwrites it, so its text must be taken before the
    // next get_member.
    ZubIGCVariant element(&stack);
    for (std::uint32_t index = 0; index < length; ++index)
    {
        if (const RuntimeError error =
                ZubScriptableObject::get_member(object, SZubSOI(index), stack, element.value))
            return error;
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, element.value, text))
            return error;
        // Empty and repeated texts are appended like others, so a successful call leaves exactly
        // `length` entries; a length of 0 empties the field.
        texts.AddTail(text);
    }
    *static_cast<TextList*>(field) = texts;
    return 0;
}

// A new Array of the texts (UTF-8 strings).
RuntimeError get_texts(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                       EZubVariantType, void*, const ZubDescStr&)
{
    // The array is built in this holder and not in `value`, so an error on the way leaves the
    // caller's value as it was.
    ZubIGCVariant holder(&stack);
    ZubJavaScriptArray* array = nullptr;
    if (const RuntimeError error = ZubJavaScriptArray::create_value(stack, holder.value, array))
        return error;
    const TextList& texts = *static_cast<const TextList*>(field);
    // Counts the elements already stored. The post-increment in put_member gives the keys 0, 1, 2
    // and so on without gaps; an empty list gives an array with no elements.
    std::uint32_t index = 0;
    ZubVariant text;
    for (auto it = texts.Begin(); it != texts.End(); ++it)
    {
        if (const RuntimeError error = ZubInterpreter::set_utf8_string(*it, text))
            return error;
        if (const RuntimeError error =
                ZubScriptableObject::put_member(array, SZubSOI(index++), stack, text))
            return error;
    }
    // The script receives a copy of the list. Changing an element of this array does not reach the
    // field; the whole array has to be assigned to the member, which then goes through set_texts.
    value = holder.value;
    return 0;
}

// Both functions get the field as an untyped pointer and cast it to TextList, so this description
// may only be given to members of exactly that type. The initialisers are positional: setter
// first, then getter.
const SNativeTypeDesc texts_type = {set_texts, get_texts, nullptr, nullptr, 0, false};

// Addresses of the shared scalar descriptions, in the form member() takes. The one chosen in a
// table must agree with the C++ type of the field at that offset, since the offset alone carries
// no type.
const SNativeTypeDesc* const bool_type = &ZubInterpreter::native_type_bool;
const SNativeTypeDesc* const uint32_type = &ZubInterpreter::native_type_uint32;
const SNativeTypeDesc* const text_type = &ZubInterpreter::native_type_text;

// Every static table is sorted by name.

using C = ZPVDBinaryDiffOptions::SComparison;
// A new entry goes to its place by name, not by declaration: "max_resync_distance" stands before
// "minimal_match" because 'a' sorts before 'i'.
const SNativeMemberDesc comparison_members[] = {
    member(zub_static_str("fields_to_ignore"), native_offset(&C::fields_to_ignore), &texts_type),
    member(zub_static_str("max_resync_distance"), native_offset(&C::max_resync_distance), uint32_type),
    member(zub_static_str("minimal_match"), native_offset(&C::minimal_match), uint32_type),
    member(zub_static_str("resync_after_change"), native_offset(&C::resync_after_change), bool_type),
};
// Records that are only reached as a member of another object use record_description; the types
// that answer get_native_type_description at the end use class_description.
const SNativeTypeDesc comparison_description = record_description(comparison_members);
// Stands after the description it is given, because objects at namespace scope within one source
// file are initialised in the order of their definitions.
const SNativeTypeRegistration comparison_registration("ZPVDBinaryDiffOptions::SComparison",
                                                      comparison_description);

using D = ZPVDBinaryDiffOptions::SDisplay;
const SNativeMemberDesc display_members[] = {
    member(zub_static_str("offsets_base"), native_offset(&D::offsets_base), uint32_type),
    member(zub_static_str("show_offsets"), native_offset(&D::show_offsets), bool_type),
    member(zub_static_str("show_right_column"), native_offset(&D::show_right_column), bool_type),
};
const SNativeTypeDesc display_description = record_description(display_members);
const SNativeTypeRegistration display_registration("ZPVDBinaryDiffOptions::SDisplay",
                                                   display_description);

using O = ZPVDBinaryDiffOptions;
// The entries point to the two record descriptions above, which therefore have to be defined
// first. A script goes through them to reach a scalar, as in comparison.minimal_match.
const SNativeMemberDesc diff_options_members[] = {
    member(zub_static_str("comparison"), native_offset(&O::comparison), &comparison_description),
    member(zub_static_str("display"), native_offset(&O::display), &display_description),
};
const SNativeTypeDesc diff_options_description = class_description(diff_options_members);
const SNativeTypeRegistration diff_options_registration("ZPVDBinaryDiffOptions",
                                                        diff_options_description);

using G = ZPVDBinaryFileTypeOptions::SSignature;
// Sorting puts "end" first and "start" last; the offsets come from the field names, so the table
// order need not follow the layout of the struct.
const SNativeMemberDesc signature_members[] = {
    member(zub_static_str("end"), native_offset(&G::end), uint32_type),
    member(zub_static_str("mask"), native_offset(&G::mask), text_type),
    member(zub_static_str("signature"), native_offset(&G::signature), text_type),
    member(zub_static_str("start"), native_offset(&G::start), uint32_type),
};
const SNativeTypeDesc signature_description = record_description(signature_members);
const SNativeTypeRegistration signature_registration("ZPVDBinaryFileTypeOptions::SSignature",
                                                     signature_description);

using Fd = ZPVDBinaryFileTypeOptions::SField;
const SNativeMemberDesc field_members[] = {
    member(zub_static_str("dynamic"), native_offset(&Fd::dynamic), bool_type),
    member(zub_static_str("length"), native_offset(&Fd::length), uint32_type),
    member(zub_static_str("name"), native_offset(&Fd::name), text_type),
    member(zub_static_str("role"), native_offset(&Fd::role), text_type),
    member(zub_static_str("start"), native_offset(&Fd::start), uint32_type),
};
// SField is described as a class although it also belongs to a file type, because it returns this
// description itself through get_native_type_description.
const SNativeTypeDesc field_description = class_description(field_members);
const SNativeTypeRegistration field_registration("ZPVDBinaryFileTypeOptions::SField",
                                                 field_description);

// A script may write the signature's texts in place: the compiled form notices at the next
// test (it remembers the texts it was compiled from).
using F = ZPVDBinaryFileTypeOptions;
// "fields" uses the general description of configuration objects from ZPConfigurationScript, while
// "signature" uses the record table above.
const SNativeMemberDesc file_type_members[] = {
    member(zub_static_str("dynamic_fields_script"), native_offset(&F::dynamic_fields_script), text_type),
    member(zub_static_str("fields"), native_offset(&F::fields), &ZPConfigurationScript::native_type_configuration),
    member(zub_static_str("signature"), native_offset(&F::signature), &signature_description),
};
const SNativeTypeDesc file_type_description = class_description(file_type_members);
const SNativeTypeRegistration file_type_registration("ZPVDBinaryFileTypeOptions",
                                                     file_type_description);
} // namespace

const SNativeTypeDesc* ZPVDBinaryDiffOptions::get_native_type_description() const
{
    // The same static description is returned for every object; it lasts as long as the program,
    // and callers do not own it.
    return &diff_options_description;
}

const SNativeTypeDesc* ZPVDBinaryFileTypeOptions::SField::get_native_type_description() const
{
    return &field_description;
}

const SNativeTypeDesc* ZPVDBinaryFileTypeOptions::get_native_type_description() const
{
    return &file_type_description;
}

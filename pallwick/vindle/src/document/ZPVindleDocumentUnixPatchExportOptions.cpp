// The patch export options: fields, copies, XML keys and script members.
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"

// Holds what a patch export needs and carries it between copies, XML and scripts. The copy
// constructor, the assignment and the transfer each list the fields by hand, and so do the
// comparison, the saving and the loading, so a new field must be considered in each of them.
// Location questions go to the shared helpers of the base class with the flag for output. The
// lower half describes the fields to the script binding through static tables, which
// get_native_type_description hands out.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentUnixPatchExportOptions, ZPVindleDocumentExportOptions);

using ZPXmlItem::utf8;

namespace
{
// This value stays in the fields and in the XML; only get_source_and_target_roles replaces it.
constexpr std::int32_t role_undefined = 5;
} // namespace

ZPVindleDocumentUnixPatchExportOptions::ZPVindleDocumentUnixPatchExportOptions()
{
    unique_format = merge_format_unixpatch;
    m_handles_export = true;
}

// Starts from the base class copy, which is why the fields of the base are not listed here. A
// field of this class left out of the list would silently take its default in every clone.
ZPVindleDocumentUnixPatchExportOptions::ZPVindleDocumentUnixPatchExportOptions(
    const ZPVindleDocumentUnixPatchExportOptions& other)
    : ZPVindleDocumentExportOptions(other), location(other.location),
      last_source(other.last_source), last_target(other.last_target),
      output_format(other.output_format), single_file(other.single_file),
      line_ends(other.line_ends)
{
}

IZPConfigurationObject&
ZPVindleDocumentUnixPatchExportOptions::operator=(const IZPConfigurationObject& other)
{
    // The class is checked first, because the fields can only be reached, and the self test only
    // made, on an object of this class.
    const auto& o = of_class<ZPVindleDocumentUnixPatchExportOptions>(other);
    if (&o == this)
        return *this;
    // No base assignment is called, so this base field has to be copied by hand.
    tree_subset_scope = o.tree_subset_scope;
    location = o.location;
    last_source = o.last_source;
    last_target = o.last_target;
    output_format = o.output_format;
    single_file = o.single_file;
    line_ends = o.line_ends;
    return *this;
}

ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>
ZPVindleDocumentUnixPatchExportOptions::clone() const
{
    // The copy is made through the copy constructor, so it also carries `unique_format`, which the
    // assignment leaves alone.
    return ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>(
        new ZPVindleDocumentUnixPatchExportOptions(*this));
}

void ZPVindleDocumentUnixPatchExportOptions::doc_to_doc_transfer(
    const ZPVindleDocumentExportOptions& other)
{
    const auto& o = of_class<ZPVindleDocumentUnixPatchExportOptions>(other);
    tree_subset_scope = o.tree_subset_scope;
    location = o.location;
    last_source = o.last_source;
    last_target = o.last_target;
    output_format = o.output_format;
    line_ends = o.line_ends;
}

ZubError ZPVindleDocumentUnixPatchExportOptions::ensure_location(
    bool is_export, std::int32_t interaction, std::int32_t format, void*, void*,
    ZPVDDocument* document, wxWindow* parent, std::int32_t& out_format)
{
    // The second argument gives the direction this class serves: true for output. The patch import
    // options pass false in the same place.
    return ensure_located(location, true, interaction, is_export, format, document, parent,
                          out_format);
}

ZubError ZPVindleDocumentUnixPatchExportOptions::set_location_information(
    std::int32_t access_mode, const SSourceDescription& description)
{
    location.set(access_mode, description);
    return ZubError();
}

std::int32_t ZPVindleDocumentUnixPatchExportOptions::get_access_mode(std::int32_t) const
{
    return location.access_mode;
}

ZubError ZPVindleDocumentUnixPatchExportOptions::get_target_descriptions(
    bool is_export, std::int32_t, CZUBList<STargetDescription>& list) const
{
    return located_targets(location, true, is_export, list);
}

bool ZPVindleDocumentUnixPatchExportOptions::handles_format(bool is_export,
                                                            std::int32_t format) const
{
    return is_export && format == merge_format_unixpatch;
}

bool ZPVindleDocumentUnixPatchExportOptions::is_equal(
    const ZPVindleDocumentExportOptions& other) const
{
    // A plain cast instead of of_class: an object of another class is simply unequal and does not
    // throw.
    const auto* o = dynamic_cast<const ZPVindleDocumentUnixPatchExportOptions*>(&other);
    return o && location == o->location && last_source == o->last_source &&
           last_target == o->last_target && output_format.format == o->output_format.format &&
           output_format.context_lines == o->output_format.context_lines;
}

ZubError ZPVindleDocumentUnixPatchExportOptions::set_sub_reports_format(std::int32_t)
{
    return ZubError();
}

ZubError ZPVindleDocumentUnixPatchExportOptions::set_embed_file_reports(bool embed)
{
    if (embed)
        return ZubError();
    // Cleared so that the 1091 returned next does not carry the text of an earlier error of this
    // thread.
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void ZPVindleDocumentUnixPatchExportOptions::set_for_files(bool) {}

void ZPVindleDocumentUnixPatchExportOptions::get_source_and_target_roles(std::int32_t& source,
                                                                         std::int32_t& target) const
{
    // Each role is replaced on its own: a source of 5 with a target of 3 gives 0 and 3. Any other
    // number passes unchanged, without a range check.
    source = last_source == role_undefined ? 0 : last_source;
    target = last_target == role_undefined ? 1 : last_target;
}

int ZPVindleDocumentUnixPatchExportOptions::save_specific(XmlSerializer& serializer,
                                                          const ZubDescStr&, Element e,
                                                          int mode) const
{
    // Each step is a lambda, so chain decides whether the next one runs at all; written as plain
    // calls they would all be evaluated before chain is entered.
    return ZPXmlItem::chain(
        [&] { return location.save_to_xml(serializer, utf8("output_options"), e, mode); },
        [&] { return serializer.WriteInt(e, utf8("last_source"), last_source, mode); },
        [&] { return serializer.WriteInt(e, utf8("last_target"), last_target, mode); },
        [&] { return serializer.WriteInt(e, utf8("format"), output_format.format, mode); },
        [&]
        { return serializer.WriteInt(e, utf8("context_lines"), output_format.context_lines, mode); },
        [&] { return serializer.WriteBool(e, utf8("single_file"), single_file, mode); });
}

int ZPVindleDocumentUnixPatchExportOptions::load_specific(XmlSerializer& serializer,
                                                          const ZubDescStr&, Element e)
{
    if (unique_format == merge_format_none)
        unique_format = merge_format_unixpatch;
    // The values are read straight into the fields. When a key fails, the ones before it have
    // already been replaced, so the object is then a mixture of old and new values.
    return ZPXmlItem::chain(
        [&] { return location.load_from_xml(serializer, utf8("output_options"), e); },
        [&] { return serializer.ReadInt(e, utf8("last_source"), last_source); },
        [&] { return serializer.ReadInt(e, utf8("last_target"), last_target); },
        [&] { return serializer.ReadInt(e, utf8("format"), output_format.format); },
        [&] { return serializer.ReadInt(e, utf8("context_lines"), output_format.context_lines); },
        [&] { return serializer.ReadBool(e, utf8("single_file"), single_file); });
}

// ---- Script members ---------------------------------------------------------------------------

namespace
{
using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;

// set_format and get_format reach the format, which is handled elsewhere as a 32-bit number,
// through a pointer to int.
static_assert(sizeof(std::int32_t) == sizeof(int));

// The patch format by its script name; a stored format outside 0 to 2 reads as "".
bool parse_format(const ZubDescStr& text, int& value)
{
    // The lookup fills a local, so `value` is untouched when the name is unknown.
    std::int32_t format = 0;
    if (!ZubUnixDiff::find_format_by_script_name(text, format))
        return false;
    value = format;
    return true;
}

ZubDescStr format_name(int value)
{
    return ZubUnixDiff::get_format_script_name(value);
}

// Only the names known to parse_format are accepted from a script; the field is passed as the int
// behind the untyped pointer.
RuntimeError set_format(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                        const ZubDescStr&)
{
    return ZubInterpreter::set_enum_by_name(stack, *static_cast<int*>(field), value, parse_format);
}

RuntimeError get_format(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                        EZubVariantType, void*, const ZubDescStr&)
{
    return ZubInterpreter::get_enum_name(stack, *static_cast<const int*>(field), value,
                                         format_name);
}

// A simple value: it has a setter and a getter but no member table, hence the count of 0.
const SNativeTypeDesc format_type = {set_format, get_format, nullptr, nullptr, 0, false};

constexpr SNativeMemberDesc member(const ZubStaticStrS& name, std::uint32_t offset,
                                   const SNativeTypeDesc* type, bool opaque = false,
                                   bool indirect = false)
{
    return {name, offset, type, opaque, indirect};
}

// Each static table is sorted by name.

using W = ZubUnixDiff::SWriterOptions;
// The offsets count from the start of the writer options and not of the export options, since this
// table is reached through the "output_format" member below.
const SNativeMemberDesc writer_members[] = {
    member(zub_static_str("context_lines"), native_offset(&W::context_lines),
           &ZubInterpreter::native_type_int32),
    member(zub_static_str("format"), native_offset(&W::format), &format_type),
};
// Without a setter and a getter of its own, this structure is reached through its two members
// only.
const SNativeTypeDesc writer_description = {
    nullptr, nullptr, nullptr, writer_members, std::uint32_t(std::size(writer_members)), false};
const SNativeTypeRegistration writer_registration("ZubUnixDiff::SWriterOptions",
                                                  writer_description);

using P = ZPVindleDocumentUnixPatchExportOptions;
// "source" and "target" are bound to the stored fields, not to the result of
// get_source_and_target_roles, so the left and right defaults are not filled in here.
const SNativeMemberDesc patch_members[] = {
    member(zub_static_str("output_format"), native_offset(&P::output_format), &writer_description),
    member(zub_static_str("source"), native_offset(&P::last_source),
           &ZPVindleConfigurationScript::native_type_role),
    member(zub_static_str("target"), native_offset(&P::last_target),
           &ZPVindleConfigurationScript::native_type_role),
    member(zub_static_str("to"), native_offset(&P::location), &native_type_in_out_location),
};
// Setter and getter are the common ones of configuration objects; only the member table belongs to
// this class.
const SNativeTypeDesc patch_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    patch_members,
    std::uint32_t(std::size(patch_members)),
    false};
// A static object, so its constructor runs during static initialisation and no explicit call is
// needed.
const SNativeTypeRegistration patch_registration("ZPVindleDocumentUnixPatchExportOptions",
                                                 patch_description);
} // namespace

const SNativeTypeDesc* ZPVindleDocumentUnixPatchExportOptions::get_native_type_description() const
{
    // Points to a static object, so the caller neither frees it nor has to keep this options
    // object for it.
    return &patch_description;
}

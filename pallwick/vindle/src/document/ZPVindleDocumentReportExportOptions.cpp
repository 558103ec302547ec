// The XML and HTML report options.
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"

#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

// Holds, copies, compares, stores and scripts the settings of the XML and HTML reports; the HTML
// class adds only its constructor's values and runs the XML class's code for the rest. The field
// list is spelled out by hand in the copy constructor, operator=, doc_to_doc_transfer, is_equal,
// save_specific, load_specific and the script table. These lists differ, so a new field has to be
// weighed for each of them. Questions about the target go to the inherited ensure_located and
// located_targets, both fed with `location`. The setters couple `for_folders` with
// `sub_reports_format`, so the order of their calls matters.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentXmlExportOptions, ZPVindleDocumentExportOptions);
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentHtmlExportOptions, ZPVindleDocumentXmlExportOptions);

using ZPXmlItem::utf8;

// One number fills two fields, so uses_own_format_for_sub_reports() holds for a new object until
// one of the two changes. With merge_format_none the object accepts both XML and HTML exports in
// handles_format.
ZPVindleDocumentXmlExportOptions::ZPVindleDocumentXmlExportOptions(std::int32_t format)
    : folder_report_title(ZubEnc::utf8), file_report_title(ZubEnc::utf8),
      sub_reports_format(format), post_process_with_xsl(ZubEnc::utf8),
      natural_extension(ZubEnc::utf8)
{
    // Inherited members can't be named in this class's initializer list, hence the assignments in
    // the body.
    unique_format = format;
    m_handles_export = true;
}

// A field missing from this list would still compile and would silently start at its default in
// the copy. clone() depends on this constructor.
ZPVindleDocumentXmlExportOptions::ZPVindleDocumentXmlExportOptions(
    const ZPVindleDocumentXmlExportOptions& other)
    : ZPVindleDocumentExportOptions(other), location(other.location),
      folder_report_title(other.folder_report_title), file_report_title(other.file_report_title),
      for_folders(other.for_folders), sub_reports_format(other.sub_reports_format),
      embed_file_reports(other.embed_file_reports),
      post_process_with_xsl(other.post_process_with_xsl),
      natural_extension(other.natural_extension), generate_artwork(other.generate_artwork),
      statistics_only(other.statistics_only)
{
}

// The class check comes before the first assignment, so an object of a wrong class leaves this one
// unchanged. `unique_format` stays out: HTML options (5) assigned from new XML options (4) still
// handle format 5 but then carry sub-reports format 4.
IZPConfigurationObject& ZPVindleDocumentXmlExportOptions::operator=(
    const IZPConfigurationObject& object)
{
    const auto& other = of_class<ZPVindleDocumentXmlExportOptions>(object);
    if (&other == this)
        return *this;
    // The base class's assignment isn't called, so this is the one inherited field that is taken
    // over.
    tree_subset_scope = other.tree_subset_scope;
    location = other.location;
    folder_report_title = other.folder_report_title;
    file_report_title = other.file_report_title;
    for_folders = other.for_folders;
    sub_reports_format = other.sub_reports_format;
    embed_file_reports = other.embed_file_reports;
    post_process_with_xsl = other.post_process_with_xsl;
    natural_extension = other.natural_extension;
    generate_artwork = other.generate_artwork;
    statistics_only = other.statistics_only;
    return *this;
}

ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> ZPVindleDocumentXmlExportOptions::clone() const
{
    // The HTML class doesn't override this, so its clone has the XML class as dynamic type. The
    // stylesheet and extension survive because they are plain field values and not overridden
    // methods.
    return ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>(
        new ZPVindleDocumentXmlExportOptions(*this));
}

// Unlike operator=, an object of another class is ignored without an error. HTML options pass the
// cast as well, so XML options take over their stylesheet and extension too.
void ZPVindleDocumentXmlExportOptions::doc_to_doc_transfer(
    const ZPVindleDocumentExportOptions& object)
{
    const auto* other = dynamic_cast<const ZPVindleDocumentXmlExportOptions*>(&object);
    if (!other)
        return;
    // `for_folders`, `statistics_only` and `unique_format` are left out and keep the receiver's
    // values, while `sub_reports_format` is taken even if the receiver serves files.
    tree_subset_scope = other->tree_subset_scope;
    location = other->location;
    folder_report_title = other->folder_report_title;
    file_report_title = other->file_report_title;
    sub_reports_format = other->sub_reports_format;
    embed_file_reports = other->embed_file_reports;
    post_process_with_xsl = other->post_process_with_xsl;
    natural_extension = other->natural_extension;
    generate_artwork = other->generate_artwork;
}

ZubDescStr ZPVindleDocumentXmlExportOptions::get_file_extension(std::int32_t format) const
{
    if (natural_extension.is_empty())
        return ZPVindleDocumentExportOptions::get_file_extension(format);
    if (natural_extension.compare(utf8("."), 0, true) == 0)
        return natural_extension;
    // The "html" set by the HTML constructor has no dot and leaves here as ".html".
    ZubDescStr extension = utf8(".");
    extension += natural_extension;
    return extension;
}

ZubError ZPVindleDocumentXmlExportOptions::ensure_location(bool is_export,
                                                           std::int32_t interaction,
                                                           std::int32_t format, void*, void*,
                                                           ZPVDDocument* document,
                                                           wxWindow* parent,
                                                           std::int32_t& out_format)
{
    // The helper takes the interaction before the export flag, the reverse of this method's own
    // order. A bool and an integer convert to each other without an error, so a swapped pair would
    // still compile.
    return ensure_located(location, true, interaction, is_export, format, document, parent,
                          out_format);
}

ZubError ZPVindleDocumentXmlExportOptions::set_location_information(
    std::int32_t access_mode, const SSourceDescription& description)
{
    // Nothing is checked here and success is returned for whatever is given; the place is examined
    // later, in ensure_location. get_access_mode reads the mode back from the same member.
    location.set(access_mode, description);
    return ZubError();
}

ZubError ZPVindleDocumentXmlExportOptions::get_target_descriptions(
    bool is_export, std::int32_t, CZUBList<STargetDescription>& list) const
{
    // The format parameter is unnamed because one location serves whichever format is written.
    return located_targets(location, true, is_export, list);
}

bool ZPVindleDocumentXmlExportOptions::handles_format(bool is_export, std::int32_t format) const
{
    if (!is_export)
        return false;
    // merge_format_none means "not tied to one format" and must be tested first, or the last line
    // would match format 9 alone. With `unique_format` 5, an export of 5 is accepted and one of 4
    // refused; with 9, both are accepted.
    if (unique_format == merge_format_none)
        return format == merge_format_xml || format == merge_format_html;
    return format == unique_format;
}

// Objects that differ only in `for_folders`, `statistics_only` or the subset scope count as equal.
// New XML and HTML options differ already by `unique_format`, although the cast accepts both
// classes.
bool ZPVindleDocumentXmlExportOptions::is_equal(const ZPVindleDocumentExportOptions& object) const
{
    const auto* other = dynamic_cast<const ZPVindleDocumentXmlExportOptions*>(&object);
    return other && location == other->location &&
           folder_report_title.compare(other->folder_report_title) == 0 &&
           file_report_title.compare(other->file_report_title) == 0 &&
           sub_reports_format == other->sub_reports_format &&
           unique_format == other->unique_format &&
           embed_file_reports == other->embed_file_reports &&
           post_process_with_xsl.compare(other->post_process_with_xsl) == 0 &&
           natural_extension.compare(other->natural_extension) == 0 &&
           generate_artwork == other->generate_artwork;
}

ZubError ZPVindleDocumentXmlExportOptions::set_sub_reports_format(std::int32_t format)
{
    // Naming a format for the file reports implies a folder report, so get_report_title() answers
    // with the folder title from here on. That holds for merge_format_none as well.
    for_folders = true;
    sub_reports_format = format;
    return ZubError();
}

ZubError ZPVindleDocumentXmlExportOptions::set_embed_file_reports(bool embed)
{
    embed_file_reports = embed;
    return ZubError();
}

// The earlier sub-reports format isn't remembered: starting at 4, a call with true sets 9, and a
// following call with false leaves it at 9. Call set_sub_reports_format after this method, not
// before it.
void ZPVindleDocumentXmlExportOptions::set_for_files(bool for_files)
{
    for_folders = !for_files;
    if (for_files)
        sub_reports_format = merge_format_none;
}

// `unique_format`, `statistics_only` and the subset scope aren't written here. The keys are
// written without regard to their values, so defaults appear in the file too.
int ZPVindleDocumentXmlExportOptions::save_specific(XmlSerializer& serializer, const ZubDescStr&,
                                                    Element e, int mode) const
{
    return ZPXmlItem::chain(
        [&] { return location.save_to_xml(serializer, utf8("output_options"), e, mode); },
        [&] {
            return serializer.WriteString(e, utf8("folder_report_title"), folder_report_title,
                                          mode);
        },
        [&]
        { return serializer.WriteString(e, utf8("file_report_title"), file_report_title, mode); },
        [&] { return serializer.WriteBool(e, utf8("for_folders"), for_folders, mode); },
        [&]
        { return serializer.WriteInt(e, utf8("sub_reports_format"), sub_reports_format, mode); },
        [&]
        { return serializer.WriteBool(e, utf8("embed_file_reports"), embed_file_reports, mode); },
        [&] {
            return serializer.WriteString(e, utf8("post_process_with_xsl"),
                                          post_process_with_xsl, mode);
        },
        [&]
        { return serializer.WriteString(e, utf8("natural_extension"), natural_extension, mode); },
        [&]
        { return serializer.WriteBool(e, utf8("generate_artwork"), generate_artwork, mode); });
}

// Values go straight into the fields, so a failure midway leaves the object with the new values
// read so far and the old ones for the rest.
int ZPVindleDocumentXmlExportOptions::load_specific(XmlSerializer& serializer, const ZubDescStr&,
                                                    Element e)
{
    using ZPXmlItem::optional;
    const int code = ZPXmlItem::chain(
        [&] { return location.load_from_xml(serializer, utf8("output_options"), e); },
        [&] { return serializer.ReadString(e, utf8("folder_report_title"), folder_report_title); },
        [&] { return serializer.ReadString(e, utf8("file_report_title"), file_report_title); },
        [&] { return serializer.ReadBool(e, utf8("for_folders"), for_folders); },
        [&] { return serializer.ReadInt(e, utf8("sub_reports_format"), sub_reports_format); },
        [&]
        {
            // Reset before reading because an absent optional key would otherwise leave the
            // object's earlier value. The three keys after this one have no such reset.
            embed_file_reports = false;
            return optional(serializer.ReadBool(e, utf8("embed_file_reports"), embed_file_reports));
        },
        [&] {
            return optional(
                serializer.ReadString(e, utf8("post_process_with_xsl"), post_process_with_xsl));
        },
        [&]
        { return optional(serializer.ReadString(e, utf8("natural_extension"), natural_extension)); },
        [&]
        { return optional(serializer.ReadBool(e, utf8("generate_artwork"), generate_artwork)); });
    // Codes below 1000 aren't failures. `statistics_only` has no key, so without this line an
    // object loaded a second time would keep its earlier value; after a failed load it does keep
    // it.
    if (code < 1000)
        statistics_only = false;
    return code;
}

// Both format fields become 5 through the base constructor. The two texts are only starting
// values, which an assignment, a transfer or a load can replace.
ZPVindleDocumentHtmlExportOptions::ZPVindleDocumentHtmlExportOptions()
    : ZPVindleDocumentXmlExportOptions(merge_format_html)
{
    post_process_with_xsl = utf8("$(app_path)/$(language)/report.xsl");
    natural_extension = utf8("html");
}

// ---- Script members ---------------------------------------------------------------------------

namespace
{
using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;
using X = ZPVindleDocumentXmlExportOptions;

// The script reaches a field by its raw offset, so the type given here must fit the field; the
// compiler can't check that. The offsets count from the XML class, which is why the inherited
// subset scope names that class explicitly in its row.
constexpr SNativeMemberDesc member(const ZubStaticStrS& name, std::uint32_t offset,
                                   const SNativeTypeDesc* type)
{
    return {name, offset, type, false, false};
}

// Sorted by name.
const SNativeMemberDesc report_members[] = {
    member(zub_static_str("embed_file_reports"), native_offset(&X::embed_file_reports),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("files_title"), native_offset(&X::file_report_title),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("folders_title"), native_offset(&X::folder_report_title),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("statistics_only"), native_offset(&X::statistics_only),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("sub_reports_format"), native_offset(&X::sub_reports_format),
           &ZPVindleConfigurationScript::native_type_sub_report_format),
    member(zub_static_str("subset"), native_offset<X, std::int32_t>(&X::tree_subset_scope),
           &ZPVindleConfigurationScript::native_type_report_subset),
    member(zub_static_str("to"), native_offset(&X::location), &native_type_in_out_location),
    member(zub_static_str("xsl"), native_offset(&X::post_process_with_xsl),
           &ZubInterpreter::native_type_text),
};
// One description serves both classes, as the HTML class has no fields of its own. The member
// count comes from the array, so a new row needs no change here.
const SNativeTypeDesc report_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    report_members,
    std::uint32_t(std::size(report_members)),
    false};
// The registrations work through their constructors at static initialization. They must stay below
// the description, since objects of one source file are initialized in the order of their
// definitions.
const SNativeTypeRegistration xml_registration("ZPVindleDocumentXmlExportOptions",
                                               report_description);
const SNativeTypeRegistration html_registration("ZPVindleDocumentHtmlExportOptions",
                                                report_description);
} // namespace

const SNativeTypeDesc* ZPVindleDocumentXmlExportOptions::get_native_type_description() const
{
    // Goes together with get_native_type_ptr(), whose pointer is of the XML class as the offsets
    // require. HTML options inherit both methods.
    return &report_description;
}

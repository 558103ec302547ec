// The export and import options base: keys, factory, the location record and the XML frame.
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

// Gives a family of export and import option objects their shared half: a location record that
// stores, checks and turns itself into targets, and a base class with common XML handling,
// comparison, transfer and default answers. Saving and loading handle the base's own two fields
// first and then call a virtual hook, so a derived class adds just its own keys. Lookup turns a
// direction and a format into a key and asks a configuration for the member under it; creating a
// member relies on the classes having been declared there under the same keys. Codes of 1000 and
// above mean failure, and a default-constructed error means success.
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleDocumentExportOptions, IZPConfigurationObject);

using ZPXmlItem::utf8;

namespace
{
// The capability bit of a URL that accepts writing.
constexpr std::uint32_t url_writable = 1;
} // namespace

// ---- SInOutLocation ------------------------------------------------------------------------

SInOutLocation::SInOutLocation() = default;

SInOutLocation::SInOutLocation(const SInOutLocation& other)
    : access_mode(other.access_mode), location(other.location)
{
}

SInOutLocation& SInOutLocation::operator=(const SInOutLocation& other)
{
    // Without this test a self-assignment would hand the description to its own `assign` as the
    // source.
    if (this != &other)
    {
        access_mode = other.access_mode;
        location->assign(*other.location);
    }
    return *this;
}

// The description counts even when the mode does not use it: two clipboard records that remember
// different paths are unequal.
bool SInOutLocation::operator==(const SInOutLocation& other) const
{
    return access_mode == other.access_mode && location->equals(*other.location);
}

// Nothing is validated here. A null or read-only URL is accepted and shows up only when
// `check_specified` runs.
void SInOutLocation::set(std::int32_t mode, const SSourceDescription& description)
{
    access_mode = mode;
    location->assign(description);
}

int SInOutLocation::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                XmlSerializer::Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        serializer, parent, name,
        [&](XmlSerializer::Element e)
        {
            // The path is written for clipboard and preview too, although `load_from_xml` reads it
            // back for file mode alone. In the other modes the loading record keeps the path it
            // already had.
            return ZPXmlItem::chain(
                [&] { return serializer.WriteInt(e, utf8("access_mode"), access_mode, mode); },
                [&] { return location->save_to_xml(serializer, utf8("location"), e, mode); });
        });
}

int SInOutLocation::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                  XmlSerializer::Element parent)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](XmlSerializer::Element e)
        {
            // The mode is read straight into the member, so if reading the description fails
            // afterwards, the record already has the new mode.
            int code = serializer.ReadInt(e, utf8("access_mode"), access_mode);
            // Must come before the mode test, which would otherwise judge a value that was not
            // read from the element.
            if (code >= 1000)
                return code;
            // A clipboard or preview location keeps what the user chose before.
            if (access_mode != access_mode_file)
                return 0;
            return location->load_from_xml(serializer, utf8("location"), e);
        });
}

ZubError SInOutLocation::check_specified(bool output) const
{
    if (access_mode != access_mode_file)
        return ZubError();
    const ZPUrlPtr& url = location->url;
    if (output)
    {
        // The null test has to stay first, since it keeps `get_capabilities` from being called
        // through a null pointer. The mask looks at the lowest bit alone: capabilities 6 give 0
        // and are refused, 7 give 1 and pass. The input branch does not look at capabilities, so a
        // read-only URL is good enough there.
        if (!url || (url->get_capabilities() & url_writable) == 0)
            return ZubError(1023, zub_translate("You must select a path for output."));
    }
    else if (!url)
        return ZubError(1023, zub_translate("You must select a path for input."));
    return ZubError();
}

ZubError SInOutLocation::get_target_descriptions(CZUBList<STargetDescription>& list) const
{
    // `check_specified` succeeds for clipboard and preview, so without this earlier test those
    // modes would yield a target built from a path that is not in use.
    if (access_mode != access_mode_file)
        return ZubError(1003, "requesting URL whereas output mode is not for a file");
    const ZubError code = check_specified(true);
    if (code.code() >= 1000)
        return code;
    // Reached only after both checks, so a failure leaves the caller's list as it was. Entries
    // already in the list stay.
    list.AddTail(STargetDescription(*location, -1));
    return ZubError();
}

// ---- ZPVindleDocumentExportOptions -----------------------------------------------------------

ZPVindleDocumentExportOptions::ZPVindleDocumentExportOptions(const ZPVindleDocumentExportOptions& other)
    : ZPCounted<IZPConfigurationObject>(other), unique_format(other.unique_format),
      tree_subset_scope(other.tree_subset_scope), m_handles_import(other.m_handles_import),
      m_handles_export(other.m_handles_export)
{
}

int ZPVindleDocumentExportOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                               Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        serializer, parent, name,
        [&](Element e)
        {
            // The hook comes last and gets an empty name because it writes into this same element
            // instead of opening a child. If a frame attribute fails, the hook is not run.
            return ZPXmlItem::chain(
                [&] { return serializer.WriteInt(e, utf8("unique_format"), unique_format, mode); },
                [&]
                {
                    return serializer.WriteInt(e, utf8("tree_subset_scope"), tree_subset_scope,
                                               mode);
                },
                [&] { return save_specific(serializer, ZubDescStr(ZubEnc::utf8), e, mode); });
        });
}

int ZPVindleDocumentExportOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                                 Element parent)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            // Loading replaces `unique_format`, so the object afterwards serves the stored format,
            // unlike a document transfer, which leaves that field alone. The order matches the one
            // used for saving.
            return ZPXmlItem::chain(
                [&] { return serializer.ReadInt(e, utf8("unique_format"), unique_format); },
                [&] { return serializer.ReadInt(e, utf8("tree_subset_scope"), tree_subset_scope); },
                [&] { return load_specific(serializer, ZubDescStr(ZubEnc::utf8), e); });
        });
}

void ZPVindleDocumentExportOptions::doc_to_doc_transfer(const IZPConfigurationObject& other)
{
    // `GetClassInfo` is virtual, so the test uses the run-time class of this object and is
    // one-sided: a base-class object accepts a derived one, but a derived object refuses its base.
    // The cast below depends on `throw_other_class` not returning.
    if (!other.IsKindOf(GetClassInfo()))
        throw_other_class();
    // The cast selects the typed overload. Without it the call would resolve to this same function
    // and recurse without end.
    doc_to_doc_transfer(static_cast<const ZPVindleDocumentExportOptions&>(other));
}

// An object of an unrelated class raises an error instead of comparing unequal, so callers must
// not use this to compare mixed kinds.
bool ZPVindleDocumentExportOptions::operator==(const IZPConfigurationObject& other) const
{
    if (!other.IsKindOf(GetClassInfo()))
        throw_other_class();
    return is_equal(static_cast<const ZPVindleDocumentExportOptions&>(other));
}

// A class that does not override this hands its callers an empty pointer.
ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> ZPVindleDocumentExportOptions::clone() const
{
    return ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>();
}

void ZPVindleDocumentExportOptions::doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other)
{
    tree_subset_scope = other.tree_subset_scope;
}

bool ZPVindleDocumentExportOptions::is_transferable_to_other_doc() const
{
    return false;
}

ZubDescStr ZPVindleDocumentExportOptions::get_file_extension(std::int32_t format) const
{
    return fnGetMergeDocumentFormatExtension(format);
}

// Reports success without touching the format argument, so the caller must have set it before the
// call.
ZubError ZPVindleDocumentExportOptions::ensure_location(bool, std::int32_t, std::int32_t, void*,
                                                        void*, ZPVDDocument*, wxWindow*,
                                                        std::int32_t&)
{
    return ZubError();
}

ZubError ZPVindleDocumentExportOptions::create_import_document(bool, std::int32_t, ZPVDDocument&,
                                                               SNQUserSettings*, NQUserInterface*,
                                                               ZubSmartPtr<ZPVDDocument>& out)
{
    // Success with an empty pointer is a valid answer here, so callers must test the pointer as
    // well as the code.
    out.empty();
    return ZubError();
}

ZubError ZPVindleDocumentExportOptions::read_import_data(
    bool, std::int32_t, ZPVDDocument&, SNQUserSettings*, NQUserInterface*,
    ZubSmartPtr<ZPDocumentImportExportData>& data, ZubSmartPtr<ZPDocumentImportExportState>& state)
{
    data.empty();
    state.empty();
    return ZubError();
}

ZubError ZPVindleDocumentExportOptions::load_panel(wxWindow*, ZPVDDocument*, bool, bool)
{
    // The code returned next carries no text. Clearing the thread's description first keeps the
    // text of an earlier failure from being taken for this one. The other refusals that return a
    // bare code follow the same order.
    ZubError::clear_thread_description();
    return ZubError(1003);
}

ZubError ZPVindleDocumentExportOptions::save_panel(wxWindow*, bool, bool)
{
    ZubError::clear_thread_description();
    return ZubError(1003);
}

ZubError ZPVindleDocumentExportOptions::set_location_information(std::int32_t,
                                                                 const SSourceDescription&)
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

// A class that answers a usage from 3 to 12 must also override `on_import_success`, because the
// base version refuses.
std::int32_t ZPVindleDocumentExportOptions::get_import_usage(std::int32_t) const
{
    return import_usage_none;
}

ZubError ZPVindleDocumentExportOptions::on_import_success(std::int32_t, std::int32_t,
                                                          ZPVDDocument&, SNQUserSettings*,
                                                          NQUserInterface*,
                                                          ZPDocumentImportExportState*)
{
    ZubError::clear_thread_description();
    return ZubError(1003);
}

ZubError ZPVindleDocumentExportOptions::get_target_descriptions(bool, std::int32_t,
                                                                CZUBList<STargetDescription>&) const
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

// This is plain equality, so the default 9 matches only 9 and does not act as a wildcard. A class
// that serves several formats has to override both this and `get_handled_formats`.
bool ZPVindleDocumentExportOptions::handles_format(bool, std::int32_t format) const
{
    return format == unique_format;
}

void ZPVindleDocumentExportOptions::get_handled_formats(bool is_export,
                                                        CZUBList<std::int32_t>& formats) const
{
    formats.Empty();
    // Unlike `handles_format`, this respects the direction. With `unique_format` 4 and only the
    // export flag set, asking for imports gives an empty list, while `handles_format` still says
    // true for 4.
    if (is_export ? m_handles_export : m_handles_import)
        formats.AddTail(unique_format);
}

// The served format is left out: an object for format 4 equals one for format 5 when their scopes
// agree. A class with more fields must override this for them to count.
bool ZPVindleDocumentExportOptions::is_equal(const ZPVindleDocumentExportOptions& other) const
{
    return tree_subset_scope == other.tree_subset_scope;
}

ZubError ZPVindleDocumentExportOptions::set_sub_reports_format(std::int32_t)
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

std::int32_t ZPVindleDocumentExportOptions::get_sub_reports_format() const
{
    return merge_format_none;
}

ZubError ZPVindleDocumentExportOptions::set_embed_file_reports(bool)
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

bool ZPVindleDocumentExportOptions::should_embed_file_reports() const
{
    return false;
}

void ZPVindleDocumentExportOptions::set_for_files(bool) {}

int ZPVindleDocumentExportOptions::save_specific(XmlSerializer&, const ZubDescStr&, Element,
                                                 int) const
{
    // Zero counts as success, so a class without keys of its own still saves properly, as an
    // element holding just the two frame attributes.
    return 0;
}

int ZPVindleDocumentExportOptions::load_specific(XmlSerializer&, const ZubDescStr&, Element)
{
    return 0;
}

ZubError ZPVindleDocumentExportOptions::show_options_box(bool, std::int32_t, ZPVDDocument*,
                                                         wxWindow*, std::int32_t&)
{
    ZubError::clear_thread_description();
    return ZubError(1007);
}

ZubError ZPVindleDocumentExportOptions::ensure_located(const SInOutLocation& location,
                                                       bool for_output, std::int32_t interaction,
                                                       bool is_export, std::int32_t format,
                                                       ZPVDDocument* document, wxWindow* parent,
                                                       std::int32_t& out_format)
{
    // Every non-zero interaction goes to the dialog, 1 and 2 alike, and the location is not looked
    // at first. Any choice to ask only when the path is missing is therefore up to
    // `show_options_box`. On the silent path below, `out_format` stays unchanged.
    if (interaction != 0)
        return show_options_box(is_export, format, document, parent, out_format);
    return location.check_specified(for_output);
}

ZubError ZPVindleDocumentExportOptions::located_targets(const SInOutLocation& location,
                                                        bool located_export, bool is_export,
                                                        CZUBList<STargetDescription>& list)
{
    // `located_export` is the direction the location belongs to, `is_export` the one requested.
    // With true and false the call ends in 1007 and the list is not touched.
    if (is_export != located_export)
    {
        ZubError::clear_thread_description();
        return ZubError(1007);
    }
    return location.get_target_descriptions(list);
}

// ---- Keys and factory ------------------------------------------------------------------------

ZubDescStr fnGetExportFormatKeyword(std::int32_t format)
{
    switch (format)
    {
    case merge_format_xml:
        return utf8("xml");
    case merge_format_html:
        return utf8("html");
    case merge_format_unixpatch:
        return utf8("unixpatch");
    default:
        return ZubDescStr(ZubEnc::utf8);
    }
}

ZubDescStr fnGetExportOptionsKey(bool is_export, std::int32_t format)
{
    // Must precede the keyword lookup: these formats have no keyword and would otherwise get the
    // bare "_export" or "_import". Format 4 passes this test and becomes "xml_export" or
    // "xml_import".
    if (format == merge_format_status || format == merge_format_template ||
        format == merge_format_location)
        return utf8("status");
    ZubDescStr key = fnGetExportFormatKeyword(format);
    key += utf8(is_export ? "_export" : "_import");
    return key;
}

void fnDeclareExportOptionsClasses(ZPConfig& configuration)
{
    // The first column must match what `fnGetExportOptionsKey` builds, the second the class names
    // registered with wxWidgets. The keys "xml_import" and "html_import" have no row, so no class
    // is declared for them here.
    static const char* const classes[][2] = {
        {"status", "ZPVindleDocumentStatusExportOptions"},
        {"unixpatch_export", "ZPVindleDocumentUnixPatchExportOptions"},
        {"unixpatch_import", "ZPVindleDocumentUnixPatchImportOptions"},
        {"html_export", "ZPVindleDocumentHtmlExportOptions"},
        {"xml_export", "ZPVindleDocumentXmlExportOptions"},
    };
    for (const auto& entry : classes)
        if (const wxClassInfo* info = wxClassInfo::FindClass(entry[1]))
            configuration.set_member_class(utf8(entry[0]), info);
}

ZubError ZPVindleDocumentExportOptions::find_or_create_options(
    const ZPConfig& configuration, bool is_export, std::int32_t format,
    ZubSmartPtr<ZPVindleDocumentExportOptions>& out, bool create)
{
    // Emptied first so that a failed lookup does not leave the caller holding options from an
    // earlier call.
    out.empty();
    ZPConfig::ObjectPtr member =
        configuration.get_member(fnGetExportOptionsKey(is_export, format), create);
    // The cast gives null both for a missing member and for one of an unrelated class, so the two
    // cases end in the same error.
    if (auto* options = dynamic_cast<ZPVindleDocumentExportOptions*>(member.pointer()))
    {
        // `out` takes its own reference, which keeps the object alive after the local `member` is
        // released.
        out = options;
        return ZubError();
    }
    // The text speaks of `create` being off, but the same error is returned with it on when no
    // suitable member comes back.
    return ZubError(1091, "!create in ZPVindleDocumentExportOptions::find_or_create_options");
}

// The status and template save options and their save dialog.
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

// Lets a comparison be saved as a status or template file by settling one output location and the
// format that goes with it. ensure_location decides the format and returns at once when a usable
// URL is already set, otherwise it hands over to show_options_box. The dialog step asks for a path
// through the hooks, turns it into a URL, reads the format from its extension, and writes
// `location` last. get_target_descriptions then gives that stored location to the export, so it
// needs one of the two to have succeeded first, or a location set from a script or by assignment.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentStatusExportOptions, ZPVindleDocumentExportOptions);

namespace
{
// The text after the last "." of the URL's path; empty without a dot.
wxString extension_of(const ZPUrlPtr& url)
{
    // `url` is dereferenced unchecked, so callers test it for null first. The search runs from the
    // end over the whole path: "/a/b.crvt" gives "crvt", while "/v1.2/out" gives "2/out", which
    // matches neither known extension.
    const wxString path = url->get_path().to_wx();
    const int dot = path.Find('.', true);
    return dot == wxNOT_FOUND ? wxString() : path.Mid(std::size_t(dot) + 1);
}
} // namespace

ZPVindleDocumentStatusExportOptions::SHooks& ZPVindleDocumentStatusExportOptions::hooks()
{
    // One instance for the process, built with empty members on the first call; whatever is
    // assigned to it stays in force for later dialogs.
    static SHooks installed;
    return installed;
}

ZPVindleDocumentStatusExportOptions::ZPVindleDocumentStatusExportOptions()
{
    m_handles_export = true;
}

ZPVindleDocumentStatusExportOptions::ZPVindleDocumentStatusExportOptions(
    const ZPVindleDocumentStatusExportOptions& other)
    : ZPVindleDocumentExportOptions(other), location(other.location)
{
}

IZPConfigurationObject& ZPVindleDocumentStatusExportOptions::operator=(
    const IZPConfigurationObject& object)
{
    // The class check comes before any member is written, so a refused object leaves this one
    // unchanged.
    const auto& other = of_class<ZPVindleDocumentStatusExportOptions>(object);
    if (&other != this)
    {
        tree_subset_scope = other.tree_subset_scope;
        location = other.location;
    }
    return *this;
}

ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>
ZPVindleDocumentStatusExportOptions::clone() const
{
    return ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>(
        new ZPVindleDocumentStatusExportOptions(*this));
}

ZubError ZPVindleDocumentStatusExportOptions::ensure_location(bool is_export,
                                                              std::int32_t interaction,
                                                              std::int32_t format, void*, void*,
                                                              ZPVDDocument* document,
                                                              wxWindow* parent,
                                                              std::int32_t& out_format)
{
    const ZPUrlPtr& url = location->url;
    // For format 7 just "crvt" is tested: a stored "x.txt" counts as status here without an error,
    // whereas the dialog refuses the same name with 1091.
    std::int32_t effective = format;
    if (interaction == 2 && unique_format != merge_format_none)
        effective = unique_format;
    else if (format == merge_format_location)
        effective = url && extension_of(url) == wxT("crvt") ? merge_format_template
                                                            : merge_format_status;
    if (url && interaction != 1)
    {
        out_format = effective;
        return ZubError();
    }
    // The dialog receives the caller's `format` rather than `effective`, so that a 7 still offers
    // both kinds of file; the chosen extension then sets `out_format`.
    if (interaction != 0)
        return show_options_box(is_export, format, document, parent, out_format);
    return ZubError(1007, zub_translate("output locations not well specified"));
}

ZubError ZPVindleDocumentStatusExportOptions::show_options_box(bool, std::int32_t format,
                                                               ZPVDDocument*, wxWindow* parent,
                                                               std::int32_t& out_format)
{
    const wxString status_filter = zub_translate("Merge Status Files (*.crvs)|*.crvs").to_wx();
    const wxString template_filter =
        zub_translate("Merge Template Files (*.crvt)|*.crvt").to_wx();
    wxString title, extension, filter;
    // The format shapes just the title, default extension and filter. It does not bind the result:
    // asked for status, a user who types "a.crvt" still gets the template format.
    switch (format)
    {
    case merge_format_status:
        title = zub_translate("Save comparison status...").to_wx();
        extension = wxT("crvs");
        filter = status_filter;
        break;
    case merge_format_template:
        title = zub_translate("Save comparison template...").to_wx();
        extension = wxT("crvt");
        filter = template_filter;
        break;
    case merge_format_location:
        title = zub_translate("Save comparison...").to_wx();
        extension = wxT("crvt");
        // Filters are pairs of description and pattern divided by "|", so joining the two with
        // another "|" offers both kinds in one dialog.
        filter = status_filter + wxT("|") + template_filter;
        break;
    default:
        break;
    }
    // `initial` reaches the `choose_file` hook alone; the desktop hook has no parameter for it.
    const ZPUrlPtr initial = format == merge_format_location ? ZPUrlPtr() : location->url;
    const SHooks& installed = hooks();
    // The options' own hook wins over the desktop one. With neither installed the path stays empty
    // and is handled like a cancel.
    const wxString chosen =
        installed.choose_file
            ? installed.choose_file(title, extension, filter, initial, parent)
        : ZPVDDocument::desktop_hooks().choose_save_file
            ? ZPVDDocument::desktop_hooks().choose_save_file(title, extension, filter, parent)
            : wxString();
    if (chosen.empty())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    ZPUrlPtr url;
    // A ZubError thrown while the URL is made becomes the return value, so a malformed path is
    // reported the same way as the other failures here.
    try
    {
        url = IZPDCFileSystemPlugin::make_url(ZubDescStr(chosen));
    }
    catch (const ZubError& error)
    {
        return error;
    }
    if (!url)
        return ZubError(1023, "in ZPVindleDocumentStatusExportOptions::show_options_box");
    // The chosen name decides the kind, as typed.
    const wxString chosen_extension = extension_of(url);
    if (chosen_extension == wxT("crvs"))
        out_format = merge_format_status;
    else if (chosen_extension == wxT("crvt"))
        out_format = merge_format_template;
    else
        return ZubError(1091, zub_translate("output format not supported"));

    // An installed hook decides alone: if it returns null, the application's list is not tried.
    // Without a list the entry is skipped and the save still succeeds.
    ZPUrlMru* recent = nullptr;
    if (installed.recent_comparisons)
        recent = installed.recent_comparisons();
    else if (ZPVindleApp* app = ZPVindleApp::get())
        if (ZPClientConfiguration* config = app->get_config(0))
            recent = &config->crv_mru;
    if (recent)
    {
        SNQUrlMruEntry entry;
        entry.url = url;
        entry.date = ZubDate::now();
        recent->add(entry);
    }
    // Written after the last point of failure, so a cancel or a refused name keeps the previous
    // location.
    location->url = url;
    location->output = true;
    return ZubError();
}

ZubError ZPVindleDocumentStatusExportOptions::get_target_descriptions(
    bool is_export, std::int32_t, CZUBList<STargetDescription>& list) const
{
    if (!is_export || !location->url)
    {
        ZubError::clear_thread_description();
        return ZubError(1007);
    }
    list.AddTail(STargetDescription(*location, -1));
    return ZubError();
}

bool ZPVindleDocumentStatusExportOptions::handles_format(bool is_export, std::int32_t format) const
{
    // The same three formats are listed in get_status_formats; a new one has to be added in both
    // places.
    return is_export && (format == merge_format_status || format == merge_format_template ||
                         format == merge_format_location);
}

bool ZPVindleDocumentStatusExportOptions::is_equal(
    const ZPVindleDocumentExportOptions& object) const
{
    // An object of another class compares as unequal instead of throwing as the assignment does.
    // `tree_subset_scope` plays no part in the result.
    const auto* other = dynamic_cast<const ZPVindleDocumentStatusExportOptions*>(&object);
    return other && location->equals(*other->location);
}

ZubError ZPVindleDocumentStatusExportOptions::set_embed_file_reports(bool)
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void ZPVindleDocumentStatusExportOptions::get_status_formats(CZUBList<std::int32_t>& formats) const
{
    formats.Empty();
    for (const std::int32_t format : {merge_format_status, merge_format_template,
                                      merge_format_location})
        formats.AddTail(format);
}

// ---- Script members ---------------------------------------------------------------------------

namespace
{
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;

const SNativeMemberDesc status_members[] = {
    {zub_static_str("location"),
     ZubInterpreter::native_offset(&ZPVindleDocumentStatusExportOptions::location),
     &ZPConfigurationScript::native_type_configuration_object, true, true},
};
// Setter and getter are borrowed from the general configuration object; just the member table is
// specific to this class.
const SNativeTypeDesc status_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    status_members,
    std::uint32_t(std::size(status_members)),
    false};
// Registers the description under the class name during static initialisation. It must stay below
// `status_description`, which has to be initialised before it is handed over.
const ZubInterpreter::SNativeTypeRegistration
    status_registration("ZPVindleDocumentStatusExportOptions", status_description);
} // namespace

const SNativeTypeDesc* ZPVindleDocumentStatusExportOptions::get_native_type_description() const
{
    return &status_description;
}

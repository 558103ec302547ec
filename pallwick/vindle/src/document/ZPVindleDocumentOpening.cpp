// Opening a comparison: default options of a new comparison, the loader of saved comparisons
// and the choice of the document that performs an import or export.
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

using ZPXmlItem::utf8;

namespace
{
ZubError not_recognized()
{
    return ZubError(1090, zub_translate("The document was not recognized"));
}

ZubError invalid_class(const ZubDescStr& class_name)
{
    return ZubError(1090, zub_translate("unknown or invalid document type: $0"), class_name);
}

// The comparison document of the class named in the file, or none (nothing constructed) when
// the class is unknown or is not a comparison document.
ZubSmartPtr<ZPVindleDocument> create_document(const ZubDescStr& class_name)
{
    // Works on a copy because the conversion changes the string in place, while the caller still
    // needs the original name for its error message.
    ZubDescStr name = class_name;
    if (name.convert_to_system(true) >= 1000)
        return ZubSmartPtr<ZPVindleDocument>();
    const wxClassInfo* info = wxClassInfo::FindClass(name.to_wx());
    // A class that lives in a program module exists once its type has loaded it.
    if (!info)
    {
        // Asks each handled type whose document class has this name to prepare it, then looks the
        // class up again. The loop ends at the first hit; a type that fails to prepare is passed
        // over and the next one is tried.
        const ZPVindleDocumentType::HandledTypes& types = ZPVindleDocumentType::get_handled_document_types();
        for (auto it = types.Begin(); it != types.End() && !info; ++it)
            if ((*it)->get_document_class_name() == name.to_wx() &&
                !(*it)->prepare_document_class().is_failure())
                info = wxClassInfo::FindClass(name.to_wx());
        // A failed preparation may leave its error text on the thread; it is cleared so that it
        // does not attach itself to a later, unrelated error.
        ZubError::clear_thread_description();
    }
    // The name comes from the file, so it could match a wxWidgets class of quite another kind.
    // IsKindOf makes the static_cast below valid, and IsDynamic ensures that CreateObject has a
    // constructor to call.
    if (!info || !info->IsDynamic() || !info->IsKindOf(CLASSINFO(ZPVindleDocument)))
        return ZubSmartPtr<ZPVindleDocument>();
    return ZubSmartPtr<ZPVindleDocument>(static_cast<ZPVindleDocument*>(info->CreateObject()));
}

// The loading steps after the frame checks (the element itself is the parent).
int load_from_root(ZPVindleDocument& document, std::int32_t format, XmlSerializer& serializer,
                   XmlSerializer::Element root, ZPVindleApp* application,
                   const SMergeDocumentActivity& activity, NQUserInterface* ui)
{
    SZPVindleDocumentCreation record;
    // The proxy points at the caches of the record, so reading the start options fills both the
    // source descriptions and the cached information of each role in one pass. The record must
    // therefore be complete before load_from_xml_inner receives it.
    SSourcesCachePointersProxy caches(&record.caches);
    int code = record.options.load_from_xml(serializer, utf8("start-options"), root, &caches);
    if (code >= 1000)
        return code;
    record.activity = activity;
    record.loaded_from_saved_comparison = true;
    code = document.load_from_xml_inner(application, format, serializer, root, record, ui);
    if (code >= 1000)
        return code;
    // Runs after the kind has loaded itself, since the options set exists only from then on. A set
    // still carrying a default-constructed id takes over the id of the application's default set
    // 0; any other id is kept. Without an application nothing changes.
    const auto& full = document.get_full_document_options();
    if (full && full->alldocs_options && full->alldocs_options->unique_id == ZubGuid() &&
        application)
        if (const SZPVindleAllDocumentsOptions* fallback = application->get_default_options_set(0))
            full->alldocs_options->unique_id = fallback->unique_id;
    return code;
}

// The status location of a document loaded from a status file: the export options of its
// format with the URL as an output location.
void remember_status_location(ZPVindleDocument& document, std::int32_t format, const ZPUrlPtr& url)
{
    ZubSmartPtr<ZPVindleDocumentExportOptions> options;
    ZubError code = document.find_or_create_inout_options(true, format, options, true);
    // 1091: this build has no status options class; the document opens without a location.
    if (code.code() == 1091)
        return;
    if (code.is_failure())
        throw code;
    if (!options)
        return;
    // The options may have been created for a group of formats; this records which one the file
    // really had, for example 2 for a template root.
    options->unique_format = format;
    // Status options hold their location directly and are filled in place. Any other options class
    // gets the same URL and output flag through set_location_information, whose failure is thrown.
    if (auto* status = dynamic_cast<ZPVindleDocumentStatusExportOptions*>(options.pointer()))
    {
        status->location->url = url;
        status->location->output = true;
        return;
    }
    SSourceDescription location;
    location.url = url;
    location.output = true;
    code = options->set_location_information(access_mode_file, location);
    if (code.is_failure())
        throw code;
}
} // namespace

SZPVindleDocumentCreation::SZPVindleDocumentCreation()
{
    // The four cache elements must exist before they can be attached. Index i of the pointer array
    // belongs to role i, and the pointers lead into this record's own options, which is why the
    // record must stay where it is and cannot be copied.
    caches.allocate(kRoleCount);
    SSourceDescription* descriptions[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        descriptions[role] = &options.get_source_w(role);
    fnAttachSourceDescriptions(caches, descriptions, kRoleCount);
}

int fnReadSavedComparisonFrame(XmlSerializer& serializer, std::int32_t& format,
                               XmlSerializer::Element& root, ZubDescStr& class_name)
{
    // Clears the outputs first, so that a failed read leaves no root or class name from an earlier
    // call. The format is written only once a root has been found.
    root = nullptr;
    class_name = ZubDescStr();
    // Both a good code and a non-null element are required; otherwise the template root is tried.
    // A file holding both roots counts as a status file.
    if (serializer.FindElement(nullptr, utf8("comparison-status"), root) < 1000 && root)
        format = merge_format_status;
    else if (serializer.FindElement(nullptr, utf8("comparison-template"), root) < 1000 && root)
        format = merge_format_template;
    else
        return not_recognized();
    // No class name could be read, so the message is built with an empty one; a missing version
    // below can already name the class.
    if (serializer.ReadString(root, utf8("class"), class_name) >= 1000)
        return invalid_class(ZubDescStr());
    ZubDescStr version;
    // The version only has to be present: its text is read into a local and not compared with
    // anything.
    if (serializer.ReadString(root, utf8("version"), version) >= 1000)
        return invalid_class(class_name);
    return 0;
}

ZPVindleDocument::SOptions ZPVindleDocument::SOptions::make_default(
    SZPVindleConfig& config, const ZPVindleDocumentType* type, bool as_diff, bool as_merge)
{
    SOptions options(gui_type_edit);
    options.document_type = type;
    if (as_diff)
    {
        if (type)
            (void)config.get_mru(type->get_name());
        // Zero stands for no remembered number and becomes three sides. With as_merge set, the GUI
        // type is then chosen for a three-sided merge, otherwise for a three-sided comparison.
        std::int32_t sides = config.open_merge_dlg_lu.last_nb_of_sources;
        if (sides == 0)
            sides = 3;
        options.gui_type = fnGuiTypeFor(sides, !as_merge);
    }
    else
        options.gui_type =
            type && type->get_name() == utf8("texts") ? gui_type_edit : gui_type_show;
    return options;
}

int ZPVindleDocument::load_from_xml_inner(ZPVindleApp*, std::int32_t, XmlSerializer&,
                                          XmlSerializer::Element, SZPVindleDocumentCreation&,
                                          NQUserInterface*)
{
    // This is the base answer for a document kind that does not load itself from XML. Old error
    // text is cleared so that 1091 is reported without a foreign description.
    ZubError::clear_thread_description();
    return ZubError(1091);
}

// Opens a saved comparison in fixed stages: check the file, read and parse its text, check the
// frame, construct the document by class name, let it load itself, then attach the status
// location. Failures leave as a thrown ZubError, so a returned document has passed every stage up
// to its own loading.
ZubSmartPtr<ZPVindleDocument> ZPVindleDocument::load_new_document(
    const ZPUrlPtr& url, ZPVindleApp* application, std::int32_t format,
    const SMergeDocumentActivity& activity, bool from_template)
{
    NQUserInterface* ui = application ? application->get_user_interface() : nullptr;
    NQProgressZoneScope zone(ui);
    const ZubSmartPtr<IZPDCFileSystemItem> item = url ? IZPDCVFSUrl::bind(*url) : nullptr;
    const ZubDescStr path = url ? url->get_editable_path() : ZubDescStr();
    // A null URL leaves the item null and ends here with an empty path in the message. The later
    // uses of url rely on this check coming first.
    if (!item || item->get_metadata(IZPDCFileSystemItem::SFileMetaData::present_deleted, false,
                                    ui)
                     .is_deleted())
        throw ZubError(1064, zub_translate("Item $0 missing"), path);
    bool folder = false;
    // A failing folder query is treated like a folder, as is an item that offers no file
    // interface.
    if (url->is_folder_safe(folder, ui, false) >= 1000 || folder || !item->get_file_interface())
        throw ZubError(1040, zub_translate("a file was expected"));
    // The requested format is only checked here. What the document is loaded as comes from the
    // root element found in the file, so a request for 1 on a file with a template root loads
    // format 2.
    if (format != merge_format_status && format != merge_format_template &&
        format != merge_format_location && format != merge_format_none)
        throw ZubError(1091, zub_translate("format not supported for load_new_document"));

    // Without a signature the text is UTF-8, XML's default (files written without a prologue
    // carry neither signature nor declaration).
    ZubDescStr text;
    bool signature = false;
    const int read = IZPDCFileSystem::load_text(url.pointer(), ui, text, ZubEnc::utf8, true,
                                                signature, ~std::uint64_t(0));
    if (read >= 1000)
        throw ZubError(ZubDescriptiveError(ZubError(read)));
    XmlSerializer serializer;
    (void)serializer.Parse(text);
    ZubError::clear_thread_description();

    std::int32_t file_format = merge_format_status;
    XmlSerializer::Element root = nullptr;
    ZubDescStr class_name;
    const int frame = fnReadSavedComparisonFrame(serializer, file_format, root, class_name);
    if (frame >= 1000)
        throw ZubError(ZubDescriptiveError(ZubError(frame)));
    ZubSmartPtr<ZPVindleDocument> document = create_document(class_name);
    if (!document)
        throw invalid_class(class_name);

    int code = load_from_root(*document, file_format, serializer, root, application, activity, ui);
    // These two codes are turned into 1090, with the original error kept as text inside the
    // message. Other failures keep their own code. The cause is captured before the new error is
    // built.
    if (code == 1116 || code == 1117)
    {
        const ZubDescriptiveError cause{ZubError(code)};
        throw ZubError(1090, zub_translate("Document not recognized because of the following error: $0"),
                       cause.get_full_text());
    }
    if (code >= 1000)
        throw ZubError(ZubDescriptiveError(ZubError(code)));
    // A template is a starting point, so its URL is not recorded as the status location of the new
    // document, and the user's current settings are not applied over it either.
    if (from_template)
        return document;
    remember_status_location(*document, file_format, url);
    ZPClientConfiguration* config = application ? application->get_config(0) : nullptr;
    if (!config || !config->options_handling.crv_reload_accepts_changes)
        return document;
    // Replaces the saved comparison settings by those of the user's options set with the same id.
    // The step is optional: an unknown id or a failed transfer still returns the loaded document.
    if (const SZPVindleAllDocumentsOptions* set =
            config->find_options_set(document->get_optionsset_id()))
        (void)document->set_diff_options_from_application(set, true, true, ui);
    return document;
}

ZubError ZPVindleDocument::prepare_import_export_document(bool saving, std::int32_t format,
                                                          SNQUserSettings* settings,
                                                          NQUserInterface* ui,
                                                          ZPVindleDocumentExportOptions* options,
                                                          ZubSmartPtr<ZPVDDocument>& target)
{
    // An empty target together with a success code means that this document does the import or
    // export itself. Callers must test the returned error before the target, because a failed load
    // at the end returns with the target already set.
    target.empty();
    if (format == merge_format_result)
        return ZubError();
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    if (!options)
    {
        const ZubError code = find_or_create_inout_options(saving, format, found, true);
        if (code.is_failure())
            return code;
        // The raw pointer is used down to the end of the method; found stays in scope that long
        // and keeps the options alive.
        options = found.pointer();
    }
    if (options)
    {
        // The export options are asked first. If they supply a document, the search by type below
        // is skipped.
        const ZubError code = options->create_import_document(saving, format, *this, settings, ui, target);
        if (code.is_failure())
            return code;
    }
    if (target)
        return ZubError();
    // Collections, and formats other than patch, XML, HTML and user choice, are handled by this
    // document without looking for another type.
    if (is_collection() || (format != merge_format_unixpatch && format != merge_format_xml &&
                            format != merge_format_html && format != merge_format_user_choice))
        return ZubError();
    if (!saving)
    {
        const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_import, format, false);
        bool refused = false;
        const ZPVindleDocumentType* type = get_document_type();
        if (type && type->accepts_activity(false, activity, get_document_alldocs_options_ro(),
                                           refused))
            return ZubError();
        return ZubError(1007, zub_translate("cannot import these type of data from here"));
    }
    // Export: the type able to export from copies of this document's caches; another type
    // than this document's gets a secondary document over those copies.
    const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_export, format, false);
    // The calls below may throw, while this method reports through its return value; a ZubError is
    // caught and returned as an ordinary code.
    try
    {
        ZPSourcesCache caches;
        const ZPVindleDocumentType* type = find_document_type_for_usage(activity, ui, caches);
        if (!type)
            return ZubError(1007, zub_translate("Cannot export in given format based on current source files"));
        // The type found is the one this document already has, so no second document is needed and
        // the target stays empty.
        if (type == get_document_type())
            return ZubError();
        ZPVindleApp* app = get_application();
        if (!app)
            return ZubError(1007, zub_translate("Cannot export in given format based on current source files"));
        SOptions copy = get_document_options();
        // Only the type is exchanged: sources and GUI type stay those of this document, so the
        // secondary document compares the same items.
        copy.document_type = type;
        const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
        const ZubSmartPtr<SZPVindleAllDocumentsOptions> set =
            full ? full->alldocs_options : ZubSmartPtr<SZPVindleAllDocumentsOptions>();
        SSourcesCachePointersProxy proxy(&caches);
        ZubSmartPtr<ZPVindleDocument> created =
            app->create_document(copy, activity, ui, false, set, &proxy);
        if (!created)
            return ZubError(1007, zub_translate("Cannot export in given format based on current source files"));
        (void)created->set_diff_options_from_application(set.pointer(), true, false, ui);
        ZubSmartPtr<ZPVindleDocumentExportOptions> created_options;
        // The new document has its own options object for the format. It receives the settings the
        // caller chose, unless both pointers already name the same object.
        ZubError code = created->find_or_create_inout_options(true, format, created_options, true);
        if (code.is_failure())
            return code;
        if (created_options && options && created_options.pointer() != options)
            static_cast<IZPConfigurationObject&>(*created_options) = *options;
        target = ZubSmartPtr<ZPVDDocument>(created.pointer());
        return created->load(ui);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

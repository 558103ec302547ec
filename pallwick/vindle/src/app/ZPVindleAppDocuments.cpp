// Opening comparison documents (open, create, load, sessions, workspaces), the reporting
// form the windows use, and the open-document registry as the application offers it.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"
#include "pallwick/vindle/src/document/SCachedSourcesForDetection.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

namespace
{
// The platform's single-byte encoding, the default when the text file type names none.
constexpr EEncoding system_single_byte_encoding = 1252;

// The session, workspace and reporting paths below all pass this value, so what they open is
// opened for viewing, with no merge format.
const SMergeDocumentActivity default_usage(SMergeDocumentActivity::kind_view, merge_format_none,
                                           false);

// Counts the source roles that have a URL, from 0 to 3. create_document uses the result twice: 0
// marks a document with no stored source, and after a failed type detection it separates one
// source from two or more.
int count_urls(const ZPVindleDocument::SOptions& options)
{
    int count = 0;
    for (std::int32_t role = 0; role < 3; ++role)
        if (options.get_source(role).url)
            ++count;
    return count;
}

// The text file type's edition settings in `set`; null when the "texts" type is not there.
const SZPVindleEditionOptions* text_edition(SZPVindleAllDocumentsOptions& set)
{
    // A lookup that throws ZubError ends the same way as one that returns null, so create_document
    // has just one case to test before it falls back to built-in encodings.
    try
    {
        if (const ZPVDTextFileTypeOptions* text = fnGetTextFileTypeOptions(set))
            return &text->edition;
    }
    catch (const ZubError&)
    {
    }
    return nullptr;
}

// initialize_document of the kinds the application knows.
ZubError initialize(ZPVindleDocument& document, ZPVindleApp* app,
                    const ZPVindleDocument::SOptions& options, ZPSourcesCache& caches,
                    const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set,
                    const SMergeDocumentActivity& usage, NQUserInterface* ui)
{
    // These classes take different parameter lists for their initialisation, so the call is chosen
    // by the object's real class. The folders call has no extra flag before `ui`, and the dynamic
    // document receives the smart pointer to the options set where the others receive a raw one.
    if (auto* text = dynamic_cast<ZPVindleTextDocument*>(&document))
        return text->initialize_document(app, options, &caches, set.pointer(), usage,
                                         usage.as_sub_doc, true, ui);
    if (auto* folders = dynamic_cast<ZPVindleFoldersDocument*>(&document))
        return folders->setup_document(app, options, &caches, set.pointer(), usage,
                                       usage.as_sub_doc, ui);
    if (auto* dynamic = dynamic_cast<ZPVindleDynamicFileBasedDocument*>(&document))
        return dynamic->initialize_document(app, options, &caches, set, usage, usage.as_sub_doc,
                                            true, ui);
    // A document of none of the three classes above gets the base initialisation, which receives
    // the sub-document flag only inside `usage`.
    return document.initialize_new_document(app, options, &caches, set.pointer(), usage, ui);
}
} // namespace

ZPVindleApp::SDocumentHooks& ZPVindleApp::document_hooks()
{
    // Built on the first call and shared by the whole process. The reference lets a caller install
    // hooks, and load_document refuses to work until load_new_document has been set here.
    static SDocumentHooks hooks;
    return hooks;
}

void ZPVindleApp::make_document_registry()
{
    // Has to run before the registry methods below, because they use m_registry without a null
    // test. A second call would destroy the earlier registry together with its records.
    m_registry = std::make_unique<ZPVindleDocumentRegistry>(m_documents_lock, *this);
}

// ---- Registry ------------------------------------------------------------------------------

void ZPVindleApp::register_document(ZPVindleDocument& document)
{
    m_registry->register_document(document);
}

void ZPVindleApp::unregister_document(const DocumentOptions& options,
                                      const ZPVindleDocument* document)
{
    m_registry->unregister_document(options, document);
}

ZPVindleApp::DocumentPtr ZPVindleApp::find_open_document(const DocumentOptions& options)
{
    return m_registry->find_open_document(options);
}

void ZPVindleApp::get_documents(CZUBList<DocumentPtr>& list)
{
    m_registry->get_documents(list);
}

void ZPVindleApp::get_documents_using_options_set(const ZubGuid& guid, CZUBList<DocumentPtr>& list)
{
    m_registry->get_documents_using_options_set(guid, list);
}

bool ZPVindleApp::is_options_set_used(const ZubDescStr& key)
{
    // An absent key is not in use (rather than a null set dereferenced).
    const SZPVindleAllDocumentsOptions* set = get_config(0)->get_options_set(key, false);
    if (!set)
        return false;
    CZUBList<DocumentPtr> users;
    // The key only locates the set. Whether it is in use is decided by its unique_id, which is
    // what the registry is searched by.
    get_documents_using_options_set(set->unique_id, users);
    return !users.is_empty();
}

// ---- Opening -------------------------------------------------------------------------------

ZPVindleApp::DocumentPtr
ZPVindleApp::open_document(const DocumentOptions& options, const SMergeDocumentActivity& usage,
                           bool reuse, bool& found, NQUserInterface* ui, bool register_it,
                           const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set,
                           const SSourcesCachePointersProxyConst* caches)
{
    // `found` is written only when `reuse` is true, so the caller sets it beforehand. It says that
    // a matching document was open, not that it was returned: it stays true when the user declines
    // and a new document is created.
    if (reuse)
    {
        DocumentPtr open = find_open_document(options);
        found = bool(open);
        if (open)
        {
            SNQUserSettings settings(SNQUserSettingsPromptRegistration::global_list());
            ::ZubTriState answer = 2;
            // Only a return code of 0 together with answer 1 hands back the open document. A
            // prompt that fails, or gives another answer, falls through to creating a further
            // document.
            if (settings.validate_yesno_question(ui, 1, answer, nullptr, 0, 2) == 0 && answer == 1)
                return open;
        }
    }
    return create_document(options, usage, ui, register_it, options_set, caches);
}

ZPVindleApp::DocumentPtr
ZPVindleApp::create_document(const DocumentOptions& options, const SMergeDocumentActivity& usage,
                             NQUserInterface* ui, bool register_it,
                             const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set,
                             const SSourcesCachePointersProxyConst* caches)
{
    // Source 0 names a saved comparison here, so it is loaded instead of being built from sources.
    // `register_it`, `options_set` and `caches` play no part on this path, since load_document
    // registers what it loads by itself.
    if (options.gui_type == gui_type_open)
        return load_document(options.get_source(0).url, usage, 9, ui, false);

    // The default encodings and the detected document type are written into this copy, because the
    // caller's options are const.
    DocumentOptions copy(options);
    NQProgressZoneScope zone(ui);

    // A null set from the caller means the default set 0. From here on `set` is the one used for
    // encodings, filters, detection and initialisation alike.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set = options_set;
    if (!set)
        set = ZubSmartPtr<SZPVindleAllDocumentsOptions>(get_default_options_set(0));

    // Default encodings from the text file type.
    const SZPVindleEditionOptions* edition = text_edition(*set);
    // The fallback has two steps. With no text type, or with one left on automatic, the result is
    // 1252; a text type that names another encoding keeps its own.
    EEncoding encoding = edition ? edition->default_encoding : SEncodingProperties::automatic_encoding;
    if (encoding == SEncodingProperties::automatic_encoding)
        encoding = system_single_byte_encoding;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        SEncodingProperties& loading = *copy.get_source_w(role).loading_encoding;
        // Only roles still on automatic are changed, so an encoding chosen explicitly for one side
        // survives while the other sides take the default.
        if (loading.encoding == SEncodingProperties::automatic_encoding)
            loading.encoding = encoding;
    }
    // With no URL in any role there is no file to take an encoding from, so source 0 gets the text
    // type's default for saving. One URL in any role is enough to skip this.
    if (count_urls(copy) == 0 && edition)
        *copy.get_source_w(0).saving_encoding = *edition->default_saving_encoding;

    // One cache per role, copied from the provider's when it has sources.
    ZPSourcesCache cache_array(kRoleCount);
    // These pointers lead into `copy`, so `copy` must stay in place while the caches use the
    // descriptions. They are attached before the filters and the detection work on the caches.
    SSourceDescription* descriptions[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        descriptions[role] = &copy.get_source_w(role);
    fnAttachSourceDescriptions(cache_array, descriptions, kRoleCount);
    // A null or empty provider leaves the caches with just their attached descriptions.
    if (caches && caches->get_sources_count() > 0)
        fnAllocateSourcesCache(cache_array, *caches, false);
    SSourcesCachePointersProxy proxy(&cache_array);

    // Converters, then the document type.
    const ZPVindleFilterOptions::SApplicationCtxt context{copy.document_type, usage.as_sub_doc};
    // Filters run before the detection, which is built on the same proxy, so the type is chosen
    // after conversion. Codes below 1000 let the opening go on; from 1000 up the code is thrown.
    const int converted = fnApplySourceFilters(this, set->shared_options_cache, proxy, ui, context);
    if (converted >= 1000)
        throw ZubError(converted);
    SCachedSourcesForDetection detection(proxy, this, ui);
    const ZPVindleDocumentType* type = copy.find_document_type(detection, set.pointer(), usage);
    if (!type)
    {
        // Three outcomes when no type fits: two or three URLs throw 1040, a single one throws
        // 1023, and none returns a null pointer without an error. Callers therefore have to test
        // the result even when nothing was thrown.
        const int urls = count_urls(copy);
        if (urls >= 2)
            throw ZubError(1040, zub_translate("mixed objects types (folders and files) or no "
                                               "document type can handle these sources"));
        if (urls == 1)
            throw ZubError(1023, zub_translate("object type could not be determined from single "
                                               "source"));
        return {};
    }
    copy.document_type = type;

    // The type prepares its class before the object is created by class name below, and a failure
    // here ends the opening before anything is allocated.
    if (const ZubError prepared = type->prepare_document_class(); prepared.is_failure())
        throw prepared;
    wxObject* made = wxCreateDynamicObject(type->get_document_class_name());
    auto* document = dynamic_cast<ZPVindleDocument*>(made);
    // This covers two cases: wxCreateDynamicObject gives null for a class name it does not know,
    // and the cast gives null for an object of another class. Deleting `made` is right for both,
    // as deleting null does nothing.
    if (!document)
    {
        delete made;
        throw ZubError(1003, "the document type's class is not a comparison document");
    }
    // The smart pointer takes the document before initialisation, so the throw below releases it
    // instead of leaking it.
    DocumentPtr held(document);
    if (const ZubError code = initialize(*document, this, copy, cache_array, set, usage, ui);
        code.code() >= 1000)
        throw code;
    // Registration comes last, so a document whose initialisation failed never enters the registry
    // from here.
    if (register_it)
        register_document(*document);
    return held;
}

ZPVindleApp::DocumentPtr ZPVindleApp::load_document(const ZPUrlPtr& url,
                                                    const SMergeDocumentActivity& usage,
                                                    std::int32_t load_kind, NQUserInterface* ui,
                                                    bool session)
{
    NQProgressZoneScope zone(ui);
    // Without an installed hook there is no loader to call, and the request fails with 1091 rather
    // than calling an empty hook.
    if (!document_hooks().load_new_document)
        throw ZubError(1091, "saved comparisons cannot be loaded yet");
    DocumentPtr document = document_hooks().load_new_document(url, *this, load_kind, usage, session);
    // A loader may return null without throwing; that null is passed on unregistered. A loaded
    // document is registered whatever the caller asked for, unlike in create_document.
    if (document)
        register_document(*document);
    return document;
}

ZPVindleApp::DocumentPtr ZPVindleApp::open_session(const ZubGuid& key)
{
    ZPVindleWorkspacesSessions& store = get_workspaces_sessions();
    auto session = store.find_session(key, ZubDate());
    // An unknown key is logged and gives null instead of throwing, so open_workspace just adds
    // nothing for that entry.
    if (session == store.sessions.End())
    {
        // The array has one element more than the digits and starts zeroed, which leaves a
        // terminator after the key's text.
        char digits[ZubGuid::digit_count + 1] = {};
        key.to_hex(digits);
        wxString text = zub_translate("Session with key '$0' was already recycled").to_wx();
        text.Replace("$0", digits);
        get_user_interface()->log_with_date(2, text, wxString(), wxDateTime::Now());
        return {};
    }
    const ZubDescStr path = store.get_session_file_path(session->file_key);
    const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(path);
    return load_document(url, default_usage, 2, get_user_interface(), true);
}

void ZPVindleApp::open_workspace(const ZubDescStr& name, CZUBList<DocumentPtr>& list)
{
    ZPVindleWorkspacesSessions& store = get_workspaces_sessions();
    auto workspace = store.find_workspace(name);
    // An unknown name leaves both the list and the store's current workspace as they were. A known
    // name becomes current before its entries open, and stays so even if all of them fail.
    if (workspace == store.workspaces.End())
        return;
    store.current_workspace = name;
    // A copy: opening may change the store.
    const CZUBList<SZPVindleWorkspaceEntry> entries = workspace->entries;
    for (auto entry = entries.Begin(); entry != entries.End(); ++entry)
    {
        try
        {
            DocumentPtr document;
            // A real session key wins over a saved comparison, and that wins over a plain source.
            // An entry with both a session key and `crv` therefore opens the session; both the
            // none and the zero key count as having no session.
            if (entry->session_key != ZubGuid(ZubGuid::ENone) &&
                entry->session_key != ZubGuid(ZubGuid::EZero))
                document = open_session(entry->session_key);
            else if (entry->crv)
                document = load_document(entry->crv, default_usage, 7, get_user_interface(), false);
            else
            {
                DocumentOptions options(gui_type_edit);
                options.document_type = ZPVindleDocumentType::find_by_name(entry->document_type_id);
                options.get_source_w(0).assign(*entry->source);
                ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
                // `set` stays null when the entry names no options set, and also when the named
                // one no longer exists. create_document then uses the default set.
                if (!entry->options_set.is_empty())
                    set = ZubSmartPtr<SZPVindleAllDocumentsOptions>(
                        get_config(0)->get_options_set(entry->options_set, false));
                document = create_document(options, default_usage, get_user_interface(), true,
                                           set, nullptr);
            }
            // Null results, such as a recycled session, are left out, so the caller's list holds
            // only real documents.
            if (document)
                list.AddTail(document);
        }
        catch (...)
        {
            // A failing entry is skipped; the others still open.
        }
    }
}

ZubError ZPVindleApp::open_document_reporting(const DocumentOptions& options, DocumentPtr& slot,
                                              bool reuse,
                                              const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set,
                                              const SSourcesCachePointersProxyConst* caches)
{
    // A slot that already holds a document counts as success and nothing is opened, so repeating
    // the call does not open a second one.
    if (slot)
        return 0;
    try
    {
        bool found = false;
        slot = open_document(options, default_usage, reuse, found, get_user_interface(), true, set,
                             caches);
        // The code 0 means that nothing was thrown, not that `slot` is filled: create_document
        // returns null for options without URLs when no type fits.
        return 0;
    }
    catch (const ZubError& error)
    {
        // Only ZubError becomes a logged message and a return code; other exceptions pass through.
        // `slot` is still empty here, because the assignment never took place.
        log_message(error, true, zub_translate("Could not open document").to_wx());
        return error.code();
    }
}

ZubDescStr ZPVindleApp::get_command_line_invocation(ZubDescStr& arguments)
{
    // The program name and its arguments come back separately: the name is the return value, and
    // whatever `arguments` held is replaced.
    arguments = ZubDescStr(wxString("--cli"));
    return ZubDescStr(wxString("corvalen"));
}

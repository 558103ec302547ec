// The comparison document base: options, roles, modified state, events, output options,
// coordinators, script objects and the defaults every document kind inherits.
#include "pallwick/vindle/src/document/ZPVindleDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleMRU.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/IZPVindleMenu.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPGuiCompositeDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonTitle.h"

// Keeps the state and the default behaviour that comparison documents have in common, on top of
// the options each kind supplies through `get_full_document_options`. A changed source goes from
// its description into output options derived per role, then into the stored options and last to
// the watchers as an event; a change that affects loading asks for a reload instead. The
// registered coordinators are borrowed: whether there are any helps decide if the document is
// loaded and if it counts as complete, and the first one gives and receives the visual state.
// Codes of 1000 or more are failures, and operations a kind does not support answer 1091.
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleDocument, ZPVDDocument);

namespace
{
// Capability bit of a URL that may be written.
constexpr std::uint32_t kWritableCapability = 1;

// A range test on the type numbers: whatever lies between diff2 and merge3 counts as a comparison,
// so the order of the constants matters here.
bool is_comparison(std::int32_t gui_type)
{
    return gui_type >= gui_type_diff2 && gui_type <= gui_type_merge3;
}

bool url_is_writable(const ZPUrlPtr& url)
{
    return url && (url->get_capabilities() & kWritableCapability) != 0;
}

// Drops the thread's error text first, so that 1091 is not reported with a description left by an
// earlier failure.
ZubError fail_unsupported()
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}
} // namespace

// ---- SOptions, SOutputOptions ---------------------------------------------------------

void ZPVindleDocument::SOptions::reset()
{
    gui_type = gui_type_none;
    document_type = nullptr;
    // Overwrites the descriptions in place instead of replacing the objects, so references
    // obtained from `get_source` stay valid.
    for (auto& source : sources)
        *source = SSourceDescription();
    container_document = nullptr;
    export_options.empty();
    export_values[0] = export_values[1] = 0;
}

ZPVindleDocument::SOptions& ZPVindleDocument::SOptions::operator=(const SOptions& other)
{
    if (this == &other)
        return *this;
    gui_type = other.gui_type;
    document_type = other.document_type;
    // Copies the descriptions themselves, not the pointers to them; otherwise changing a source in
    // one options object would change it in the other as well. `update_source_description` relies
    // on this to keep the options as they were before a change.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        *sources[role] = *other.sources[role];
    container_document = other.container_document;
    export_options = other.export_options;
    export_values[0] = other.export_values[0];
    export_values[1] = other.export_values[1];
    return *this;
}

// Both roles index the array directly, so they must lie between 0 and `kRoleCount - 1`. Equal
// roles leave everything as it was.
void ZPVindleDocument::SOptions::swap_sources(std::int32_t role_a, std::int32_t role_b)
{
    const SSourceDescription temporary(*sources[role_a]);
    *sources[role_a] = *sources[role_b];
    *sources[role_b] = temporary;
}

// True when at least one role is an output and each output role can be written. With left and
// result flagged but no writable result URL, two are flagged and one is usable, which gives false;
// with no output at all the answer is false too.
bool ZPVindleDocument::SOutputOptions::are_output_places_well_defined() const
{
    int flagged = 0;
    int usable = 0;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        if (!output[role])
            continue;
        ++flagged;
        // The result is judged by its URL here because `make_output_options` sets its `writable`
        // entry to true without looking at the URL.
        if (role == kRoleResult ? url_is_writable(result.url) : writable[role])
            ++usable;
    }
    return flagged > 0 && usable == flagged;
}

// ---- Construction ---------------------------------------------------------------------

ZPVindleDocument::ZPVindleDocument(ZPVindleApp* app) : ZPVDDocument(app) {}

ZPVindleDocument::~ZPVindleDocument()
{
    // The coordinators are not ours; only the list's nodes go.
    m_coordinators.Empty();
}

// ---- Watchers and counting --------------------------------------------------------------

void ZPVindleDocument::notify_watchers(const ZubWatcherEvent& event)
{
    m_watched.notify_watchers(event);
}

void ZPVindleDocument::notify_watchers_async(ZubRunnableHandler* handler,
                                             const ZubWatcherEvent& event)
{
    m_watched.notify_watchers_async(handler, event);
}

void ZPVindleDocument::kill_watchable()
{
    m_watched.kill_watchable();
}

void ZPVindleDocument::chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable)
{
    m_watched.chain_watcher(watcher, watchable);
}

void ZPVindleDocument::unchain_watcher(ZubWatcherBase* watcher)
{
    m_watched.unchain_watcher(watcher);
}

// Relaxed order is enough: the caller already holds a reference, so the object cannot vanish
// meanwhile and no other data depends on this step.
void ZPVindleDocument::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

// True means that this call destroyed the document, and the pointer must not be used again.
bool ZPVindleDocument::release(int)
{
    // `fetch_sub` gives the count before the subtraction, hence the extra 1. The acquire-release
    // order makes what other threads wrote before their release visible to the thread that
    // deletes.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

std::int32_t ZPVindleDocument::get_ref_count() const
{
    return m_ref_count.load(std::memory_order_acquire);
}

void ZPVindleDocument::mark_as_saved()
{
    if (ZPCommandProcessor* processor = get_command_processor())
    {
        // Open transactions are committed before the saved mark is set, so that the mark does not
        // fall inside one. Nested transactions are closed one level per round.
        while (processor->IsTransactionStarted())
        {
            const std::int32_t level = processor->transaction_level;
            processor->CommitTransaction();
            if (processor->transaction_level == level)
                break; // misuse reported by the processor; do not spin
        }
        processor->MarkAsSaved();
    }
    // Kind 0 clears both the modified flag and the mode, so coordinators hear that nothing is left
    // to save, provided either of them changed.
    set_modified_state(false, 0);
}

// ---- Set-up and modified state ----------------------------------------------------------

void ZPVindleDocument::setup_document(ZPVindleApp* application,
                                      const SMergeDocumentActivity& activity, bool sub_document)
{
    set_application(application, sub_document);
    m_activity = activity;
}

ZubError ZPVindleDocument::initialize_new_document(ZPVindleApp*, const SOptions&, ZPSourcesCache*,
                                                   const SZPVindleAllDocumentsOptions*,
                                                   const SMergeDocumentActivity&, NQUserInterface*)
{
    return ZubError(1091, "no initialisation for this document class");
}

// Two flags are kept: `m_modified` takes the argument, while `m_modified_mode` is set by kind 1,
// left alone by kind 2 and cleared by other kinds. Either one makes the document need saving. On
// an untouched document the call (false, 1) leaves the first flag false and sets the second, so
// coordinators are told true; a following (false, 0) tells them false.
void ZPVindleDocument::set_modified_state(bool modified, int kind)
{
    // Nothing is sent when neither flag would change, so repeated calls with the same arguments do
    // not reach the coordinators.
    if (m_modified == modified && (kind == 2 || (kind == 1) == m_modified_mode))
        return;
    m_modified = modified;
    if (kind != 2)
        m_modified_mode = kind == 1;
    const bool must_save = m_modified || m_modified_mode;
    for (auto* node = m_coordinators.Begin().node(); node; node = node->next)
        node->value->document_notification(ZPDiffCoordinator::notification_saved_state,
                                           must_save);
}

std::int32_t ZPVindleDocument::get_format_to_save_on_close() const
{
    if (!content_must_be_saved())
        return merge_format_location;
    return is_collection() ? merge_format_status : merge_format_result;
}

// ---- Options, roles ---------------------------------------------------------------------

const ZPVindleDocument::SOptions& ZPVindleDocument::get_document_options() const
{
    // The full options must exist here, as the pointer is followed without a test;
    // `get_document_alldocs_options_ro` is the query that accepts their absence.
    return get_full_document_options()->options;
}

ZPVindleDocument::SOptions& ZPVindleDocument::get_document_options_w()
{
    return get_full_document_options()->options;
}

const SZPVindleAllDocumentsOptions* ZPVindleDocument::get_document_alldocs_options_ro() const
{
    const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
    // A borrowed pointer: the document's options own the set, and
    // `set_diff_options_from_application` may put another object in its place, so do not keep it
    // across such a call.
    return full ? full->alldocs_options.pointer() : nullptr;
}

ZubGuid ZPVindleDocument::get_optionsset_id() const
{
    const SZPVindleAllDocumentsOptions* options = get_document_alldocs_options_ro();
    return options ? options->unique_id : ZubGuid();
}

// Read-only is no flag of its own but follows from the type, so leaving this mode means changing
// the type.
bool ZPVindleDocument::is_read_only() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_show || gui == gui_type_diff2 || gui == gui_type_diff3;
}

bool ZPVindleDocument::is_mono_file() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_show || gui == gui_type_edit;
}

ZPVDDocument* ZPVindleDocument::get_container_document() const
{
    return get_document_options().container_document;
}

// Asks whether the options hold a URL for the role. This differs from `has_side`, which tells from
// the type alone whether the role belongs to the document.
bool ZPVindleDocument::has_role(std::int32_t role) const
{
    if (role < 0 || role >= kRoleCount)
        return false;
    return static_cast<bool>(get_document_options().get_source(role).url);
}

SEncodingProperties ZPVindleDocument::get_encoding_properties(bool loading,
                                                              std::int32_t role) const
{
    const SOptions& options = get_document_options();
    // Without a particular role, the first role with an explicit encoding decides: if left is
    // automatic and right is not, right's properties are returned.
    if (role == kRoleUndefined)
    {
        for (std::int32_t r = 0; r < kRoleCount; ++r)
        {
            const SSourceDescription& source = options.get_source(r);
            const SEncodingProperties& properties =
                loading ? *source.loading_encoding : *source.saving_encoding;
            if (properties.encoding != SEncodingProperties::automatic_encoding)
                return properties;
        }
        // Reached when each role is automatic in the direction asked for. Role 0's saving
        // properties are then the answer, for loading as well.
        return *options.get_source(0).saving_encoding;
    }
    // From here on the role indexes the sources directly, so it has to be a valid one.
    const SSourceDescription& source = options.get_source(role);
    return loading ? *source.loading_encoding : *source.saving_encoding;
}

ZubDescStr ZPVindleDocument::get_document_type_name() const
{
    const ZPVindleDocumentType* type = get_document_options().document_type;
    return type ? type->get_name() : ZubDescStr();
}

ZubDescStr ZPVindleDocument::get_options_set_name() const
{
    const SZPVindleAllDocumentsOptions* options = get_document_alldocs_options_ro();
    return options ? options->preferred_name : ZubDescStr();
}

// ---- Output options and targets -----------------------------------------------------------

ZPVindleDocument::SOutputOptions ZPVindleDocument::make_output_options(
    const SOptions& options, const ISourcesCachePointersProxy& caches)
{
    // Derives from the options where each role may be written. It takes the options as an argument
    // instead of reading the document's own, so that a change can be tried on a copy before it is
    // stored.
    SOutputOptions out;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const SSourceDescription& source = options.get_source(role);
        out.output[role] = source.output;
        // The result is taken as writable for now and judged by its URL in
        // `are_output_places_well_defined`. For another role the URL must allow writing, and a
        // source marked as converted in its cache is refused even then. Without a cache entry the
        // URL alone decides.
        if (role == kRoleResult)
            out.writable[role] = true;
        else if (const SSourceCachedInformation* cache = caches.get_source_cache(role))
            out.writable[role] = url_is_writable(source.url) && !cache->converted;
        else
            out.writable[role] = url_is_writable(source.url);
    }
    out.result = options.get_source(kRoleResult);
    out.export_options = options.export_options;
    out.export_values[0] = options.export_values[0];
    out.export_values[1] = options.export_values[1];
    return out;
}

ZPVindleDocument::SOutputOptions ZPVindleDocument::get_output_options() const
{
    return make_output_options(get_document_options(), SDocSourcesCachePointersProxyConst(this));
}

ZubError ZPVindleDocument::find_or_create_inout_options(
    bool saving, std::int32_t format, ZubSmartPtr<ZPVindleDocumentExportOptions>& out,
    bool create)
{
    const SZPVindleAllDocumentsOptions* options = get_document_alldocs_options_ro();
    if (!options)
    {
        // Emptied so that the caller does not go on with options from an earlier call after this
        // failure.
        out.empty();
        return fail_unsupported();
    }
    return ZPVindleDocumentExportOptions::find_or_create_options(options->export_options,
                                                                 saving, format, out, create);
}

ZubError ZPVindleDocument::find_inout_options(bool saving, std::int32_t format,
                                              ZubSmartPtr<ZPVindleDocumentExportOptions>& out)
{
    return find_or_create_inout_options(saving, format, out, false);
}

// Prefers the options handed in when they are of the XML kind, and otherwise looks up the saving
// options of the format. In the second case the returned pointer belongs to `found`, so the caller
// has to keep `found` alive as long as it uses the result.
ZPVindleDocumentXmlExportOptions* ZPVindleDocument::get_report_options(
    std::int32_t format, ZPVindleDocumentExportOptions* given,
    ZubSmartPtr<ZPVindleDocumentExportOptions>& found)
{
    if (auto* report = dynamic_cast<ZPVindleDocumentXmlExportOptions*>(given))
        return report;
    if (find_inout_options(true, format, found).code() >= 1000)
    {
        // The failure becomes a plain null, so its text must not linger on the thread.
        ZubError::clear_thread_description();
        return nullptr;
    }
    // Options of another class give null here, although `found` is filled.
    return dynamic_cast<ZPVindleDocumentXmlExportOptions*>(found.pointer());
}

// The format-7 export targets of the options set (without creating the options).
static bool location_targets(const SZPVindleAllDocumentsOptions* options,
                             CZUBList<STargetDescription>& targets)
{
    ZubSmartPtr<ZPVindleDocumentExportOptions> export_options;
    if (!options || ZPVindleDocumentExportOptions::find_options(options->export_options, true,
                                                                merge_format_location,
                                                                export_options) >= 1000)
        return false;
    // An empty list counts as a failure too, which is why callers may take the first target
    // without testing for one. The URL in that target can still be null.
    return export_options->get_target_descriptions(true, merge_format_location, targets) <
               1000 &&
           !targets.is_empty();
}

ZPUrlPtr ZPVindleDocument::get_output_url() const
{
    if (!is_comparison(get_gui_type_value()))
        return ZPUrlPtr();
    // Only the first location target counts. Documents that are no comparison have been turned
    // away above, so for them the options are not searched.
    CZUBList<STargetDescription> targets;
    if (!location_targets(get_document_alldocs_options_ro(), targets))
        return ZPUrlPtr();
    return targets.Begin()->url;
}

ZubDescStr ZPVindleDocument::get_document_name() const
{
    // Takes the name of the location target without its extension, whereas `get_title` keeps the
    // extension. Documents without such a target go by the name of their options set.
    if (ZPUrlPtr url = get_output_url())
        return url->get_path().GetName(false);
    return get_options_set_name();
}

// ---- Titles ---------------------------------------------------------------------------------

namespace
{
// A role's title when it has one (or no URL), else its URL's editable path.
ZubDescStr role_full_name(const SSourceDescription& source)
{
    if (!source.title.is_empty() || !source.url)
        return source.title;
    return source.url->get_editable_path();
}

ZubDescStr role_name(const SSourceDescription& source, bool full_path)
{
    const ZubDescStr full = role_full_name(source);
    return full_path || full.is_empty() ? full : fnShortPathName(full);
}

// The sources left, ancestor, right whose URL exists and is no well, joined into a title.
ZubDescStr source_names(const ZPVindleDocument::SOptions& options, bool full_path)
{
    ZubDescStr paths[3];
    std::uint32_t count = 0;
    for (std::int32_t role : {0, 2, 1})
    {
        const SSourceDescription& source = options.get_source(role);
        // Sources that are left out leave no gap in the array: with no ancestor, left and right
        // take places 0 and 1 and the count is 2.
        if (source.url && !source.url->points_to_well(nullptr, nullptr))
            paths[count++] = role_full_name(source);
    }
    return fnMakeComparisonTitle(count, paths, full_path);
}
} // namespace

// Tries candidates from the most to the least specific, each only while the title is still empty.
// The short form takes the result's title, then the names of the sources, the result and the left
// side. The full form depends on the type: single documents look at titles before paths,
// comparisons join the full paths of their sources.
ZubDescStr ZPVindleDocument::title_from_options(const SOptions& options, bool full_path)
{
    const std::int32_t gui = options.gui_type;
    const SSourceDescription& left = options.get_source(0);
    const SSourceDescription& result = options.get_source(kRoleResult);
    ZubDescStr title(ZubEnc::utf8);
    // Types that only show or compare ignore a title set on the result.
    if (gui != gui_type_diff2 && gui != gui_type_diff3 && gui != gui_type_show)
        title = result.title;
    if (!full_path)
    {
        if (title.is_empty())
            title = source_names(options, false);
        if (title.is_empty())
            title = role_name(result, false);
        if (title.is_empty())
            title = role_name(left, false);
    }
    else if (gui == gui_type_none || gui == gui_type_show || gui == gui_type_edit ||
             gui == gui_type_open)
    {
        // The left title comes before the result's path, so a title given by the user of the
        // options wins over a location.
        if (title.is_empty())
            title = left.title;
        if (title.is_empty())
            title = role_full_name(result);
        if (title.is_empty())
            title = role_full_name(left);
    }
    else if (is_comparison(gui) && title.is_empty())
    {
        title = source_names(options, true);
    }
    // Still empty when no source has a usable title or URL; the type then chooses a translated
    // placeholder, so the title is not left blank.
    if (title.is_empty())
    {
        const char* untitled = gui == gui_type_show || gui == gui_type_edit ? "untitled document"
                               : gui == gui_type_diff2 || gui == gui_type_diff3
                                   ? "untitled comparison"
                                   : "untitled merge";
        title = zub_translate(untitled);
    }
    return title;
}

ZubDescStr ZPVindleDocument::get_title(bool full_path, std::int32_t format) const
{
    const SOptions& options = get_document_options();
    // In these formats a comparison with a location target is titled after that target's path,
    // before its sources are considered. For other formats, or without a target URL, the title
    // comes from the options.
    if (is_comparison(options.gui_type) &&
        (format == merge_format_none || format == merge_format_status ||
         format == merge_format_template || format == merge_format_location))
    {
        CZUBList<STargetDescription> targets;
        if (location_targets(get_document_alldocs_options_ro(), targets) && targets.Begin()->url)
        {
            const CZUBFileName path = targets.Begin()->url->get_path();
            return full_path ? ZubDescStr(path) : path.GetName(true);
        }
    }
    return title_from_options(options, full_path);
}

ZubError ZPVindleDocument::get_output_targets(bool saving, std::int32_t format,
                                              CZUBList<STargetDescription>& list,
                                              ZPVindleDocumentExportOptions*)
{
    if (format != merge_format_result)
    {
        ZubSmartPtr<ZPVindleDocumentExportOptions> found;
        // Unlike the lookup in `location_targets`, this creates the options when there are none,
        // so asking for targets can add to the document's options set.
        const ZubError code = find_or_create_inout_options(saving, format, found, true);
        if (code >= 1000)
            return code;
        return found->get_target_descriptions(saving, format, list);
    }
    // For the result format the targets are the sources flagged as output, in role order. The list
    // is emptied first, so targets from an earlier call do not mix in; with no flagged source it
    // stays empty and the call still succeeds.
    list.Empty();
    const SOptions& document_options = get_document_options();
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const SSourceDescription& source = document_options.get_source(role);
        if (source.output)
            list.AddTail(STargetDescription(source, -1));
    }
    return ZubError();
}

// ---- Events, sources, reload ------------------------------------------------------------

void ZPVindleDocument::notify_document_event(const ZubWatcherEvent& event,
                                             bool keep_modified_state)
{
    // For a comparison with a location target, an event normally means that there is something to
    // save: kind 1 sets the mode while `m_modified` is passed on unchanged. Callers that only
    // report something set `keep_modified_state` to avoid this.
    if (!keep_modified_state && get_output_url())
        set_modified_state(m_modified, 1);
    // Done before the watchers are told, so that they find the watched URLs already matching the
    // reopened sources.
    if (event.get_id() == event_doc_reopened)
        update_watched_urls();
    notify_watchers(event);
}

// Sorts a new description into three cases: equal to the old one, in which case nothing happens;
// different but loading the same content, or meant for the result, in which case it is stored at
// once; and different in content, which needs a reload.
int ZPVindleDocument::update_source_description(std::int32_t role,
                                                const SSourceDescription& description,
                                                bool reload, NQUserInterface* ui,
                                                bool& reload_needed)
{
    // A copy, not a reference: the options may change during the call, and the event further down
    // has to carry the state before the change.
    SOptions options = get_document_options();
    reload_needed = false;
    if (description.equals(options.get_source(role)))
        return 0;
    const bool same_content = description.same_loading(options.get_source(role));
    if (!same_content)
    {
        detach_from_container(ui);
        // Detaching can alter the options, so the copy is taken again.
        options = get_document_options();
    }
    if (same_content || role == kRoleResult)
    {
        // The copy keeps the options before the change for the event; the description is
        // stored in place once the kind has taken the output options.
        SOptions changed = options;
        changed.get_source_w(role) = description;
        change_output_options(make_output_options(changed, SDocSourcesCachePointersProxyConst(this)),
                              ui, false, false);
        get_document_options_w().get_source_w(role) = description;
        notify_document_event(ZPVindleDocumentReopenedEvent(options), false);
        return 0;
    }
    // On this path the stored description stays as it is. The caller learns from the flag that a
    // reload is needed, and when `reload` is set the document is closed here as well.
    reload_needed = true;
    if (!reload)
        return 0;
    const ZubError code = close_document(nullptr, ui, true);
    // Codes below 1000 are reported as 0, so a result other than 0 is a real failure.
    return code >= 1000 ? code.code() : 0;
}

int ZPVindleDocument::reload_with_visual_state(NQUserInterface* ui, const ZPVisualState* state)
{
    NQProgressZoneScope zone(ui);
    // The order matters: coordinators can take over the content only after it is loaded, and the
    // visual state comes last so that neither the content nor the options applied before it undo
    // it.
    reload(ui);
    reload_coordinators();
    apply_options_to_coordinators();
    // Only the first coordinator gets the state back, as `save_visual_state` reads it from the
    // first one.
    if (!m_coordinators.is_empty())
        (*m_coordinators.Begin())->restore_visual_state(state);
    notify_document_event(ZPVindleDocumentDocOptionsChangedEvent(true, false, false), false);
    return 0;
}

ZubError ZPVindleDocument::reload(NQUserInterface* ui)
{
    // A document that is neither loaded nor shown has nothing to bring up to date, so success is
    // returned without loading.
    if (is_loaded() || !m_coordinators.is_empty())
        return load(ui);
    return ZubError();
}

ZubError ZPVindleDocument::load_if_shown(NQUserInterface* ui)
{
    // Here being loaded already does not count, unlike in `reload`: the document is loaded when it
    // is on display or when its kind insists on it.
    if (must_always_load() || !m_coordinators.is_empty())
        return load(ui);
    return ZubError();
}

// Does nothing by default. `update_source_description` calls it before storing the new
// description, so an override still sees the old options in the document and the new ones in the
// argument.
void ZPVindleDocument::change_output_options(const SOutputOptions&, NQUserInterface*, bool, bool)
{
}

ZubError ZPVindleDocument::refresh(bool, std::int32_t, NQUserInterface*)
{
    return fail_unsupported();
}

// ---- Coordinators -----------------------------------------------------------------------

void ZPVindleDocument::register_coordinator(ZPDiffCoordinator* coordinator)
{
    // The list takes no ownership and does not look for duplicates: a coordinator registered twice
    // is notified twice and has to be unregistered twice.
    m_coordinators.AddTail(coordinator);
}

// An unknown coordinator removes nothing, but the steps after the search run all the same.
void ZPVindleDocument::unregister_coordinator(ZPDiffCoordinator* coordinator)
{
    if (auto* node = m_coordinators.find_node(coordinator))
        m_coordinators.remove_node(node);
    // Without a user interface `detach_from_container` asks no question, so closing a view does
    // not bring one up.
    detach_from_container(nullptr);
    // Tested after the removal, so the hook runs when the last view has gone.
    if (m_coordinators.is_empty())
        last_coordinator_unregistered();
}

void ZPVindleDocument::coordinators_before_load()
{
    for (auto* node = m_coordinators.Begin().node(); node; node = node->next)
        node->value->before_load(*this);
}

ZubSmartPtr<ZPVisualState> ZPVindleDocument::save_visual_state() const
{
    if (m_coordinators.is_empty())
        return ZubSmartPtr<ZPVisualState>();
    return (*m_coordinators.Begin())->save_visual_state();
}

ZPMainFrame* ZPVindleDocument::get_first_coordinator_frame() const
{
    return m_coordinators.is_empty() ? nullptr : (*m_coordinators.Begin())->ui_get_frame();
}

void ZPVindleDocument::reload_coordinators()
{
    for (auto* node = m_coordinators.Begin().node(); node; node = node->next)
        node->value->after_load();
}

void ZPVindleDocument::apply_options_to_coordinators()
{
    // May be null, when the document has no full options or no options set; coordinators then
    // receive the null.
    const SZPVindleAllDocumentsOptions* options = get_document_alldocs_options_ro();
    for (auto* node = m_coordinators.Begin().node(); node; node = node->next)
        node->value->set_options_from_app(options);
}

// ---- Source caches ------------------------------------------------------------------------

SSourceCachedInformation* ZPVindleDocument::get_side_source_cache(std::int32_t role) const
{
    ZPSourcesCache* cache = get_sources_cache();
    // Roles are signed while the element count is not, so negative ones are turned away before the
    // conversion.
    if (!cache || role < 0 || static_cast<std::uint64_t>(role) >= cache->nb_elem())
        return nullptr;
    // Points into the cache itself, so a write through it changes the document's cached data, as
    // when `set_diff_options_from_application` resets the file type.
    return &(*cache)[role];
}

ZubGuid ZPVindleDocument::get_side_file_type_id(std::int32_t role) const
{
    const SSourceCachedInformation* cache = get_side_source_cache(role);
    // The zero id stands for a file type that is not known, both without a cache entry and after
    // the options were replaced.
    return cache ? cache->file_type : ZubGuid(ZubGuid::EZero);
}

void ZPVindleDocument::release_cached_streams()
{
    if (ZPSourcesCache* cache = get_sources_cache())
        fnReleaseSourceStreams(*cache);
}

std::uint32_t SSourcesCachePointersProxy::get_sources_count() const
{
    return m_cache ? static_cast<std::uint32_t>(m_cache->nb_elem()) : 0;
}

SSourceCachedInformation* SSourcesCachePointersProxy::get_source_cache_w(std::uint32_t i) const
{
    // A missing cache and an index past its end both give null, so callers need a single test.
    if (!m_cache || i >= m_cache->nb_elem())
        return nullptr;
    return &(*m_cache)[i];
}

// ---- Unsupported and trivial defaults ------------------------------------------------------

int ZPVindleDocument::do_specific_import_usage(std::int32_t, std::int32_t, SNQUserSettings*,
                                               NQUserInterface*, ZPVindleDocumentExportOptions*,
                                               ZPDocumentImportExportData*,
                                               ZPDocumentImportExportState*, ZPDiffCoordinator*)
{
    // The error is returned as an int, so the caller sees the bare code 1091, without a
    // description.
    return fail_unsupported();
}

int ZPVindleDocument::detach_sub_document(ZPVindleDocument*)
{
    return fail_unsupported();
}

int ZPVindleDocument::paste_source(std::int32_t, NQUserInterface*)
{
    return fail_unsupported();
}

int ZPVindleDocument::import_source_data(std::int32_t, NQUserInterface*, std::int32_t, wxObject*)
{
    return fail_unsupported();
}

int ZPVindleDocument::test_conversion(std::int32_t, const SEncodingProperties&)
{
    return 0;
}

void ZPVindleDocument::execute_command(std::int32_t, NQUserInterface*) {}

bool ZPVindleDocument::set_document_alldocs_options(const SZPVindleAllDocumentsOptions* options,
                                                    std::int32_t flags_a, std::int32_t flags_b,
                                                    NQUserInterface* ui)
{
    return set_diff_options_from_application(options, flags_a, flags_b, ui);
}

// Gives the document its own copy of the application's options set. True means that the current
// set was equal already and nothing was touched; false covers both a replacement and a call that
// could do nothing for lack of options, so it must not be read as a failure.
bool ZPVindleDocument::set_diff_options_from_application(
    const SZPVindleAllDocumentsOptions* options, std::int32_t, std::int32_t, NQUserInterface*)
{
    const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
    if (!options || !full)
        return false;
    const SZPVindleAllDocumentsOptions* current = full->alldocs_options.pointer();
    if (current && current->shared_options_cache.equals(options->shared_options_cache))
        return true;
    // A copy keeps later changes to the application's set from reaching this document. Pointers
    // taken earlier from `get_document_alldocs_options_ro` may be dead after this.
    full->alldocs_options = new SZPVindleAllDocumentsOptions(*options);
    // File types recorded under the old options are forgotten; `get_side_file_type_id` answers the
    // zero id until one is recorded again.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (SSourceCachedInformation* cache = get_side_source_cache(role))
            cache->file_type = ZubGuid(ZubGuid::EZero);
    return false;
}

// ---- Script objects -------------------------------------------------------------------------

ZubScriptableObject* ZPVindleDocument::get_content_scripter(std::int32_t role)
{
    if (role < 0 || role >= kRoleCount)
        return nullptr;
    // Created on first use and then reused, so scripts get the same object each time. If the kind
    // supplies none, null is stored and the next call asks again.
    if (!m_content_scripters[role])
        m_content_scripters[role] = get_new_content_scripter(role);
    return m_content_scripters[role];
}

ZubScriptableObject* ZPVindleDocument::get_info_scripter(std::int32_t role)
{
    if (role < 0 || role >= kRoleCount)
        return nullptr;
    if (!m_info_scripters[role])
        m_info_scripters[role] = get_new_info_scripter(role);
    return m_info_scripters[role];
}

ZubScriptableObject* ZPVindleDocument::get_new_content_scripter(std::int32_t)
{
    return nullptr;
}

// Tells the script heap which objects this document still points to. A new member that holds a
// script object has to be marked here too, or the heap could collect it while the document keeps
// the pointer.
void ZPVindleDocument::gc_mark_used(ZubInterpretHeap& heap) const
{
    auto mark = [&heap](const ZubScriptableObject* object)
    {
        // Scripters are made on demand, so empty places are normal.
        if (object)
            heap.mark_used(object);
    };
    mark(content_collection_scripter);
    mark(info_collection_scripter);
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        mark(m_content_scripters[role]);
        mark(m_info_scripters[role]);
    }
    ZPVDDocument::gc_mark_used(heap);
}

// ---- Common operations ------------------------------------------------------------------------

bool fnIsBlockingLoadError(std::int32_t code)
{
    // Two failure codes do not block: 1064 and 1068 pass as acceptable, whereas 1007, for
    // instance, blocks.
    return code >= 1000 && code != 1064 && code != 1068;
}

ZPVindleDocument::SApplicationHooks& ZPVindleDocument::application_hooks()
{
    // One set of hooks for the whole process, created at the first call. Its members start empty,
    // so each use tests the hook before calling it.
    static SApplicationHooks hooks;
    return hooks;
}

// Derives the roles from the type, not from the sources present. A single document has role 0
// only; diff3 has 0, 1 and 2; merge3 has these and the result, since it is not read-only.
bool ZPVindleDocument::has_side(std::int32_t role) const
{
    if (role == 0)
        return true;
    if (is_mono_file())
        return false;
    switch (role)
    {
    case 1:
        return true;
    case 2:
        return get_gui_type_value() == gui_type_diff3 || get_gui_type_value() == gui_type_merge3;
    case kRoleResult:
        return !is_read_only();
    default:
        return false;
    }
}

// By default a side counts as loaded and without error. An override answers false while a side is
// not loaded and reports the error kept for it.
bool ZPVindleDocument::get_side_load_error(std::int32_t, ZubDescriptiveError& error) const
{
    error = ZubDescriptiveError();
    return true;
}

// Gives two separate answers: the return value tells whether each role is loaded, and `error`
// holds the first role error the filter lets through. If role 0 has 1064 and role 1 has 1007,
// `fnIsBlockingLoadError` passes over the first and the second is reported.
bool ZPVindleDocument::get_completeness_error(ZubDescriptiveError& error,
                                              CompletenessFilter filter)
{
    error = ZubDescriptiveError();
    bool loaded = true;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        ZubDescriptiveError role_error;
        // The loop goes on after this and after an error is found, because a later role can still
        // change the other answer.
        if (!get_side_load_error(role, role_error))
            loaded = false;
        if (error.code() == 0 && role_error.code() != 0 && filter(role_error.code()))
            error = role_error;
    }
    return loaded;
}

bool ZPVindleDocument::check_sources(ZubDescriptiveError& first, CompletenessFilter filter,
                                     NQUserInterface* ui)
{
    first = ZubDescriptiveError();
    bool accepted = true;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const ZubError code = check_role_source(role, ui);
        if (code.code() < 1000)
            continue;
        // Set whatever the filter says. A role failing with 1064 under `fnIsBlockingLoadError`
        // therefore gives false while `first` keeps code 0, so callers have to look at both.
        accepted = false;
        if (first.code() == 0 && filter(code.code()))
            first = ZubDescriptiveError(code);
    }
    return accepted;
}

// Starts from the base's answer and relaxes a refusal in one case: everything is loaded, no source
// has a blocking error, and either the document is on display or the settings hold the answer 1 to
// question 8.
bool ZPVindleDocument::is_complete_enough(SNQUserSettings* settings, NQUserInterface* ui,
                                          ZubDescriptiveError& error)
{
    if (ZPVDDocument::is_complete_enough(settings, ui, error))
        return true;
    ZubDescriptiveError blocking;
    if (!get_completeness_error(blocking, &fnIsBlockingLoadError))
        return false; // `error` keeps the base's answer (1007 while loading)
    if (blocking.code() != 0)
    {
        // A source that could not be read would be lost from the result.
        error = blocking;
        return false;
    }
    const bool shown = !m_coordinators.is_empty();
    if (shown || (settings && settings->get_answer(8) == 1))
    {
        error = ZubDescriptiveError();
        return true;
    }
    // Here too `error` still holds what the base put into it.
    return false;
}

// Succeeds at once without a container. With a user interface the user has to agree first; without
// one the document is detached silently. The container does the actual work, so this document's
// options are changed, if at all, by its `detach_sub_document`.
ZubError ZPVindleDocument::detach_from_container(NQUserInterface* ui)
{
    ZPVDDocument* container = get_container_document();
    if (!container)
        return ZubError();
    if (ui)
    {
        // A fresh settings object: the question is always asked.
        SNQUserSettings settings;
        ZubTriState answer = 0;
        const ZubError code = settings.validate_yesno_question(ui, 2, answer, nullptr, 0, 0);
        if (code >= 1000)
            return code;
        // Any answer but yes counts as a cancellation and gives 1004, with the thread's error text
        // cleared because nothing went wrong.
        if (answer != 1)
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
    }
    // A container of another class cannot give up a sub-document this way and leads to 1091.
    auto* comparison = dynamic_cast<ZPVindleDocument*>(container);
    if (!comparison)
        return fail_unsupported();
    return ZubError(comparison->detach_sub_document(this));
}

ZubError ZPVindleDocument::change_source(std::int32_t, const SSourceDescription&,
                                         NQUserInterface*)
{
    return ZubError();
}

void ZPVindleDocument::change_gui_type(std::int32_t, bool) {}

// Brings the document to new options step by step: sources, then type, then options set. A
// different document type or container is refused before anything is touched; a failure in a later
// step returns at once and leaves the earlier steps in effect.
ZubError ZPVindleDocument::change_options(const SFullDocOptions& new_options, NQUserInterface* ui,
                                          bool application_flag, bool options_set_flag)
{
    const SOptions& options = new_options.options;
    const SOptions& current = get_document_options();
    // A null type in the new options means no wish, so the current one stays.
    if (options.document_type && options.document_type != current.document_type)
        return ZubError(1023, zub_translate("cannot change document type"));
    if (options.container_document != current.container_document)
        return ZubError(1023, zub_translate("cannot change output delegation this way"));
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const ZubError code = change_source(role, options.get_source(role), ui);
        if (code >= 1000)
            return code;
    }
    // Taken as a value before the steps below, because `set_read_only_mode` may change the type
    // and the three-way test still needs the old one.
    const std::int32_t old_gui = get_gui_type_value();
    const std::int32_t new_gui = options.gui_type;
    if (new_gui != old_gui)
    {
        // Changing between one source and several is refused: a move from edit to diff2, for
        // example, gives 1023.
        if ((fnGuiTypeSideCount(old_gui) >= 2) != (fnGuiTypeSideCount(new_gui) >= 2))
            return ZubError(1023, zub_translate("cannot swap document between single source "
                                                "and diff/merge document"));
        // Writing mode and number of ways are changed separately, so going from diff2 to merge3
        // takes both steps, first this one and then `change_gui_type`.
        if (fnGuiTypeIsViewOnly(old_gui) != fnGuiTypeIsViewOnly(new_gui))
        {
            const ZubError code = set_read_only_mode(fnGuiTypeIsViewOnly(new_gui), ui);
            if (code >= 1000)
                return code;
        }
        if (fnGuiTypeIsThreeWay(old_gui) != fnGuiTypeIsThreeWay(new_gui))
            change_gui_type(new_gui, application_flag);
    }
    // Either the application applies the whole set through its hook, which does nothing if no hook
    // is installed, or the document just copies the options.
    if (options_set_flag)
        apply_options_set(new_options.alldocs_options, application_flag);
    else
    {
        set_diff_options_from_application(new_options.alldocs_options.pointer(), application_flag,
                                          0, ui);
    }
    return ZubError();
}

// Combines type name, file type and options set, so the key changes with each of them. The file
// type is the zero id as long as the role has no cache entry.
SZPVindleFileTypeId ZPVindleDocument::get_role_options_key(std::int32_t role) const
{
    SZPVindleFileTypeId key;
    key.document_type = get_document_type_name();
    key.file_type = get_side_file_type_id(role);
    key.options_set = get_optionsset_id();
    return key;
}

// Rebuilds the language items at the top of the menu and leaves the items behind the first
// separator alone, so it can be called again on the same menu.
ZubError ZPVindleDocument::fill_languages_menu(IZPVindleMenu* menu)
{
    if (!menu)
        return ZubError();
    // Looks for the separator that ends the old language items. In a menu of two languages, a
    // separator and one more item it is at index 2, so three items are removed, each time at
    // position 0 because the rest moves up.
    if (menu->item_count() > 1)
    {
        int separator = 0;
        while (separator < menu->item_count() && !menu->is_separator(separator))
            ++separator;
        // Without a separator the menu holds no language items yet: nothing is removed.
        if (separator < menu->item_count())
            for (int i = 0; i <= separator; ++i)
                menu->remove(0);
    }
    // Counts on past the loop, so that the separator lands right behind the last language. Without
    // favourites it goes to position 0 and is the only item removed by the next call.
    int position = 0;
    const CZUBList<ZubDescStr> languages = get_favourite_languages();
    for (auto* node = languages.Begin().node(); node; node = node->next, ++position)
        menu->insert_check_item(position, kFirstLanguageId + position, node->value.to_wx());
    menu->insert_separator(position);
    return uncheck_languages_menu(menu);
}

ZubError ZPVindleDocument::uncheck_languages_menu(IZPVindleMenu* menu)
{
    // The bound assumes two items besides the languages, the separator and one more: with five
    // items the ids run from `kFirstLanguageId` to `kFirstLanguageId + 2`, which is three
    // languages. With fewer than three items the loop does not run.
    if (menu)
        for (int id = kFirstLanguageId; id <= kFirstLanguageId + menu->item_count() - 3; ++id)
            menu->check(id, false);
    return ZubError();
}

CZUBList<ZubDescStr> ZPVindleDocument::get_favourite_languages() const
{
    // Without an application or a configuration the list is empty, and the menu then gets just its
    // separator.
    ZPClientConfiguration* config = get_application() ? get_application()->get_config(0) : nullptr;
    return config ? config->languages_options.favourite_languages : CZUBList<ZubDescStr>();
}

void ZPVindleDocument::apply_options_set(const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options,
                                         bool flag)
{
    if (const auto& apply = application_hooks().apply_options_set)
        (void)apply(get_application(), options, *this, flag);
}

ZubSmartPtr<ZPGuiCompositeDocument> ZPVindleDocument::get_composite_document(std::int32_t) const
{
    return ZubSmartPtr<ZPGuiCompositeDocument>();
}

ZubError ZPVindleDocument::edit_options_sets(NQUserInterface* ui, int page)
{
    const SApplicationHooks& hooks = application_hooks();
    if (hooks.run_options_sets_dialog)
        hooks.run_options_sets_dialog(get_application(), *this, ui, page);
    // Saved after the dialog has run, so that the choices made in it are included, and before the
    // main frame is refreshed. It is also done when no dialog hook is installed.
    if (ZPVindleApp* app = get_application())
        app->save_document_options_set(*this, nullptr);
    if (hooks.refresh_main_frame)
        hooks.refresh_main_frame(get_application());
    return ZubError();
}

ZubDescStr ZPVindleDocument::save_options_to_options_set(SNQUserSettings* settings)
{
    ZPVindleApp* app = get_application();
    if (!app)
        return ZubDescStr();
    app->save_document_options_set(*this, settings);
    const ZPClientConfiguration* config = app->get_config(0);
    // The id is read after saving, so a set that the document received by being saved is the one
    // looked up. Without a configuration the key is empty.
    return config ? config->get_options_set_key(get_optionsset_id()) : ZubDescStr();
}

ZubDescStr fnPatternFromSearchText(const SFindMRUEntry& entry)
{
    // Plain text is escaped so that it matches literally: in "a.b" the dot then stands for a dot
    // only. A regular expression is passed on as typed.
    return entry.find_type == fpt_regular_expression ? entry.text
                                                     : Zub::RegularExpression::escape(entry.text);
}

void fnKeepValidOptionsSetId(ZubGuid& id, const SZPVindleConfig& config,
                             const ZPVindleDocumentType* type)
{
    const SZPVindleAllDocumentsOptions* default_set = config.get_default_options_set();
    const ZubGuid default_id = default_set ? default_set->unique_id : ZubGuid();
    const SZPVindleAllDocumentsOptions* set = config.find_options_set(id);
    // The id is kept if its set exists and suits the document type. Without a type existence is
    // enough, and the default set is accepted without asking for options of that type. In other
    // cases the default set's id replaces it, or an empty id if there is no default set.
    if (set && (!type || id == default_id || set->get_options_for_document_type(*type, false)))
        return;
    id = default_id;
}

// The folder comparison document: construction and destruction, set-up, loading and the
// feeding rules, the run step, the overrides of the comparison-document base and the
// records' view of the document. URLs, sources and look-ups: ZPVindleFoldersDocumentItems.cpp.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"


// Drives a folder comparison from its options to a presented tree of items. setup_document copies
// the sources into the options, prepares the background scheduler and makes the folder context;
// load then turns each usable source into a root object and hands the diff feeder the rules that
// list the roots and pair their children by name. The object management presents the resulting
// objects, and get_item_status gives an object its record in m_items until remove_item_of takes it
// away. setup_document comes before load, which reads the sources and options stored there.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleFoldersDocument, ZPVindleDocument);

// The initialisers rely on the order of the members: m_services takes its pointer from
// m_scheduler, and m_processing its iterator from m_pending. The end iterator stands for no entry
// being processed.
ZPVindleFoldersDocument::ZPVindleFoldersDocument()
    : m_full_options(new SFullDocOptions()),
      m_scheduler(new ZPVDFolderComparisonsScheduler(5)),
      m_services(m_scheduler.get()),
      m_pending_index(PendingWorkList::iterator(), 50000, 1),
      m_processing(m_pending.end())
{
    // Large comparisons queue millions of items: the chains stay short at any size.
    m_pending_index.set_growing(true);
    m_full_options->alldocs_options = new SZPVindleAllDocumentsOptions();
    m_source_caches.allocate(kRoleCount);
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        m_source_caches[role].description = &m_full_options->options.get_source_w(role);
}

ZPVindleFoldersDocument::~ZPVindleFoldersDocument()
{
    // Releases made while the members go must not bring the count to zero again.
    add_ref();
    // Running comparisons end (cancelled, unrecorded) before anything they name goes.
    {
        NQNoUserInterface quiet;
        m_scheduler->suspend(&quiet);
        m_scheduler->forget_pending(false, &quiet);
    }
    // With no current scheduler, nothing torn down from here on can queue a comparison.
    current_scheduler = nullptr;
    // Item documents that outlive this comparison no longer report to it.
    detach_linked_documents();
    // The records go first: objects that outlive the document find no record to remove.
    m_items.clear();
    kill_watchable();
    // The context is held by a smart pointer and may outlive the document, so its pointer back is
    // cleared.
    if (m_context)
        m_context->document = nullptr;
}

void ZPVindleFoldersDocument::set_services(IZPVDFolderDocumentServices* services)
{
    // Null falls back to the document's own scheduler, so m_services can be called without a test.
    m_services = services ? services : m_scheduler.get();
}

// ---- Set-up and loading ---------------------------------------------------------------------

ZubError ZPVindleFoldersDocument::setup_document(ZPVindleApp* application, const SOptions& options,
                                                 ZPSourcesCache* caches,
                                                 const SZPVindleAllDocumentsOptions* set,
                                                 const SMergeDocumentActivity& activity,
                                                 bool sub_document, NQUserInterface* ui)
{
    ZPVindleDocument::setup_document(application, activity, sub_document);
    // Descriptions are assigned in place: the source caches point at them.
    SOptions& mine = m_full_options->options;
    mine = options;
    // Set after the copy, so the folder type holds whatever type `options` named.
    mine.document_type = &ZPVindleFoldersDocumentType::instance();
    // A shorter list of caches is accepted: with 2 entries, roles 2 and 3 keep their own cache.
    if (caches)
        for (std::int32_t role = 0; role < kRoleCount && std::uint32_t(role) < caches->nb_elem(); ++role)
            m_source_caches[role].assign((*caches)[role]);

    // The background comparisons: summaries of items, tasks on the application's comparison
    // pool (byte tasks bounded by twice its workers).
    current_scheduler = m_scheduler.get();
    CZUBList<SMergeDocumentActivity> activities;
    activities.AddTail(SMergeDocumentActivity(SMergeDocumentActivity::kind_merge, merge_format_none, true));
    ZubRunnableHandler* handler = nullptr;
    // Without an application there is no task handler and the byte limit keeps its initial 4; with
    // an application of 3 comparison threads it becomes 6.
    if (application)
    {
        handler = &application->get_comparison_pool();
        m_scheduler_byte_limit = 2 * application->config->get_effective_comparison_threads();
        m_scheduler->set_byte_task_limit(m_scheduler_byte_limit);
    }
    m_scheduler_handler = handler;
    m_scheduler->initialise(this, handler, 2, activities, nullptr, nullptr, 5);

    // The context is made before `set` is applied, because set_diff_options_from_application goes
    // through the context when there is one and otherwise assigns the whole set.
    m_context = new ZPFolderDiffContext(this, m_full_options->alldocs_options.pointer());
    bool changed = false;
    m_context->apply_options(*m_full_options->alldocs_options, false, true, changed);
    if (set)
        set_diff_options_from_application(set, true, true, ui);
    return ZubError();
}

bool ZPVindleFoldersDocument::set_diff_options_from_application(
    const SZPVindleAllDocumentsOptions* options, std::int32_t flags_a, std::int32_t flags_b,
    NQUserInterface* ui)
{
    if (!options)
        return true;
    // The context compares the new set with the document's own, so the base may not have
    // replaced it yet: it works on a copy.
    const ZubSmartPtr<SZPVindleAllDocumentsOptions> own = m_full_options->alldocs_options;
    const bool same = ZPVindleDocument::set_diff_options_from_application(options, flags_a, flags_b, ui);
    // `own` holds a reference, so the document's set survives even if the base call put another in
    // its place.
    m_full_options->alldocs_options = own;
    if (m_context)
        // A transfer keeps the document's own export options; an assignment (the command
        // line's) takes the set's, with the report's location.
        apply_folders_options_change(*options, flags_a, flags_b != 0, ui);
    else if (own)
        own->assign_all(*options);
    return same;
}

// An enabled role without a base URL is left out, so load gives it neither a root nor a side rule.
bool ZPVindleFoldersDocument::is_role_fed(std::int32_t role) const
{
    return has_side(role) && get_role_base_url(role);
}

ZubError ZPVindleFoldersDocument::load(NQUserInterface* ui)
{
    try
    {
        coordinators_before_load();
        if (ZPVindleApp* app = get_application(); app && m_full_options->alldocs_options)
        {
            SSourcesCachePointersProxy proxy(&m_source_caches);
            const ZPVindleFilterOptions::SApplicationCtxt context{get_document_type(),
                                                                  get_activity().as_sub_doc};
            const int code = fnApplySourceFilters(
                app, m_full_options->alldocs_options->shared_options_cache, proxy, ui, context);
            // Returns before the roots below are replaced, so a failing filter does not leave them
            // half renewed.
            if (code >= 1000)
                return ZubError(code);
        }

        SDiffTreeFeedingRule rule;
        rule.rule_id = 1;
        rule.feeder = &m_diff_feeder;
        rule.recursive = true;
        rule.get_local_id = &static_get_file_object_local_id;
        // The association id decides which children of different roles become one item. It
        // receives the document as user data and so follows its case option.
        rule.get_assoc_id = &static_get_file_object_assoc_id;
        rule.id_user_data = this;
        rule.new_diff_tree_object = &new_diff_tree_object;
        rule.object_user_data = this;
        rule.keep_empty_objects = false;
        for (std::int32_t role = 0; role < kRoleCount; ++role)
        {
            // Emptied before the test, so a role that lost its source since an earlier load keeps
            // no old root.
            m_role_roots[role].empty();
            if (!is_role_fed(role))
                continue;
            m_role_roots[role] = ZPFspTreeFeeder::create_root_object(get_role_base_url(role), ui);
            rule.side_rules[role] = STreeFeedingRule(2, &m_fsp_feeder, true);
        }
        // The old presentation goes before the root object it was built on is replaced.
        m_management.empty();
        m_root_request = m_diff_feeder.create_root_request();
        m_root_object = m_diff_feeder.create_root_object(m_root_request, m_role_roots,
                                                         &new_diff_tree_object, this);
        m_diff_feeder.set_rule(rule);
        // Role refreshes are queued from here on and run_step works through them, so it has to be
        // called for the listing to go on.
        m_diff_feeder.set_deferred_refresh(true);

        m_services->set_scheduler_running(folders_options_ro().comparison.compare_contents_if_unsure);

        ZPGuiTemplatedObjectManagement::FeedingRules feeding;
        *feeding.Root() = STreeFeedingRule(1, &m_diff_feeder, true);
        ZPGuiTemplatedObjectManagement::PresentationRules presentation;
        STreePresentationRule& shown = *presentation.Root();
        shown.rule_id = 1;
        shown.presenter = this;
        shown.compare_function = &static_visual_tree_item_compare;
        shown.compare_data = this;
        shown.visibility_function = &static_compute_visibility;
        shown.children_complete_function = &static_item_children_completion_changed;
        shown.callback_data = this;
        shown.recursive = true;
        setup_columns();
        m_management.set_feeding_rules(feeding, m_root_object);
        m_management.set_presentation_rules(presentation);
        // The root gets its record, with its presence read, before the refresh below starts on the
        // tree.
        if (ZPFolderDiffTreeObject* root = fnAsFolderDiffTreeObject(m_root_object.pointer()))
            get_item_status(*root, true);
        // The code is kept rather than tested, so the watched URLs are brought up to date even
        // after a refresh that failed.
        const ZubError code = m_management.refresh(ui);
        // The base folders report their own changes from now on (process_base_folder_events).
        update_watched_urls();
        return code;
    }
    catch (const ZubError& error)
    {
        // Only a ZubError becomes a return value; an exception of another type passes on to the
        // caller.
        return error;
    }
}

// ---- Feeding ----------------------------------------------------------------------------------

ZPDiffTreeObject* ZPVindleFoldersDocument::new_diff_tree_object(ZPDiffTreeFeeder* feeder,
                                                                ZPIntermediateDiffRequest* request,
                                                                void* document)
{
    return new ZPFolderDiffTreeObject(feeder, request,
                                      static_cast<ZPVindleFoldersDocument*>(document));
}

bool ZPVindleFoldersDocument::static_get_file_object_local_id(const ZPTreeObjectPtr& object,
                                                              ZubDescStr& id, void*)
{
    // Cleared first, so a refused object never leaves an old id behind.
    id = ZubDescStr();
    // A file-system object gives the name from its own path, a diff object the last part of its
    // relative path. An empty name is refused at the end, like an object of another class.
    if (const ZPFspTreeObject* fsp = fnAsFspTreeObject(object.pointer()))
        id = CZUBFileName(fsp->metadata.path).GetName(true);
    else if (const ZPFolderDiffTreeObject* item = fnAsFolderDiffTreeObject(object.pointer()))
        id = item->get_path().GetName(true);
    else
        return false;
    return !id.is_empty();
}

bool ZPVindleFoldersDocument::names_compared_sensitively(const ZPVindleFoldersDocument* document)
{
    // Without a document, names are compared without regard to case.
    return document && document->folders_options_ro().comparison.case_sensitive_names;
}

bool ZPVindleFoldersDocument::static_get_file_object_assoc_id(const ZPTreeObjectPtr& object,
                                                              ZubDescStr& id, void* document)
{
    if (!static_get_file_object_local_id(object, id, document))
        return false;
    // NFD gives an accented letter stored as one code point the same key as its base letter
    // followed by the accent. A failed conversion is thrown rather than returned as false, so it
    // is not mistaken for an object without a name.
    if (const ZubError code = ZubSystem::normalize_unicode(id, ZubSystem::ENormalizationNFD);
        code.code() >= 1000)
        throw code;
    // With the case option off, Readme.txt and README.TXT fold to the same key and are matched as
    // one item.
    if (!names_compared_sensitively(static_cast<ZPVindleFoldersDocument*>(document)))
        id.fold_case(1);
    return !id.is_empty();
}

// ---- Records ----------------------------------------------------------------------------------

ZPVindleFoldersDocument::ItemPosition
ZPVindleFoldersDocument::get_item_status(ZPFolderDiffTreeObject& object, bool refresh_presence)
{
    // Asked before the call below, which attaches a record to an object that has none; only a
    // newly attached record enters the path index.
    const bool attached = object.get_item_status() != nullptr;
    ItemPosition position = m_items.get_item_status(object);
    if (!attached)
        m_items.index_item(position);
    if (!refresh_presence)
        return position;
    SFolderItemComparisonState& identities = position->identities;
    for (int role = 0; role < kRoleCount; ++role)
    {
        const ZPFspTreeObject* fsp = object.get_fsp_role_item(role);
        // A role without an object gets default metadata, so the values of a vanished file do not
        // linger.
        position->metadata[role] = fsp ? fsp->metadata : IZPDCFileSystemItem::SFileMetaData();
        identities.present[role] = fsp && fsp->is_present();
        // The folder kind needs both presence and an answer of exactly 1. A folder in role 0 that
        // is missing in role 1 gives `present` 1, 0 and `kinds` 1, 0.
        identities.kinds[role] = fsp && fsp->is_present() && fsp->is_folder() == 1;
    }
    // Marks presence and kinds as known, which tells an item absent from a role apart from one
    // that was not looked at yet.
    identities.flags |= SFolderItemComparisonState::flag_presence |
                        SFolderItemComparisonState::flag_kinds;
    return position;
}

void ZPVindleFoldersDocument::remove_item_of(ZPFolderDiffTreeObject& object)
{
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status)
        return;
    ItemPosition position = m_items.position_of(status);
    if (position.IsEnd() || position.node() == m_items.root().node())
    {
        // The root record stays: it stands for the compared folders themselves.
        object.item_status_watcher().detach();
        status->object_link.detach();
        return;
    }
    // Both directions of the link are cut before the record goes, so the dying object and the
    // record no longer name each other.
    object.item_status_watcher().detach();
    status->object_link.detach();
    // Its counted total leaves the parent now; a pending entry of the record dies with it.
    status->displayed = false;
    // The parent is looked up while the record still has its place in the tree.
    const ItemPosition parent = m_items.tree().FatherIterator(position);
    process_differences_summary(position);
    // A parent counts a waiting child once, whatever the child's own number: a record with 3
    // pending takes only 1 off its parent.
    if (status->pending_work_count != 0)
        propagate_pending_count(parent, -1);
    // Comes last, because the steps above still use the position and the record's counts.
    m_items.remove_item(position);
}

void ZPVindleFoldersDocument::reset_mask_verdicts()
{
    ItemIterator node = m_management.root();
    const ItemIterator limit = node;
    // Starting at the root and bounded by it, the walk stays inside the presented tree, and an
    // empty tree ends it at once. Verdicts are set to unknown rather than computed here, which
    // makes the objects test their masks again.
    for (bool on = !node.IsEnd(); on; on = node.DepthMove(true, &limit))
        if (ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(node->object.pointer()))
            object->mask_exclusion = ZPFolderDiffTreeObject::mask_unknown;
}

void ZPVindleFoldersDocument::update_all_visibility()
{
    // Before load has made a root object there is nothing whose visibility could change.
    if (is_loaded())
        m_management.refresh_visibility(false);
}

void ZPVindleFoldersDocument::sort_again()
{
    if (is_loaded())
        m_management.re_sort_all();
}

ZubRunnableHandler* ZPVindleFoldersDocument::get_runnable_handler() const
{
    ZPVindleApp* app = get_application();
    // Callers must expect null when the document was set up without an application.
    return app ? app->get_runnable_handler() : nullptr;
}

// ---- Overrides ----------------------------------------------------------------------------------

const ZPVindleDocumentType* ZPVindleFoldersDocument::get_document_type() const
{
    return &ZPVindleFoldersDocumentType::instance();
}

const ZPVindleDocumentType* ZPVindleFoldersDocument::resolve_document_type(
    const IZPConfigurationObject*, NQUserInterface*, CZUBList<SSourceCachedInformation*>&)
{
    // The folder type stands whatever configuration or source caches are offered.
    return get_document_type();
}

ZubDescStr ZPVindleFoldersDocument::get_class() const
{
    return ZubDescStr("FolderDocument", ZUB_STR_END, ZubEnc::utf8);
}

const char* ZPVindleFoldersDocument::get_document_options_menu_name() const
{
    const std::int32_t gui = get_gui_type_value();
    // Relies on the comparison and merge modes lying together between gui_type_diff2 and
    // gui_type_merge3; other modes get an empty name, not null.
    return gui >= gui_type_diff2 && gui <= gui_type_merge3 ? "fnFoldersComparisonOptionsMenu" : "";
}

void ZPVindleFoldersDocument::gather_watched_urls(CZUBList<ZPUrlPtr>& urls)
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (const ZPUrlPtr& url = get_document_options().get_source(role).url)
            urls.AddTail(url);
}

bool ZPVindleFoldersDocument::is_usable(std::int32_t role) const
{
    // The range is tested first, so has_side is never asked about a role such as 5, which stands
    // for none.
    if (role < 0 || role >= kRoleCount || !has_side(role))
        return false;
    // The result counts as usable once its side is enabled, even when has_role denies it.
    return has_role(role) || role == kRoleResult;
}

bool ZPVindleFoldersDocument::is_role_usable_for(std::int32_t gui_type, std::int32_t role) const
{
    if (!is_usable(role))
        return false;
    if (role == kRoleResult && gui_type == gui_type_open)
        return false;
    // For merge2 and merge3 only the result passes: a usable role 0 gives false there, the usable
    // result gives true.
    return role == kRoleResult || (gui_type != gui_type_merge2 && gui_type != gui_type_merge3);
}

int ZPVindleFoldersDocument::detach_sub_document(ZPVindleDocument* document)
{
    // Null and a document linked to another container throw alike, so callers have to be sure of
    // the link first.
    if (!document || document->get_document_options().container_document != this)
        throw ZubError(1003, "trying to detach a document which is not linked to a folder "
                             "comparison.");
    document->get_document_options_w().container_document = nullptr;
    document->change_output_options(document->get_output_options(), nullptr, false, false);
    return 0;
}

void ZPVindleFoldersDocument::last_coordinator_unregistered()
{
    // Goes through m_services, so services installed with set_services get the request in place of
    // the document's own scheduler.
    m_services->forget_pending_comparisons();
}

ZubDescStr ZPVindleFoldersDocument::get_output_display_name(bool, std::int32_t) const
{
    return get_title(false, merge_format_none);
}

ZubError ZPVindleFoldersDocument::find_document_for_format(bool, std::int32_t, SNQUserSettings*,
                                                           NQUserInterface*,
                                                           ZPVindleDocumentExportOptions*,
                                                           ZubSmartPtr<ZPVDDocument>& document)
{
    // No format has a document here: the caller gets success with an empty pointer and has to test
    // the pointer, not the code.
    document.empty();
    return ZubError();
}

// ---- The records' view ---------------------------------------------------------------------------

bool ZPVindleFoldersDocument::is_three_way() const
{
    const std::int32_t gui = get_gui_type_value();
    return gui == gui_type_diff3 || gui == gui_type_merge3;
}

const ZPVDFoldersDiffOptions& ZPVindleFoldersDocument::folders_options_ro() const
{
    static const ZPVDFoldersDiffOptions defaults;
    const SZPVindleAllDocumentsOptions* set = m_full_options->alldocs_options.pointer();
    if (!set)
        return defaults;
    // The look-up is repeated only when the set is another object or its revision moved, for
    // example from 7 to 8. A null result is remembered too, and the defaults are then given
    // without a new search.
    if (set != m_folders_options_set || set->document_types.revision() != m_folders_options_revision)
    {
        m_folders_options = fnGetFoldersDiffOptionsRo(*set);
        m_folders_options_set = set;
        m_folders_options_revision = set->document_types.revision();
    }
    return m_folders_options ? *m_folders_options : defaults;
}

bool ZPVindleFoldersDocument::is_output_role(int role) const
{
    // The range test comes first, so a role of 5 answers false instead of reading a source that
    // does not exist.
    return role >= 0 && role < kRoleCount && get_document_options().get_source(role).output;
}

// ---- Presentation ---------------------------------------------------------------------------------

const ZPGuiObjectManagement::Columns& ZPVindleFoldersDocument::get_columns(const SPContext& context)
{
    // A context without usage is treated like a source view and gets the source columns.
    return context.usage && context.usage->role == kRoleResult ? m_result_columns : m_columns;
}

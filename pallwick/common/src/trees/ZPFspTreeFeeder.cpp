// The file-system-path feeder: roots, plain and filtered listings, polling, and the
// metadata events of watched folders.
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

namespace
{
using Metadata = IZPDCFileSystemItem::SFileMetaData;

// Attempts before the global critical section blocks.
constexpr int global_lock_spins = 20;
} // namespace

// ---- FilterCtxt -----------------------------------------------------------------------

ZPFspTreeFeeder::FilterCtxt::FilterCtxt(const SFilterTreeFeedingRule& rule,
                                        ZPFspTreeFeeder* feeder, ZPFspTreeCtxt* tree_context)
    : rule(rule), feeder(feeder), tree_context(tree_context), tree_context_link(this, tree_context)
{
}

// The link goes first, so that a mask change cannot arrive here while this object's own watchers
// are being taken down.
ZPFspTreeFeeder::FilterCtxt::~FilterCtxt()
{
    tree_context_link.detach();
    kill_watchable();
}

// The outer rule's context is this object and not the tree context, so whoever watches the rule's
// context hears of new masks through this forwarding.
void ZPFspTreeFeeder::FilterCtxt::object_property_changed(ZubWatcherBase*,
                                                          EFOPropertyClass property_class)
{
    notify_watchers(ZPObjectPropertyChangedEvent(property_class));
}

// ---- Feeder ------------------------------------------------------------------------------

ZPFspTreeFeeder::ZPFspTreeFeeder()
    : event_queue(new IZPDCFileSystem::MetadataEventQueue()), m_filter_contexts(ZubSmartPtr<FilterCtxt>(), 80, 4)
{
}

ZPFspTreeFeeder::~ZPFspTreeFeeder()
{
    // Watchers are cut off before the contexts, the pending listings and the queue are taken
    // apart, so none is called on a half-emptied feeder.
    kill_watchable();
    for (auto it = m_filter_contexts.Begin(); it.GetCell(); ++it)
    {
        FilterCtxt* filter_context = it.GetCell()->value.pointer();
        if (!filter_context)
            continue;
        filter_context->tree_context_link.detach();
        filter_context->tree_context.empty();
        // get_filter_ctxt makes the rule inside a context refer to that same context. Unless this
        // circle is opened here, emptying the dictionary would not release the context.
        filter_context->rule.outer_rule.context.empty();
    }
    // Emptied in the body, while every member still exists: `m_live_requests` is declared after
    // `pending` and would be destroyed before it, yet a dying request has to take itself out of
    // that set.
    pending.Empty();
    event_queue.empty();
    m_filter_contexts.Empty();
}

ZPTreeObjectPtr ZPFspTreeFeeder::create_root_object(const ZPUrlPtr& url, NQUserInterface* ui)
{
    if (!url)
        return ZPTreeObjectPtr();
    Metadata metadata;
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        if (item)
            metadata = item->get_metadata(0x149, false, ui);
        else
        {
            metadata.deleted = true;
            metadata.flags |= Metadata::present_deleted;
        }
    }
    catch (const ZubError& failure)
    {
        // The failure travels with the root, whose get_error gives it back, so a URL that cannot
        // be bound or read still yields a root object.
        metadata.in_error = ZubDescriptiveError(failure);
    }
    return ZPTreeObjectPtr(new ZPFspTreeObject(true, url, metadata));
}

bool ZPFspTreeFeeder::tf_may_have_children(const SFContext&, const ZPTreeObjectPtr& object)
{
    const ZPFspTreeObject* fsp = fnAsFspTreeObject(object.pointer());
    // An undetermined kind (2) passes as well as a folder (1); only a certain non-folder (0) is
    // refused. may_be_listed stands last because it may have to build the item's URL.
    return fsp && fsp->is_folder() != 0 && fsp->is_present() && fsp->may_be_listed();
}

bool ZPFspTreeFeeder::tf_is_parent_for_rule(const SFContext&, const ZPTreeObjectPtr& object)
{
    return fnAsFspTreeObject(object.pointer()) != nullptr;
}

// A filtered listing passes through here twice. Rule 1 hands the parent to `filter_feeder` under
// the FilterCtxt's outer rule; the inner rule registered there names this feeder with id 2, which
// reaches the plain listing below. Any other id, or no rule at all, gives no children and leaves
// `request` as it was.
ZubError ZPFspTreeFeeder::tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                                          CZUBList<ZPTreeObjectPtr>& children,
                                          ZPRequestPtr& request)
{
    const int rule_id = context.rule ? context.rule->rule_id : -1;
    if (rule_id == 1)
    {
        const ZPObjectPtr context_object = get_rule_context(*context.rule, parent);
        ZPFspTreeCtxt* tree_context = fnAsFspTreeCtxt(context_object.pointer());
        // A rule 1 without a tree context falls through to the plain listing, so its children come
        // unfiltered.
        if (tree_context)
        {
            const ZubSmartPtr<FilterCtxt> filter_context =
                get_filter_ctxt(ZubSmartPtr<ZPFspTreeCtxt>(tree_context));
            SFContext outer;
            outer.receiver = this;
            outer.rule = &filter_context->rule.outer_rule;
            outer.freshness_date = context.freshness_date;
            outer.user_interface = context.user_interface;
            return filter_feeder.tf_get_children(outer, parent, children, request);
        }
    }
    else if (rule_id != 2)
        return 0;

    ZPFspTreeObject* folder = fnAsFspTreeObject(parent.pointer());
    if (!folder || !folder->may_be_listed())
        return 0;
    const ZPUrlPtr url = folder->get_listing_url();
    ZubSmartPtr<IZPDCFileSystemItem> item;
    IZPDCFolder* facet = fnBindFolder(url, item);
    // `request` stays unset here, which suits a parent that tf_may_have_children denies as well;
    // one that it admits gets the finished empty listing below.
    if (!facet && !tf_may_have_children(context, parent))
        return 0;
    const ZubSmartPtr<ZPFspFolderRequest> listing(new ZPFspFolderRequest(this, folder));
    if (!facet)
    {
        // An item said to have children (its kind unknown: listings without kinds, a link
        // whose target cannot be read) that binds as no folder: an empty listing, finished,
        // so that a caller told it may have children is answered instead of waiting for a
        // request that never comes.
        listing->finish_listing();
        request.set(listing.pointer());
        return 0;
    }
    // The watch is placed before the contents are read, so that a change made in between is queued
    // instead of lost. The listing's address goes along as the tag by which
    // process_next_metadata_event finds the request again.
    if (watch_folders)
    {
        if (const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system())
        {
            try
            {
                (void)fs->watch_item(url, event_queue,
                                     recursive ? IZPDCFileSystem::ERecursivity(-1)
                                               : IZPDCFileSystem::watch_folder,
                                     listing->keep_alive, listing.pointer());
            }
            catch (const ZubError&)
            {
                // A watch the file system refuses leaves the listing unwatched.
                ZubError::clear_thread_description();
            }
        }
    }
    try
    {
        // No date asked: any listing will do. An unset date would be kept as the listing's
        // date by the file system, which then takes its next listing for the first one and
        // reports no differences.
        const ZubDate oldest = context.freshness_date && !context.freshness_date->is_null()
                                   ? *context.freshness_date
                                   : ZubDate::get_infinite_past();
        listing->contents =
            facet->get_contents(oldest, context.user_interface, listing->runnable, recursive);
    }
    catch (const ZubError& failure)
    {
        listing->error = ZubDescriptiveError(failure);
        // Without a runnable the test below takes the finished branch, so a failed read is
        // answered at once with a request that carries the error and does not wait in `pending`.
        listing->runnable.empty();
        listing->contents.empty();
    }
    // No runnable, or one already finished, means that the children can be handed over in this
    // call. Otherwise `children` stays as it came and poll_pending_requests finishes the listing
    // later. The caller gets the request in both cases.
    if (!listing->runnable || listing->runnable->is_task_finished())
    {
        listing->finish_listing();
        listing->get_results(children);
    }
    else
        pending.AddTail(listing);
    request.set(listing.pointer());
    return 0;
}

bool ZPFspTreeFeeder::poll_pending_requests()
{
    for (auto* node = pending.Begin().node(); node;)
    {
        // Taken before the node may be removed, since a removed node can no longer be asked for
        // its successor.
        auto* next = node->next;
        ZPFspFolderRequest* listing = node->value.pointer();
        // A count of 1 is the reference held by `pending` itself: nobody waits for the listing any
        // more, so it is dropped without being finished.
        if (listing->get_ref_count(0) == 1 || !listing->runnable)
            pending.remove_node(node);
        else if (listing->runnable->is_task_finished())
        {
            // Removing the node gives up the list's reference, so this one keeps the request alive
            // through finish_listing. The return right after it also means that `next` is not used
            // once finish_listing has run, whatever that did to `pending`.
            const ZubSmartPtr<ZPFspFolderRequest> held(listing);
            pending.remove_node(node);
            held->finish_listing();
            return true;
        }
        node = next;
    }
    return false;
}

bool ZPFspTreeFeeder::process_next_metadata_event()
{
    // While a hold is in force the events stay queued in their order; release_event_hold applies
    // them later.
    if (event_hold_count != 0 || !event_queue)
        return false;
    ZPUrlPtr folder_url;
    Metadata metadata;
    ZubSmartPtr<ZPFspFolderRequest> request;
    {
        // The event is destroyed after the lock is released.
        CZUBList<IZPDCFileSystem::MetadataEvent> taken;
        // The lock covers the look-up of the request as well as the queue. unregister_request
        // needs the same lock, so a request found in the set cannot leave it before the reference
        // is taken.
        ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
        locker.lock(-1, global_lock_spins);
        auto* node = event_queue->events.Begin().node();
        if (!node)
            return false;
        // The node is moved into `taken` and not copied, so `node` stays valid for the reads below
        // while the queue no longer holds it.
        taken.chain_at_end(event_queue->events.unchain(node));
        folder_url = ZPUrlPtr(node->value.url.pointer());
        metadata = node->value.metadata;
        // A request that died meanwhile is not in the set: its event is dropped.
        if (m_live_requests.count(node->value.tag) != 0)
        {
            // The tag is cast only after its address was found in the set; until then it may point
            // to a request that is gone.
            auto* live = static_cast<ZPFspFolderRequest*>(node->value.tag);
            // A request whose last release is under way is left alone.
            if (live->get_ref_count(0) > 0)
                request = live;
        }
        // Released before the event is applied, because that calls watchers, and they should not
        // run under a lock shared with the file system's threads.
        locker.release();
    }
    if (request)
        apply_metadata_event(request.pointer(), folder_url, metadata);
    // True also for an event that was dropped: it says that one was taken, and the loop in
    // process_metadata_events would otherwise stop with events still queued.
    return true;
}

void ZPFspTreeFeeder::process_metadata_events()
{
    while (process_next_metadata_event())
    {
    }
}

void ZPFspTreeFeeder::release_event_hold()
{
    // The old value is compared, the new one stored. With two holds the first release sees 2 and
    // only lowers the count to 1; the second sees 1, leaves 0 and drains the queue. The count must
    // be 0 by then, or process_next_metadata_event would refuse to work.
    if (event_hold_count-- == 1)
        process_metadata_events();
}

void ZPFspTreeFeeder::apply_metadata_event(ZPFspFolderRequest* request, const ZPUrlPtr& folder_url,
                                           const Metadata& metadata)
{
    const bool deleted = metadata.is_deleted();
    // Serves first as the key for the search by path and, when nothing is found and the item
    // exists, becomes the new object of the listing itself.
    const ZubSmartPtr<ZPFspTreeObject> probe(new ZPFspTreeObject(false, folder_url, metadata));
    auto found = request->objects_by_path.find(probe);
    if (!found.is_end())
    {
        // A reference of its own, because removing the entry gives up the one in the set while the
        // notification still needs the object.
        const ZubSmartPtr<ZPFspTreeObject> object = *found;
        if (deleted)
        {
            request->objects_by_path.remove(found);
            request->notify_watchers(
                ZPRequestEvent(zpre_object_removed, ZPObjectPtr(object.pointer())));
        }
        else
            object->update_metadata(metadata, false);
        return;
    }
    // The removal of an item the listing never had, or has already lost, changes nothing and is
    // not reported.
    if (deleted)
        return;
    request->objects_by_path.insert(probe);
    request->notify_watchers(ZPRequestEvent(zpre_object_added, ZPObjectPtr(probe.pointer())));
}

// Contexts are told apart by address, so two tree contexts with equal masks get a FilterCtxt each,
// while repeated listings with one context share a single registered rule.
ZubSmartPtr<ZPFspTreeFeeder::FilterCtxt> ZPFspTreeFeeder::get_filter_ctxt(
    const ZubSmartPtr<ZPFspTreeCtxt>& tree_context)
{
    auto found = m_filter_contexts.Find(tree_context);
    if (found.GetCell() && found.GetCell()->value)
        return found.GetCell()->value;
    SFilterTreeFeedingRule rule;
    rule.filter = &static_filter_on_filename;
    // Id 2 sends the inner listing to the plain branch of tf_get_children. With id 1 it would come
    // back to the filter again and again.
    rule.inner_rule.rule_id = 2;
    rule.inner_rule.feeder = this;
    const ZubSmartPtr<FilterCtxt> created(new FilterCtxt(rule, this, tree_context.pointer()));
    m_filter_contexts[tree_context] = created;
    // The filter function receives this context and casts it back to the FilterCtxt to find the
    // masks, so it is filled in before the rule is registered below.
    created->rule.outer_rule.context.set(created.pointer());
    created->feeder = this;
    filter_feeder.set_rule(created->rule);
    return created;
}

bool ZPFspTreeFeeder::filter_one_filename(ZPFspTreeFeeder*, const ZPTreeObjectPtr& child,
                                          FilterCtxt* filter_context)
{
    ZPFspTreeObject* object = fnAsFspTreeObject(child.pointer());
    if (!object)
        throw ZubError(1003, "filter_one_filename");
    // Without a context there are no masks to test, and the child is kept.
    if (!filter_context || !filter_context->tree_context)
        return true;
    // A child of undetermined kind (2) is tested as a folder, like a certain one (1); only 0 goes
    // to the file masks.
    const CZUBFileMasks::EGroup group =
        object->is_folder() == 0 ? CZUBFileMasks::EFiles : CZUBFileMasks::EFolders;
    return filter_context->tree_context->masks.Accepts(group, object->metadata.path);
}

bool ZPFspTreeFeeder::static_filter_on_filename(const ZPTreeObjectPtr& child,
                                                const ZPObjectPtr& filter_context)
{
    // A context of another type gives null, and filter_one_filename then lets every file-system
    // object pass.
    auto* context = dynamic_cast<FilterCtxt*>(filter_context.pointer());
    return filter_one_filename(context ? context->feeder : nullptr, child, context);
}

void ZPFspTreeFeeder::rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                                          bool added)
{
    // The tag is an untyped value read as a ZPRequest address without a check, so whoever sets up
    // the watcher must have stored exactly that pointer type, or nothing.
    auto* request = watcher ? reinterpret_cast<ZPRequest*>(watcher->get_tag()) : nullptr;
    if (request)
        request->notify_watchers(
            ZPRequestEvent(added ? zpre_object_added : zpre_object_removed, object));
}

void ZPFspTreeFeeder::register_request(ZPFspFolderRequest* request)
{
    ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
    locker.lock(-1, global_lock_spins);
    // The set holds bare addresses and no references, so being registered does not keep a request
    // alive.
    m_live_requests.insert(request);
}

void ZPFspTreeFeeder::unregister_request(ZPFspFolderRequest* request)
{
    ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
    locker.lock(-1, global_lock_spins);
    // Once the lock is released, an event still queued for this request finds no entry and is
    // dropped.
    m_live_requests.erase(request);
}

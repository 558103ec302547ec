// Folder requests: starting, finishing and renewing the listing of one folder.
#include "pallwick/common/src/trees/ZPFspFolderRequest.h"

#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

// Lists one folder and keeps its items in a tree ordered by path. A request registers with its
// feeder, and reach_completion_state starts a listing when the present one is too old. If the
// listing is done at once, finish_listing runs directly; otherwise the request joins the feeder's
// pending list until it is finished later. finish_listing records the outcome and imports the
// contents before it tells the watchers, so they read a finished state. Destruction cancels a
// running listing and withdraws the request from a feeder that still exists.
int ZPFspFolderRequest::MetadataComparator::operator()(const ZubSmartPtr<ZPFspTreeObject>& a,
                                                       const ZubSmartPtr<ZPFspTreeObject>& b) const
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return a->metadata.path.Compare(b->metadata.path, 0);
}

ZPFspFolderRequest::ZPFspFolderRequest(ZPFspTreeFeeder* feeder, ZPFspTreeObject* folder)
    : ZPAtomicCounted<ZPRequest>(feeder, folder)
{
    if (feeder)
        feeder->register_request(this);
}

ZPFspFolderRequest::~ZPFspFolderRequest()
{
    keep_alive.empty();
    if (runnable)
    {
        runnable->cancel();
        runnable.empty();
    }
    contents.empty();
    objects_by_path.empty();
    if (ZPFspTreeFeeder* feeder = get_feeder())
    {
        feeder->unregister_request(this);
        forget_events();
    }
}

ZPFspTreeFeeder* ZPFspFolderRequest::get_feeder() const
{
    // The static_cast relies on the constructor, which accepts no other kind of feeder.
    return static_cast<ZPFspTreeFeeder*>(feeder_link.get_watched_object());
}

void ZPFspFolderRequest::set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                                            ZPObject*)
{
    freshness_date = date;
    (void)reach_completion_state(user_interface, nullptr);
}

bool ZPFspFolderRequest::is_completion_reached(ZubDescriptiveError* out, ZPObject*)
{
    if (out)
        *out = error;
    return !runnable;
}

ZubError ZPFspFolderRequest::reach_completion_state(NQUserInterface* user_interface, ZPObject*)
{
    if (runnable && !runnable->is_task_finished())
        return 0;
    // A listing of 10:00 serves a wanted date of 09:00 or 10:00, or none at all; a wanted date of
    // 10:05 lists again. A null listing date means nothing has been listed yet.
    if (!listing_date.is_null() &&
        (freshness_date.is_null() || ZubDate::compare(freshness_date, listing_date) <= 0))
        return 0;
    if (!object_link.get_watched_object())
        return 0;
    ZubSmartPtr<IZPDCFileSystemItem> item;
    IZPDCFolder* folder = fnBindFolder(get_folder_url(), item);
    if (!folder)
        return 0;
    ZPFspTreeFeeder* feeder = get_feeder();
    folder->refresh_contents(freshness_date, user_interface, runnable, feeder && feeder->recursive);
    if (!runnable || runnable->is_task_finished())
        finish_listing();
    else if ((feeder = get_feeder()))
        feeder->pending.AddTail(ZubSmartPtr<ZPFspFolderRequest>(this));
    return 0;
}

void ZPFspFolderRequest::get_results(CZUBList<ZPTreeObjectPtr>& out) const
{
    for (auto it = objects_by_path.Begin(); !it.is_end(); ++it)
        out.AddTail(ZPTreeObjectPtr(it->pointer()));
}

void ZPFspFolderRequest::get_results(CZUBList<ZPObjectPtr>& out) const
{
    for (auto it = objects_by_path.Begin(); !it.is_end(); ++it)
        out.AddTail(ZPObjectPtr(it->pointer()));
}

bool ZPFspFolderRequest::finish_listing()
{
    if (runnable)
        error = ZubDescriptiveError(runnable->get_completion_state());
    listing_date = ZubDate::now();
    // With both dates equal, the next reach_completion_state returns early until a later date is
    // set.
    freshness_date = listing_date;
    // Dropped after its state was read and before the watchers are told, so is_completion_reached
    // already answers true in their handlers.
    runnable.empty();
    if (contents)
        import_contents();
    // Without watchers the result is false, though the error, dates and objects have been updated
    // by then.
    if (watched().count_watchers() == 0)
        return false;
    // Held: a watcher may release the last reference while it is told.
    const ZPRequestPtr self(this);
    CZUBList<ZPObjectPtr> results;
    get_results(results);
    notify_watchers(ZPRequestEvent(zpre_renewed, results));
    notify_watchers(ZPRequestEvent(zpre_completion_reached));
    return true;
}

void ZPFspFolderRequest::import_contents()
{
    const ZPUrlPtr folder_url = get_folder_url();
    const long count = contents->count();
    for (long i = 0; i < count; ++i)
    {
        const ZubSmartPtr<ZPFspTreeObject> object(
            new ZPFspTreeObject(false, folder_url, contents->item(i)));
        objects_by_path.insert(object);
    }
    contents.empty();
}

ZPUrlPtr ZPFspFolderRequest::get_folder_url() const
{
    ZPFspTreeObject* object = fnAsFspTreeObject(object_link.get_watched_object());
    return object ? object->get_listing_url() : ZPUrlPtr();
}

void ZPFspFolderRequest::forget_events()
{
    if (ZPFspTreeFeeder* feeder = get_feeder(); feeder && feeder->event_queue)
        feeder->event_queue->remove_events_of(this);
}

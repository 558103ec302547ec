// ZPFspFolderRequest: the request for the listing of one folder, its items sorted by path.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/common/src/trees/ZPRequest.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

class ZPFspTreeFeeder;

// Made by a ZPFspTreeFeeder (`feeder_link`) for a folder object (`object_link`). States:
// running (a runnable is held and not finished), finished but not completed (waiting for a
// poll of the feeder), complete (no runnable; dates set). Main thread; the listing runs on
// the file system's threads and is only looked at here.
class ZPFspFolderRequest : public ZPAtomicCounted<ZPRequest>
{
public:
    // By metadata path, as file names without case folding; empty pointers first.
    struct MetadataComparator
    {
        int operator()(const ZubSmartPtr<ZPFspTreeObject>& a,
                       const ZubSmartPtr<ZPFspTreeObject>& b) const;
    };
    using ObjectTree = ZubRBTree<ZubSmartPtr<ZPFspTreeObject>, MetadataComparator>;

    ZPFspFolderRequest(ZPFspTreeFeeder* feeder, ZPFspTreeObject* folder);
    // Ends the watch, cancels a running listing, and removes the queued events of this
    // request from the feeder's queue.
    ~ZPFspFolderRequest() override;

    // Stores the date, then `reach_completion_state`.
    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override;
    // The recorded error; true when no runnable is held (a finished one still counts until a
    // poll finishes it).
    bool is_completion_reached(ZubDescriptiveError* error, ZPObject* context) override;
    // Lists again when a fresher state than the listing date is wanted; a bind failure
    // raises. Always 0.
    ZubError reach_completion_state(NQUserInterface* user_interface, ZPObject* context) override;

    // Appends every object in path order, each with a link of no receiver.
    void get_results(CZUBList<ZPTreeObjectPtr>& out) const;
    void get_results(CZUBList<ZPObjectPtr>& out) const;
    // Records the runnable's outcome, dates the listing, imports the contents and tells the
    // watchers 1003 (all objects) then 1005; true when it had a watcher to tell.
    bool finish_listing();
    // Moves the listed contents into the objects (a path already present stays).
    void import_contents();
    // The URL to list: the object's own for a root or an object without URL, else the item's
    // URL in its folder; empty without a file-system object.
    ZPUrlPtr get_folder_url() const;
    // Removes this request's events from the feeder's queue.
    void forget_events();

    // The feeder, null once it is gone.
    ZPFspTreeFeeder* get_feeder() const;

    ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep_alive;
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFolderContents> contents;
    ZubDescriptiveError error;
    ZubDate listing_date;
    ZubDate freshness_date;
    ObjectTree objects_by_path;
};

// ZPFspTreeFeeder: feeds trees with the items of folders of the virtual file system, plain
// (rule id 2) or through the file masks of a ZPFspTreeCtxt (rule id 1); makes side roots,
// watches listed folders, polls pending listings and applies the file system's events.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "pallwick/common/src/trees/ZPFilterTreeFeeder.h"
#include "pallwick/common/src/trees/ZPFspFolderRequest.h"
#include "pallwick/common/src/trees/ZPFspTreeCtxt.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

#include <unordered_set>

// Main thread. The event queue is the one structure shared with the file system's threads.
class ZPFspTreeFeeder : public ZPTreeFeeder
{
public:
    // One per tree context a filtered listing has met: the filter rule registered for it.
    class FilterCtxt : public ZPAtomicCounted<ZPObject>, public IZPObjectEvents
    {
    public:
        FilterCtxt(const SFilterTreeFeedingRule& rule, ZPFspTreeFeeder* feeder,
                   ZPFspTreeCtxt* tree_context);
        ~FilterCtxt() override;
        using IZPObjectEvents::object_property_changed;
        // Passes a change of the tree context's masks on to its own watchers.
        void object_property_changed(ZubWatcherBase* watcher,
                                     EFOPropertyClass property_class) override;

        SFilterTreeFeedingRule rule;
        ZPFspTreeFeeder* feeder;
        ZubSmartPtr<ZPFspTreeCtxt> tree_context;
        ZubWatcher<ZPFspTreeCtxt> tree_context_link;
    };

    ZPFspTreeFeeder();
    ~ZPFspTreeFeeder() override;

    // The root of a side: empty for an empty URL; a missing item has the deleted flag; a
    // bind or read failure is kept in the metadata.
    static ZPTreeObjectPtr create_root_object(const ZPUrlPtr& url, NQUserInterface* ui);

    bool tf_may_have_children(const SFContext& context, const ZPTreeObjectPtr& object) override;
    ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                             CZUBList<ZPTreeObjectPtr>& children, ZPRequestPtr& request) override;
    bool tf_is_parent_for_rule(const SFContext& context, const ZPTreeObjectPtr& object) override;
    bool tf_poll_for_request_completions() override { return poll_pending_requests(); }

    // Completes at most one finished pending listing (true then); drops abandoned ones.
    bool poll_pending_requests();
    // Applies the oldest queued event (true) unless events are held or none is queued.
    bool process_next_metadata_event();
    void process_metadata_events();
    // Ends one hold; the last one applies every queued event.
    void release_event_hold();

    ZubSmartPtr<FilterCtxt> get_filter_ctxt(const ZubSmartPtr<ZPFspTreeCtxt>& tree_context);
    // Whether `child` passes the masks of the FilterCtxt's tree context; 1003
    // "filter_one_filename" for a child that is not a file-system object.
    static bool filter_one_filename(ZPFspTreeFeeder* feeder, const ZPTreeObjectPtr& child,
                                    FilterCtxt* filter_context);
    static bool static_filter_on_filename(const ZPTreeObjectPtr& child,
                                          const ZPObjectPtr& filter_context);

    void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                             bool added) override;

    // Folder requests register themselves here; events whose cookie is not registered are
    // dropped (a listing thread may still queue one after the request died).
    void register_request(ZPFspFolderRequest* request);
    void unregister_request(ZPFspFolderRequest* request);

    ZPFilterTreeFeeder filter_feeder;
    bool watch_folders = true;
    bool recursive = false;
    int event_hold_count = 0;
    ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue> event_queue;
    CZUBList<ZubSmartPtr<ZPFspFolderRequest>> pending;

private:
    void apply_metadata_event(ZPFspFolderRequest* request, const ZPUrlPtr& folder_url,
                              const IZPDCFileSystemItem::SFileMetaData& metadata);

    struct SCtxtHash
    {
        std::uint32_t operator()(const ZubSmartPtr<ZPFspTreeCtxt>& key) const noexcept
        {
            return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key.pointer()) >> 4);
        }
    };
    struct SCtxtEqual
    {
        bool operator()(const ZubSmartPtr<ZPFspTreeCtxt>& a,
                        const ZubSmartPtr<ZPFspTreeCtxt>& b) const noexcept
        {
            return a.pointer() == b.pointer();
        }
    };
    CZUBDictionary<ZubSmartPtr<ZPFspTreeCtxt>, ZubSmartPtr<FilterCtxt>, SCtxtHash, SCtxtEqual>
        m_filter_contexts;
    // Touched on the main thread, read and changed under the global critical section.
    std::unordered_set<const void*> m_live_requests;
};

// Document events: clones and dispatch by code.
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "tests/pallwick/vindle/src/document/DocumentEventsRecorder.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Recorder = vindle_test::DocumentEventsRecorder<IZPVDDocumentEvents>;

// The document events plus the base document's reopening.
class BaseRecorder : public IZPBaseDocumentEvents
{
public:
    // Names land here in order of arrival, so comparing the whole vector checks order, missing
    // calls and extra calls together.
    std::vector<std::string> calls;
    void vdde_replaced_with_unrelated_data(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("replaced");
    }
    void bde_document_reopened(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("reopened");
    }
    void object_property_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("property");
    }
};

// Only an object's own events.
class ObjectRecorder : public IZPObjectEvents
{
public:
    std::vector<std::string> calls;
    void object_property_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("property");
    }
    void vw_destroyed(ZubWatcherBase*) override { calls.push_back("destroyed"); }
};
} // namespace

// Each interface routes the codes it knows and ignores the rest; 2056 reaches only the base
// document's receiver, and the unrelated-data event is an ordinary 2005.
TEST(ZPVDDocumentEvents, InterfacesOfObjectsAndBaseDocuments)
{
    // The temporary event dies at the end of this statement, so the checks below look only at the
    // clone. The clone belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ZubWatcherEvent> unrelated(ZPVDDocumentUnrelatedDataEvent().clone());
    EXPECT_EQ(2005, unrelated->get_id());
    EXPECT_NE(nullptr, dynamic_cast<ZPVDDocumentUnrelatedDataEvent*>(unrelated.get()));

    BaseRecorder base;
    ZubWatcherBase base_watcher(&base);
    // Four codes go in and three names come out: 2056 gives "reopened", 2005 "replaced", 1000
    // "property", and 2006 leaves no trace.
    for (int code : {2056, 2005, 1000, 2006})
        base.vw_process_event(&base_watcher, ZubWatcherEvent(code));
    EXPECT_EQ((std::vector<std::string>{"reopened", "replaced", "property"}), base.calls);

    Recorder document;
    ZubWatcherBase document_watcher(&document);
    // The same 2056 that the base document's receiver just answered must fall through here without
    // a call.
    document.vw_process_event(&document_watcher, ZubWatcherEvent(2056));
    EXPECT_TRUE(document.calls.empty());

    ObjectRecorder object;
    ZubWatcherBase object_watcher(&object);
    // 2005 and 2000 are document codes and are dropped by the object's receiver; 1000 and 0 belong
    // to every object and give "property" and "destroyed".
    for (int code : {2005, 2000, 1000, 0})
        object.vw_process_event(&object_watcher, ZubWatcherEvent(code));
    EXPECT_EQ((std::vector<std::string>{"property", "destroyed"}), object.calls);
}

TEST(ZPVDDocumentEvents, ClonesCarryCodeAndStateAndOutliveTheOriginal)
{
    std::unique_ptr<ZubWatcherEvent> copy;
    {
        // State 1 differs from the default of 2 checked below, so a clone that rebuilt a default
        // event instead of copying the state would fail.
        ZPVindleDocumentSavedEvent saved(1);
        copy.reset(saved.clone());
    }
    ASSERT_EQ(2000, copy->get_id());
    // The cast shows that the clone kept its derived class. The state lives only there, so a clone
    // sliced to the base would still have code 2000 but no state to read.
    auto* saved = dynamic_cast<ZPVindleDocumentSavedEvent*>(copy.get());
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ(1u, saved->get_saved_state());
    EXPECT_EQ(2u, ZPVindleDocumentSavedEvent().get_saved_state());

    std::unique_ptr<ZubWatcherEvent> closed(ZPVDDocumentBeingClosedEvent().clone());
    EXPECT_EQ(2001, closed->get_id());
    EXPECT_NE(nullptr, dynamic_cast<ZPVDDocumentBeingClosedEvent*>(closed.get()));
}

TEST(ZPVDDocumentEvents, DispatchByCode)
{
    struct Row
    {
        int code;
        const char* call; // null: ignored
    };
    // 2000 is left out because its receiver is handed a state, which a plain ZubWatcherEvent built
    // from a code does not carry; it is sent after the loop. 2002 and 2003 share one receiver, and
    // the recorder adds the code to tell them apart.
    const Row rows[] = {{2001, "closed"},    {2002, "reload:2002"}, {2003, "reload:2003"},
                        {2004, "snapshots"}, {2005, "replaced"},    {1000, "property"},
                        {0, "destroyed"},    {2006, nullptr},       {1999, nullptr},
                        {50, nullptr}};
    for (const Row& row : rows)
    {
        // A new recorder for each row keeps calls of earlier rows out of the comparison.
        Recorder recorder;
        ZubWatcherBase watcher(&recorder);
        recorder.vw_process_event(&watcher, ZubWatcherEvent(row.code));
        if (row.call)
            EXPECT_EQ(std::vector<std::string>{row.call}, recorder.calls) << row.code;
        else
            EXPECT_TRUE(recorder.calls.empty()) << row.code;
    }
    Recorder recorder;
    ZubWatcherBase watcher(&recorder);
    // The state travels inside the event: 2 goes in and comes out as "saved:2".
    recorder.vw_process_event(&watcher, ZPVindleDocumentSavedEvent(2));
    EXPECT_EQ(std::vector<std::string>{"saved:2"}, recorder.calls);
}

TEST(ZPVDDocumentEvents, WatchersOfADocumentHearEachEventOnce)
{
    Recorder recorder;
    // The watcher is declared outside the block so that it outlives the document and can still be
    // asked about its link afterwards.
    ZubWatcher<ZPVDDocument> watcher(&recorder);
    {
        vindle_test::ZPVDTestDocument document;
        watcher.set_watched_object(&document);
        document.notify_watchers(ZPVDDocumentBeingClosedEvent());
        document.notify_watchers(ZPVindleDocumentSavedEvent(2));
        // Exactly two entries for two notifications: a watcher linked twice would show doubles
        // here.
        EXPECT_EQ((std::vector<std::string>{"closed", "saved:2"}), recorder.calls);
    }
    // The destruction is told while the document is whole.
    EXPECT_EQ("destroyed", recorder.calls.back());
    // The dying document also unlinked the watcher, which therefore holds no pointer to a dead
    // object.
    EXPECT_FALSE(watcher.is_chained());
}

TEST(ZPVDDocumentEvents, DeferredDeliveryKeepsTheEventClass)
{
    // Collects the delivery runnables; they run when the test says.
    class Handler : public ZubRunnableHandler
    {
    public:
        // Holding smart pointers keeps the runnables alive after notify_watchers_async returns,
        // until the loop below runs them.
        std::vector<ZubSmartPtr<ZubRunnable>> runnables;
        void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override
        {
            runnables.push_back(runnable);
        }
    } handler;
    Recorder recorder;
    vindle_test::ZPVDTestDocument document;
    ZubWatcher<ZPVDDocument> watcher(&recorder, &document);
    {
        // Both events are gone before any runnable runs, so each delivery needs its own copy. That
        // copy must keep the derived class, or the state in "saved:2" would be lost.
        ZPVindleDocumentSavedEvent saved(2);
        document.notify_watchers_async(&handler, saved);
        document.notify_watchers_async(&handler, ZPVDDocumentBeingClosedEvent());
    }
    // Queuing alone delivers nothing; the recorder hears the events only once the runnables run,
    // in the order they were queued.
    EXPECT_TRUE(recorder.calls.empty());
    for (const auto& runnable : handler.runnables)
    {
        bool again = false;
        runnable->run(false, again, nullptr);
    }
    EXPECT_EQ((std::vector<std::string>{"saved:2", "closed"}), recorder.calls);
    watcher.detach();
}

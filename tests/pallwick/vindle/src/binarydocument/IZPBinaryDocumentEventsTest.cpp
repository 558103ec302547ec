// The receiver of binary document events: each code to its handler, and the presentation
// event's clone.
#include "pallwick/vindle/src/binarydocument/IZPBinaryDocumentEvents.h"

#include "tests/pallwick/vindle/src/document/DocumentEventsRecorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records every handler with what it received: the document handlers as the document events'
// recorder names them, the property class, and the two handlers added here.
class Recorder : public vindle_test::DocumentEventsRecorder<IZPBinaryDocumentEvents>
{
public:
    // Both overloads are overridden because a declaration in this class hides the inherited
    // functions of the same name.
    void object_property_changed(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        // The qualified call skips the virtual lookup and runs the receiver's own step, which
        // turns the event into a property class and calls the overload below. That is how the
        // table's property event ends as "property:8".
        IZPObjectEvents::object_property_changed(watcher, event);
    }
    void object_property_changed(ZubWatcherBase*, EFOPropertyClass property_class) override
    {
        calls.push_back("property:" + std::to_string(property_class));
    }
    void bde_document_reopened(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("reopened");
    }
    void bide_presentation_data_changed(ZubWatcherBase*,
                                        const ZPBinaryPresentationDataEvent& event) override
    {
        calls.push_back("presentation:" + std::to_string(event.get_start()) + "," +
                        std::to_string(event.get_end()));
    }
};
} // namespace

TEST(IZPBinaryDocumentEvents, EachCodeReachesItsHandler)
{
    // Most codes come in their own event class, but 2056 reaches its handler as a plain event. The
    // plain 2106 is expected to be ignored although its code is the presentation event's: without
    // that class there is no start and end to hand on. 85, 2006 and 2107 must reach no recorded
    // handler at all.
    struct SCase
    {
        std::shared_ptr<ZubWatcherEvent> event;
        const char* call; // null: ignored
    } cases[] = {
        {std::make_shared<ZubWatcherEvent>(0), "destroyed"},
        {std::make_shared<ZPObjectPropertyChangedEvent>(fopc_existence_changed), "property:8"},
        {std::make_shared<ZPVindleDocumentSavedEvent>(1), "saved:1"},
        {std::make_shared<ZPVDDocumentBeingClosedEvent>(), "closed"},
        {std::make_shared<ZPVDDocumentReloadEvent>(vdde_reload_start), "reload:2002"},
        {std::make_shared<ZPVDDocumentReloadEvent>(vdde_reload_end), "reload:2003"},
        {std::make_shared<ZPVDDocumentSnapshotsEvent>(), "snapshots"},
        {std::make_shared<ZPVDDocumentUnrelatedDataEvent>(), "replaced"},
        {std::make_shared<ZubWatcherEvent>(2056), "reopened"},
        {std::make_shared<ZPBinaryPresentationDataEvent>(5, 6), "presentation:5,6"},
        {std::make_shared<ZubWatcherEvent>(2106), nullptr},
        {std::make_shared<ZubWatcherEvent>(85), nullptr},
        {std::make_shared<ZubWatcherEvent>(2006), nullptr},
        {std::make_shared<ZubWatcherEvent>(2107), nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.event->get_id());
        // A new recorder for each case keeps the calls of earlier events out of the comparison.
        Recorder recorder;
        // The watcher observes no object; it only serves as the sender argument, since the event
        // is passed in directly.
        ZubWatcherBase watcher(&recorder);
        recorder.vw_process_event(&watcher, *c.event);
        // The whole list is compared, so an event that reached its handler twice, or a second
        // handler as well, fails too.
        if (c.call)
            EXPECT_EQ(std::vector<std::string>{c.call}, recorder.calls);
        else
            EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST(IZPBinaryDocumentEvents, ClonesKeepTheirClassAndContent)
{
    // The source event is a temporary that dies at the end of this statement, so the checks below
    // read only what the clone holds itself.
    std::unique_ptr<ZubWatcherEvent> presentation(ZPBinaryPresentationDataEvent(3, 9).clone());
    // A clone made as the base class would keep the code 2106 but give null here. The assertion
    // stops the test before the pointer is used.
    auto* copy = dynamic_cast<ZPBinaryPresentationDataEvent*>(presentation.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2106, copy->get_id());
    EXPECT_EQ(3u, copy->get_start());
    EXPECT_EQ(9u, copy->get_end());
    // The end code is the telling choice: 2003 comes from the constructor's argument, and a clone
    // that lost it could not answer 2003 rather than 2002.
    std::unique_ptr<ZubWatcherEvent> reload(ZPVDDocumentReloadEvent(vdde_reload_end).clone());
    EXPECT_NE(nullptr, dynamic_cast<ZPVDDocumentReloadEvent*>(reload.get()));
    EXPECT_EQ(2003, reload->get_id());
    std::unique_ptr<ZubWatcherEvent> snapshots(ZPVDDocumentSnapshotsEvent().clone());
    EXPECT_NE(nullptr, dynamic_cast<ZPVDDocumentSnapshotsEvent*>(snapshots.get()));
    EXPECT_EQ(2004, snapshots->get_id());
}

// Comparison-document events: one handler per code, typed events checked, others ignored.
#include "pallwick/vindle/src/document/IZPMergeDocumentEvents.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"
#include "tests/pallwick/vindle/src/document/DocumentEventsRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class Recorder : public vindle_test::DocumentEventsRecorder<IZPMergeDocumentEvents>
{
public:
    void mde_options_changed(ZubWatcherBase*,
                             const ZPVindleDocumentDocOptionsChangedEvent& event) override
    {
        calls.push_back(std::string("options:") + (event.flags[0] ? "1" : "0") +
                        (event.flags[1] ? "1" : "0") + (event.flags[2] ? "1" : "0"));
    }
    void mde_document_reopened(ZubWatcherBase*, const ZPVindleDocumentReopenedEvent& event) override
    {
        calls.push_back("reopened:" + std::to_string(event.previous_options.gui_type));
    }
    void mde_display_options_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("display");
    }
    void mde_stats_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("stats");
    }
    void mde_new_differentiation(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("new");
    }
    void mde_diff_stabilization(ZubWatcherBase*,
                                const ZPVindleDocumentDiffStabilization& event) override
    {
        calls.push_back(std::string("stable:") + (event.first_time ? "first" : "again"));
    }
};

// Overrides nothing: every handler is the interface's empty default.
class Silent : public IZPMergeDocumentEvents
{
};
} // namespace

TEST(IZPMergeDocumentEvents, OneHandlerPerCode)
{
    const ZPVindleDocument::SOptions previous(gui_type_merge3);
    struct Row
    {
        std::unique_ptr<ZubWatcherEvent> event;
        const char* call; // null: ignored
    };
    std::vector<Row> rows;
    auto add = [&](ZubWatcherEvent* event, const char* call) {
        rows.push_back(Row{std::unique_ptr<ZubWatcherEvent>(event), call});
    };
    add(new ZubWatcherEvent(0), "destroyed");
    add(new ZubWatcherEvent(1000), "property");
    add(new ZPVindleDocumentSavedEvent(1), "saved:1");
    add(new ZubWatcherEvent(2000), nullptr); // a save event must carry its state
    add(new ZPVDDocumentBeingClosedEvent(), "closed");
    add(new ZubWatcherEvent(2002), "reload:2002");
    add(new ZubWatcherEvent(2003), "reload:2003");
    add(new ZubWatcherEvent(2004), "snapshots");
    add(new ZPVDDocumentUnrelatedDataEvent(), "replaced");
    add(new ZPVindleDocumentDocOptionsChangedEvent(true, false, true), "options:101");
    add(new ZubWatcherEvent(2006), nullptr);
    add(new ZPVindleDocumentReopenedEvent(previous), "reopened:6");
    add(new ZubWatcherEvent(2007), nullptr);
    add(new ZubWatcherEvent(2008), "display");
    add(new ZubWatcherEvent(2009), "stats");
    add(new ZubWatcherEvent(2010), "new");
    add(new ZPVindleDocumentDiffStabilization(true), "stable:first");
    add(new ZPVindleDocumentDiffStabilization(false), "stable:again");
    add(new ZubWatcherEvent(2011), nullptr);
    for (int code : {2012, 2056, 2106, 85, 1999})
        add(new ZubWatcherEvent(code), nullptr);

    for (const Row& row : rows)
    {
        Recorder recorder;
        ZubWatcherBase watcher(&recorder);
        recorder.vw_process_event(&watcher, *row.event);
        if (row.call)
            EXPECT_EQ(std::vector<std::string>{row.call}, recorder.calls) << row.event->get_id();
        else
            EXPECT_TRUE(recorder.calls.empty()) << row.event->get_id();

        // The defaults do nothing, whatever the code.
        Silent silent;
        ZubWatcherBase quiet(&silent);
        silent.vw_process_event(&quiet, *row.event);
    }
}

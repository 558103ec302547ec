// IZPMergeDocumentEvents: the watcher interface of comparison documents. It extends the
// document events (0, 1000, 2000 to 2005, see IZPVDDocumentEvents) with the comparison
// document's own: 2006 options changed, 2007 reopened on other sources, 2008 display options
// changed, 2009 statistics changed, 2010 a new comparison starts, 2011 the comparison became
// stable. Every handler does nothing unless overridden; other codes are ignored. A typed
// event (2006, 2007, 2011) whose class is not the expected one is ignored too.
//
// Handlers run on the thread that notifies, inside the document's notification.
#pragma once

#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"

class ZPVindleDocumentReopenedEvent;
class ZPVindleDocumentDiffStabilization;

class IZPMergeDocumentEvents : public IZPVDDocumentEvents
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;

    // 2006, with the sender's three flags.
    virtual void mde_options_changed(ZubWatcherBase* watcher,
                                     const ZPVindleDocumentDocOptionsChangedEvent& event);
    // 2007, carrying the options the document had before it was reopened.
    virtual void mde_document_reopened(ZubWatcherBase* watcher,
                                       const ZPVindleDocumentReopenedEvent& event);
    // 2008.
    virtual void mde_display_options_changed(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    // 2009.
    virtual void mde_stats_changed(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    // 2010, sent synchronously before the document's differences are rebuilt.
    virtual void mde_new_differentiation(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    // 2011.
    virtual void mde_diff_stabilization(ZubWatcherBase* watcher,
                                        const ZPVindleDocumentDiffStabilization& event);

protected:
    IZPMergeDocumentEvents() = default;
    IZPMergeDocumentEvents(const IZPMergeDocumentEvents&) = default;
    IZPMergeDocumentEvents& operator=(const IZPMergeDocumentEvents&) = default;
    ~IZPMergeDocumentEvents() override = default;
};

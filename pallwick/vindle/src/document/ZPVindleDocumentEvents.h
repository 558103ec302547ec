// The comparison document's own event ids, and the event 2006 (its options changed); 2007
// (reopened on other sources) is declared with the document, whose options it carries.
// `clone` copies the payload.
#pragma once

#include "Zub/zublib/core/ZubWatcherEvent.h"



enum EZPVindleDocumentEventId : std::int32_t
{
    event_doc_options_changed = 2006,
    event_doc_reopened = 2007,
    event_display_options_changed = 2008,
    event_stats_changed = 2009,
    event_new_comparison = 2010,
    event_dynamic_comparison_stable = 2011
};

// 2006, with three flags whose meaning belongs to the sender.
class ZPVindleDocumentDocOptionsChangedEvent : public ZubWatcherEvent
{
public:
    ZPVindleDocumentDocOptionsChangedEvent(bool a, bool b, bool c)
        : ZubWatcherEvent(event_doc_options_changed), flags{a, b, c}
    {
    }
    ZubWatcherEvent* clone() const override
    {
        return new ZPVindleDocumentDocOptionsChangedEvent(*this);
    }

    bool flags[3];

protected:
    ZPVindleDocumentDocOptionsChangedEvent(const ZPVindleDocumentDocOptionsChangedEvent&) = default;
};

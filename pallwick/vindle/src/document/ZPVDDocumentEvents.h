// The document events of the document base (2000 saved, 2001 being closed, 2002/2003 reload,
// 2004 snapshots invalidated, 2005 unrelated data) and
// IZPVDDocumentEvents, the watcher interface that dispatches document events by code. The
// object events they extend (0 destroyed, 1000 property changed, IZPObjectEvents) are the
// framework's.
#pragma once

#include "Zub/zublib/core/ZubTriState.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

#include <cstdint>

// Codes of the document events (ZubWatcherEvent ids); 1000 is the object events'
// `vdde_property_changed`.
enum EZPVDDocumentEventId : std::int32_t
{
    vdde_saved = 2000,
    vdde_being_closed = 2001,
    vdde_reload_start = 2002,
    vdde_reload_end = 2003,
    vdde_snapshots_invalidated_id = 2004,
    vdde_replaced_with_unrelated_data_id = 2005
};

// 2001: the document is being closed (sent by `close_document` after a successful save on
// close). No further data.
class ZPVDDocumentBeingClosedEvent : public ZubWatcherEvent
{
public:
    ZPVDDocumentBeingClosedEvent() : ZubWatcherEvent(vdde_being_closed) {}
    // A new event of this class, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPVDDocumentBeingClosedEvent(*this); }

protected:
    ZPVDDocumentBeingClosedEvent(const ZPVDDocumentBeingClosedEvent&) = default;
};

// 2000: the document was saved; `saved_state` is what the watchers are told (every sender
// of this program passes 2, undetermined).
class ZPVindleDocumentSavedEvent : public ZubWatcherEvent
{
public:
    explicit ZPVindleDocumentSavedEvent(ZubTriState saved_state = 2)
        : ZubWatcherEvent(vdde_saved), m_saved_state(saved_state)
    {
    }
    // A new event of this class with the same tri-state, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPVindleDocumentSavedEvent(*this); }
    ZubTriState get_saved_state() const { return m_saved_state; }

protected:
    ZPVindleDocumentSavedEvent(const ZPVindleDocumentSavedEvent&) = default;

private:
    ZubTriState m_saved_state;
};

// 2002 (a reload starts) or 2003 (it ended): sent around a reload of the document's content.
// No further data.
class ZPVDDocumentReloadEvent : public ZubWatcherEvent
{
public:
    // `code`: vdde_reload_start or vdde_reload_end.
    explicit ZPVDDocumentReloadEvent(std::int32_t code) : ZubWatcherEvent(code) {}
    // A new event of this class with the same code, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPVDDocumentReloadEvent(*this); }

protected:
    ZPVDDocumentReloadEvent(const ZPVDDocumentReloadEvent&) = default;
};

// 2004: what was derived from the document's content (snapshots, comparison results) is no
// longer valid; sent before the content changes. No further data.
class ZPVDDocumentSnapshotsEvent : public ZubWatcherEvent
{
public:
    ZPVDDocumentSnapshotsEvent() : ZubWatcherEvent(vdde_snapshots_invalidated_id) {}
    // A new event of this class, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPVDDocumentSnapshotsEvent(*this); }

protected:
    ZPVDDocumentSnapshotsEvent(const ZPVDDocumentSnapshotsEvent&) = default;
};

// 2005: the document's content was replaced by data unrelated to the previous one. No
// further data.
class ZPVDDocumentUnrelatedDataEvent : public ZubWatcherEvent
{
public:
    ZPVDDocumentUnrelatedDataEvent() : ZubWatcherEvent(vdde_replaced_with_unrelated_data_id) {}
    // A new event of this class, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPVDDocumentUnrelatedDataEvent(*this); }

protected:
    ZPVDDocumentUnrelatedDataEvent(const ZPVDDocumentUnrelatedDataEvent&) = default;
};

// The receiver of document events. `vw_process_event` dispatches by code: 2000 to
// `vdde_document_was_saved` (with the event's tri-state), 2001 to
// `vdde_document_being_closed`, 2002 and 2003 to `vdde_document_reload`, 2004 to
// `vdde_snapshots_invalidated`, 2005 to `vdde_replaced_with_unrelated_data`, 1000 to
// `object_property_changed`, 0 to `vw_destroyed`; other codes are ignored. Every callback
// does nothing by default. Main thread.
class IZPVDDocumentEvents : public IZPObjectEvents
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;

    virtual void vdde_document_was_saved(ZubWatcherBase* watcher, ZubTriState saved_state);
    virtual void vdde_document_being_closed(ZubWatcherBase* watcher);
    // `event` is the reload event (2002 before the new load, 2003 after it).
    virtual void vdde_document_reload(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    virtual void vdde_snapshots_invalidated(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    virtual void vdde_replaced_with_unrelated_data(ZubWatcherBase* watcher,
                                                   const ZubWatcherEvent& event);

protected:
    IZPVDDocumentEvents() = default;
    IZPVDDocumentEvents(const IZPVDDocumentEvents&) = default;
    IZPVDDocumentEvents& operator=(const IZPVDDocumentEvents&) = default;
    ~IZPVDDocumentEvents() override = default;
};

// The receiver of base-document events: those of IZPVDDocumentEvents, and 2056 (the base
// document was reopened) to `bde_document_reopened`, which does nothing by default.
class IZPBaseDocumentEvents : public IZPVDDocumentEvents
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;
    virtual void bde_document_reopened(ZubWatcherBase* watcher, const ZubWatcherEvent& event);

protected:
    IZPBaseDocumentEvents() = default;
    IZPBaseDocumentEvents(const IZPBaseDocumentEvents&) = default;
    IZPBaseDocumentEvents& operator=(const IZPBaseDocumentEvents&) = default;
    ~IZPBaseDocumentEvents() override = default;
};

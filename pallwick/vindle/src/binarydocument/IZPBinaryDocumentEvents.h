// The events of a binary content document beyond the document events: 2106, the presentation
// data of a byte range changed (ZPBinaryPresentationDataEvent), and IZPBinaryDocumentEvents,
// the receiver that dispatches them with the base-document events.
#pragma once

#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

#include <cstdint>

// Code of the binary presentation event.
enum EZPBinaryDocumentEventId : std::int32_t
{
    bide_presentation_data_changed_id = 2106
};

// 2106: the presentation of the bytes [start, end) changed (a bookmark was added or
// removed). Positions are byte offsets of the document's content. Plain value.
class ZPBinaryPresentationDataEvent : public ZubWatcherEvent
{
public:
    ZPBinaryPresentationDataEvent(std::uint64_t start, std::uint64_t end)
        : ZubWatcherEvent(bide_presentation_data_changed_id), m_start(start), m_end(end)
    {
    }
    // A new event with the same code, start and end, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPBinaryPresentationDataEvent(*this); }

    std::uint64_t get_start() const { return m_start; }
    // Exclusive.
    std::uint64_t get_end() const { return m_end; }

protected:
    ZPBinaryPresentationDataEvent(const ZPBinaryPresentationDataEvent&) = default;

private:
    std::uint64_t m_start;
    std::uint64_t m_end;
};

// The receiver of the events of binary content documents and of the composite documents that
// pass them on: 2106 to `bide_presentation_data_changed` (an event of that code but of
// another class carries no range and is ignored); every other code as IZPBaseDocumentEvents
// dispatches it (0, 1000, 2000 to 2005, 2056), the rest ignored. Main thread.
class IZPBinaryDocumentEvents : public IZPBaseDocumentEvents
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;
    // Does nothing by default.
    virtual void bide_presentation_data_changed(ZubWatcherBase* watcher,
                                                const ZPBinaryPresentationDataEvent& event);

protected:
    IZPBinaryDocumentEvents() = default;
    IZPBinaryDocumentEvents(const IZPBinaryDocumentEvents&) = default;
    IZPBinaryDocumentEvents& operator=(const IZPBinaryDocumentEvents&) = default;
    ~IZPBinaryDocumentEvents() override = default;
};

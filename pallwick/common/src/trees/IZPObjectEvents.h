// The events of tree objects and contexts: code 1000 (a property changed) with its property
// class, ZPObjectPropertyChangedEvent, and IZPObjectEvents, the receiver that dispatches an
// object's events by code. Requests, tree objects and the document events build on it.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

#include <cstdint>

// The code of the object events beside 0 (destroyed).
enum EZPObjectEventId : std::int32_t
{
    vdde_property_changed = 1000 // a property of the watched object changed
};

// Which kind of property changed (a 32-bit integer; other values may be sent and are passed
// on as they are).
enum EFOPropertyClass : std::int32_t
{
    fopc_filter_changed = 1,   // the file masks of a tree context changed
    fopc_object_changed = 2,   // an object's displayed data (metadata) changed
    fopc_existence_changed = 8 // an object appeared, disappeared or turned between file and folder
};

// 1000: a property of the watched object changed; the property class is its one field.
class ZPObjectPropertyChangedEvent : public ZubWatcherEvent
{
public:
    explicit ZPObjectPropertyChangedEvent(EFOPropertyClass property_class)
        : ZubWatcherEvent(vdde_property_changed), m_property_class(property_class)
    {
    }
    // A new event of this class with the same property class, owned by the caller.
    ZubWatcherEvent* clone() const override { return new ZPObjectPropertyChangedEvent(*this); }

    EFOPropertyClass get_property_class() const { return m_property_class; }

protected:
    ZPObjectPropertyChangedEvent(const ZPObjectPropertyChangedEvent&) = default;

private:
    EFOPropertyClass m_property_class;
};

// The receiver of an object's own events: 0 to `vw_destroyed`, 1000 to
// `object_property_changed`; other codes are ignored. Main thread.
//
// Code 1000 arrives through the event form, which passes the event as it came; its default
// hands the class of a ZPObjectPropertyChangedEvent to the class form (a 1000 event of
// another class carries no class and goes no further). Receivers override the class form;
// a derived class that overrides one form names the other with a using-declaration.
class IZPObjectEvents : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;
    // Code 1000 of the object watched through `watcher`.
    virtual void object_property_changed(ZubWatcherBase* watcher, const ZubWatcherEvent& event);
    // The property `property_class` of the object watched through `watcher` changed; does
    // nothing by default.
    virtual void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class);

protected:
    IZPObjectEvents() = default;
    IZPObjectEvents(const IZPObjectEvents&) = default;
    IZPObjectEvents& operator=(const IZPObjectEvents&) = default;
    ~IZPObjectEvents() override = default;
};

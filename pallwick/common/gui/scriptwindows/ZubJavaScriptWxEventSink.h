// The script event handlers of one window object: entries keyed by event kind and last
// identifier, each bound on the native window (one dispatcher per kind and identifier range)
// while its handler is a function. A dispatched event reaches the handler as a plain event
// object, which is written back into the native event afterwards; failures are logged
// through the environment's user interface, never thrown into the toolkit.
//
// Threads: main thread only.
#pragma once

#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>
#include <set>
#include <wx/event.h>

class ZubInterpretHeap;
class ZubJavaScriptWindow;
class ZubJavaScriptWindowingObjectsRegistry;
class wxWindow;

class ZubJavaScriptWxEventSink : public wxEvtHandler
{
public:
    struct SEventEntry
    {
        std::int32_t event_kind = 0;
        // First and last identifier covered; both -1: any identifier.
        std::int32_t first_id = -1;
        std::int32_t last_id = -1;
        // The key fields above never change once stored; these two do.
        mutable ZubVariant handler;
        mutable bool bound = false;

        // An event of `kind` and identifier `id` is this entry's.
        bool matches(std::int32_t kind, std::int32_t id) const
        {
            return kind == event_kind &&
                   ((first_id <= id && id <= last_id) || (first_id == -1 && last_id == -1));
        }

        // Event kind first, then last identifier (signed): one entry per pair.
        struct Order
        {
            bool operator()(const SEventEntry& a, const SEventEntry& b) const
            {
                return a.event_kind != b.event_kind ? a.event_kind < b.event_kind
                                                    : a.last_id < b.last_id;
            }
        };
    };

    explicit ZubJavaScriptWxEventSink(ZubJavaScriptWindow& owner) : m_owner(owner) {}
    // Unbinds every bound entry.
    ~ZubJavaScriptWxEventSink() override;
    ZubJavaScriptWxEventSink(const ZubJavaScriptWxEventSink&) = delete;
    ZubJavaScriptWxEventSink& operator=(const ZubJavaScriptWxEventSink&) = delete;

    // Unbinds every entry from the old target, then binds the callable ones on the new.
    void set_target(wxWindow* target);
    wxWindow* get_target() const { return m_target; }
    // Whose environment runs the handlers (and makes the event objects' windows).
    void set_registry(ZubJavaScriptWindowingObjectsRegistry* registry) { m_registry = registry; }

    // The entry of (kind, first, last) takes `handler`: made when absent, bound while the
    // handler is callable, unbound otherwise.
    void set_handler(std::int32_t kind, std::int32_t first, std::int32_t last,
                     const ZubVariant& handler);
    // The handler stored under (kind, last), or null when there is no such entry.
    const ZubVariant* find_handler(std::int32_t kind, std::int32_t last) const;

    void bind_entry(const SEventEntry& entry);
    void unbind_entry(const SEventEntry& entry);
    // Bound on the target for each bound entry: runs the entry's handler on the event.
    void dispatch(wxEvent& event);

    // Marks the handlers that hold objects.
    void gc_mark_used(ZubInterpretHeap& heap) const;

private:
    ZubJavaScriptWindow& m_owner;
    wxWindow* m_target = nullptr;
    ZubJavaScriptWindowingObjectsRegistry* m_registry = nullptr;
    std::set<SEventEntry, SEventEntry::Order> m_entries;
};

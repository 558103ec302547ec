// Zub::Text::DataProvider: how a view of the text model reads and edits the items it shows
// (the bytes of a binary document), with its listener DataProvider::DataEvents, and
// Zub::Text::NoDataProvider, the provider of no data that views hold until a real one is set.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDesc.h"

#include <cstdint>

// The document's undo history; the framework defines it, the foundation only passes it on.
class ZPCommandProcessor;

namespace Zub::Text
{

// Units: positions, lengths and sizes count items (the code units of the underlying text:
// bytes for the binary documents), unsigned 64-bit; a splice replaces [position, position +
// removed). Listeners are not owned and are told synchronously, in registration order.
// Threads: the views' thread only; nothing is locked.
class DataProvider
{
public:
    class DataEvents
    {
    public:
        // `removed` items at `position` were replaced by `inserted` items. All three are
        // 64-bit: an insertion of 4 GiB or more is reported whole.
        virtual void spliced(uint64_t position, uint64_t removed, uint64_t inserted) = 0;

    protected:
        DataEvents() = default;
        DataEvents(const DataEvents&) = default;
        DataEvents& operator=(const DataEvents&) = default;
        // Not deleted through this interface.
        ~DataEvents() = default;
    };

    DataProvider() = default;
    DataProvider(const DataProvider&) = delete;
    DataProvider& operator=(const DataProvider&) = delete;
    virtual ~DataProvider() = default;

    // Base: nothing.
    virtual void register_events(DataEvents* listener) { (void)listener; }
    virtual void unregister_events(DataEvents* listener) { (void)listener; }
    // Fills `buffer` (room for `length` items) with the items from `position` on. ZubError
    // 1005 when fewer are available; the buffer then holds those that were.
    virtual void read(uint64_t position, uint32_t length, uint8_t* buffer) = 0;
    // Number of items.
    virtual uint64_t get_size() const = 0;
    // Replaces `removed` items at `position` by the bytes of `inserted`.
    virtual void splice(uint64_t position, uint64_t removed, const ZubDesc& inserted) = 0;
    // The document's undo history; base: none.
    virtual ZPCommandProcessor* get_command_processor() const { return nullptr; }
};

// The listeners of a provider, in registration order; the same listener may be held twice.
class DataEventsListeners
{
public:
    // Appends `listener`.
    void add(DataProvider::DataEvents* listener) { m_listeners.AddTail(listener); }
    // Removes the first entry holding `listener`; false (nothing changed) when none does.
    bool remove(DataProvider::DataEvents* listener)
    {
        for (auto it = m_listeners.Begin(); it != m_listeners.End(); ++it)
        {
            if (*it == listener)
            {
                m_listeners.remove_node(it.node());
                return true;
            }
        }
        return false;
    }
    bool is_empty() const { return m_listeners.is_empty(); }
    // Tells every entry, front to back. A listener may unregister itself while it is told.
    void spliced(uint64_t position, uint64_t removed, uint64_t inserted) const
    {
        for (auto* node = m_listeners.Begin().node(); node;)
        {
            auto* next = node->next;
            node->value->spliced(position, removed, inserted);
            node = next;
        }
    }

private:
    CZUBList<DataProvider::DataEvents*> m_listeners;
};

// No data: reads leave the buffer untouched, the size is 0, splices do nothing.
class NoDataProvider final : public DataProvider
{
public:
    void read(uint64_t position, uint32_t length, uint8_t* buffer) override
    {
        (void)position;
        (void)length;
        (void)buffer;
    }
    uint64_t get_size() const override { return 0; }
    void splice(uint64_t position, uint64_t removed, const ZubDesc& inserted) override
    {
        (void)position;
        (void)removed;
        (void)inserted;
    }
};

} // namespace Zub::Text

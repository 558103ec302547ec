// ZubInterpreter::ObjectRegistry and ZubInterpreter::NativeArrayScripter: an array-like
// script view over a native collection that hands out one item scripter per live item.
#pragma once

#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>
#include <unordered_map>

namespace ZubInterpreter
{
// Item scripters by pointer-sized key (collection indexes, native window pointers). Owns
// its cells, not the scripters. As a collectable it marks every registered item: a registry
// that must keep its items alive is registered as a heap root. One thread.
class ObjectRegistry : public ZubInterpretGarbageCollectable
{
public:
    using Key = std::uintptr_t;
    // Makes the item for a key (null: none).
    using Maker = ZubScriptableObject* (*)(ObjectRegistry& registry, Key key);
    // The dictionary key of a key.
    using Keyer = Key (*)(ObjectRegistry& registry, Key key);

    // `size_hint`: the items expected at first; the table grows with its items.
    explicit ObjectRegistry(int size_hint, void* owner = nullptr) : m_owner(owner)
    {
        m_items.reserve(size_hint > 0 ? std::size_t(size_hint) : 0);
    }

    // The item under keyer (key): an existing entry answers it (created false); else the
    // maker (when given) makes one, which is kept (created true); a maker that is absent or
    // gives nothing leaves no entry and answers null.
    ZubScriptableObject* find(Key key, Maker maker, Keyer keyer, bool& created);
    // Forgets the entry under keyer (key), if any.
    void remove(Key key, Keyer keyer);
    // Forgets the entry under `key` when it holds `item`.
    void remove_item(Key key, const ZubScriptableObject* item);
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // Calls `visit` (item) for every entry.
    template <class Visit>
    void for_each(Visit visit) const
    {
        for (const auto& entry : m_items)
            visit(entry.second);
    }
    void clear() { m_items.clear(); }
    int count() const { return int(m_items.size()); }
    // What the embedding object set (the collection for NativeArrayScripter).
    void* owner() const { return m_owner; }

    static Key identity_keyer(ObjectRegistry&, Key key) { return key; }

private:
    std::unordered_map<Key, ZubScriptableObject*> m_items;
    void* m_owner;
};

// `length` and numeric members over a native collection. Item scripters follow the
// containment protocol: the collection tells them `set_container` when made and
// `container_destroyed` when it dies or is truncated below them; an item that dies first
// calls the collection's `dereference_contained`. Within one sweep either order is safe:
// a dead item is never in the registry and a detached item never calls back.
// Derived classes set the prototype, and give the count, the items and their keys.
class NativeArrayScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(NativeArrayScripter);

public:
    struct SSettings
    {
        // Numeric members may be assigned (`set_value_at`).
        bool items_writable = false;
        // `length` may be assigned (`set_length`).
        bool length_writable = false;
        // Class an assigned object must belong to; null: any scriptable object.
        wxClassInfo* item_class = nullptr;
    };

    NativeArrayScripter(const SSettings& settings, int size_hint, bool keep_items);
    // Detaches every item scripter.
    ~NativeArrayScripter() override;

    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    void container_destroyed() override;
    void dereference_contained(ZubScriptableObject* contained) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // The prototype, and with keep items the registered items that bear information.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // Creates the scripter of item `index` (0-based); null when it cannot.
    virtual ZubScriptableObject* make_element_scripter(std::uint32_t index) = 0;
    // The index an item scripter stands for.
    virtual std::uint32_t get_element_key(ZubScriptableObject* item) = 0;
    // Number of items.
    virtual std::uint32_t get_count() = 0;
    // Stores an object at `index` (also at or beyond the count). The default throws ZubError
    // 1002 "set_value_at not yet implemented"; `set_state` raises it as a script exception.
    virtual RuntimeError set_value_at(ZubInterpretStack& stack, std::uint32_t index,
                                      ZubScriptableObject* object);
    // Sets the count. The default throws ZubError 1002 "set_length not yet implemented".
    virtual RuntimeError set_length(ZubInterpretStack& stack, std::uint32_t length);

    // The registry's maker and keyer: the owning collection makes the item and becomes its
    // container; the key is the index itself.
    static ZubScriptableObject* static_element_scripter_maker(ObjectRegistry& registry,
                                                              ObjectRegistry::Key key);
    static ObjectRegistry::Key static_element_scripter_keyer(ObjectRegistry& registry,
                                                             ObjectRegistry::Key key)
    {
        return ObjectRegistry::identity_keyer(registry, key);
    }

    const ObjectRegistry& registry() const { return m_registry; }

protected:
    SSettings m_settings;
    ObjectRegistry m_registry;
    bool m_keep_items;

private:
    RuntimeError write_length(ZubInterpretStack& stack, const ZubVariant& value);
    RuntimeError write_item(ZubInterpretStack& stack, std::uint32_t index, const ZubVariant& value);
};
} // namespace ZubInterpreter

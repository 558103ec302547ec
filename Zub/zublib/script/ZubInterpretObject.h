// ZubInterpretObject: the plain script object holding arbitrary members with attributes, in
// member-id order; base of activation objects, the global object and the built-in classes.
#pragma once

#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>

class ZubInterpretObject : public ZubPrototypedScriptableObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubInterpretObject);

public:
    // Member attributes.
    static constexpr std::uint32_t attr_dont_enum = 1;   // left out of enumerating listings
    static constexpr std::uint32_t attr_dont_delete = 2; // delete_member refuses
    static constexpr std::uint32_t attr_read_only = 4;   // set_state ignores, can_put refuses

    // One member. A value of kind reference forwards reads and writes to the member it
    // designates (its base is never null): arguments objects alias parameters this way.
    struct SVariable
    {
        SZubSOI id;
        ZubVariant value;
        std::uint32_t attributes = 0;

        // Member-id order: numeric ids ascending, then names by interning sequence.
        struct Comparator
        {
            int operator()(const SVariable& a, const SVariable& b) const
            {
                return SZubSOI::Comparator()(a.id, b.id);
            }
            int operator()(const SZubSOI& a, const SVariable& b) const
            {
                return SZubSOI::Comparator()(a, b.id);
            }
        };
    };
    using Members = ZubRBTree<SVariable, SVariable::Comparator>;

    // Empty, on no heap until `create` or `ZubInterpretHeap::add_object`.
    ZubInterpretObject() = default;
    // Empty, owned by `heap` and added to it at once.
    explicit ZubInterpretObject(ZubInterpretHeap* heap);
    ~ZubInterpretObject() override = default;

    // Attaches the object to a heap (`owned`: it deletes itself when released) and adds it.
    virtual void create(ZubInterpretHeap* heap, bool owned);

    // Finds or creates the member, replaces its attributes and stores the value, whatever
    // ReadOnly or a reference it held; 1024 when it cannot be created.
    static RuntimeError define(ZubInterpretObject* object, const SZubSOI& id,
                               const ZubVariant& value, bool dont_enum, bool dont_delete,
                               bool read_only);
    // A variable declaration: a new member (value undefined, the given attributes) gives
    // true; an existing one keeps its attributes and, with `reset`, gets undefined (true),
    // else stays (false). The empty id declares nothing (false). Throws ZubError 1024 when
    // the member cannot be created.
    static bool declare(ZubInterpretObject* object, const SZubSOI& id, bool reset, bool dont_enum,
                        bool dont_delete, bool read_only);

    // The activation object of a function call: accepts writes to every name but
    // "__proto__" and refuses a new prototype (2002).
    void set_activation() { m_activation = true; }
    bool is_activation() const { return m_activation; }
    ZubInterpretHeap* get_heap() const { return m_heap; }
    const Members& members() const { return m_members; }

    ZubDescStr get_class() const override;
    bool find_next_numeric_member(std::uint32_t from, std::uint32_t& found, bool backward) override;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError set_prototype(ZubInterpretStack& stack, const ZubVariant& value) override;
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // Marks member objects, the bases of forwarding members, and the prototype.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    SVariable* find(const SZubSOI& id) const;
    // The member, created without attributes and value when absent; null when memory runs
    // out.
    SVariable* find_always(const SZubSOI& id);

    Members m_members;
    ZubInterpretHeap* m_heap = nullptr;
    bool m_activation = false;
    bool m_owned_by_heap = false;
};

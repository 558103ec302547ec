// ZubInterpretObject: the plain script object holding arbitrary members with attributes, in
// member-id order; base of activation objects, the global object and the built-in classes.
#pragma once

#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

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
    // An activation whose arguments object is made only when its name is looked up
    // (`ZubInterpreter::make_pending_arguments`): the function called (marked meanwhile) and
    // the argument count.
    void set_pending_arguments(ZubScriptableObject* callee, std::uint32_t argc)
    {
        m_pending_callee = callee;
        m_pending_argc = argc;
    }
    ZubScriptableObject* get_pending_callee() const { return m_pending_callee; }
    std::uint32_t get_pending_argc() const { return m_pending_argc; }

    // An activation that a frame record keeps for its calls: on `heap` but not registered
    // with it (the frame's scope chain marks it), reused by the next call of the record
    // until something could keep it past its call (`release_to_heap`).
    static ZubInterpretObject* new_frame_activation(ZubInterpretHeap& heap);
    bool is_frame_owned() const { return m_frame_owned; }
    // Hands a frame's activation over to its heap, which then owns it as any other object.
    void release_to_heap();
    // The end of a call on a frame's activation: every member becomes undefined (the
    // members stay for the next call of the same function) and no arguments wait.
    void end_frame_call();
    // Removes every member.
    void clear_members();
    // A stamp that no other object and no earlier state of this one had, renewed whenever a
    // member is removed: pointers to members kept with the stamp hold while it stays.
    std::uint64_t layout() const { return m_layout; }
    ZubInterpretHeap* get_heap() const { return m_heap; }
    // The members kept in the tree: names, and indexes from the element count on.
    const Members& members() const { return m_members; }
    // The elements 0 to n - 1 without holes, which are kept apart from the tree.
    std::uint32_t element_count() const { return std::uint32_t(m_elements.size()); }

    // The object when its class is exactly this one, so that its members are its tree and
    // nothing else; null otherwise (also for an object of a derived class, which may answer
    // for members itself). The evaluator's fast paths go through it.
    static ZubInterpretObject* as_plain(ZubScriptableObject* object)
    {
        return object != nullptr && &typeid(*object) == &typeid(ZubInterpretObject)
                   ? static_cast<ZubInterpretObject*>(object)
                   : nullptr;
    }
    // The own member `id`, or null.
    SVariable* find_member(const SZubSOI& id) const
    {
        if (id.index < m_elements.size())
            return &m_elements[id.index];
        SVariable* recent = m_found[found_slot(id)];
        if (recent != nullptr && recent->id == id)
            return recent;
        return find(id);
    }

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
    // Marks member objects, the bases of forwarding members, the prototype and the pending
    // callee.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

protected:
    // Deletes the elements from `from` on, from the last down, as far as they allow.
    void drop_elements_from(std::uint32_t from);

private:
    // The element or tree look-up; remembers a member found in the tree.
    SVariable* find(const SZubSOI& id) const;
    static std::uint32_t found_slot(const SZubSOI& id)
    {
        return std::uint32_t(id.sequence ^ id.index) & (found_slots - 1);
    }
    // The member, created without attributes and value when absent; null when memory runs
    // out. Appending an element may move every element (and the tree's indexes that follow
    // it into the elements).
    SVariable* find_always(const SZubSOI& id);
    // True when creating `id` may move the members a caller's value could point into.
    bool creation_moves(const SZubSOI& id) const
    {
        return id.index == m_elements.size() &&
               (m_elements.size() == m_elements.capacity() || m_tree_indexes != 0);
    }
    // Moves the tree's indexes that continue the elements into them.
    void absorb_tree_indexes();
    // Before a removal: the remembered members go and the layout changes.
    void forget_found()
    {
        for (SVariable*& recent : m_found)
            recent = nullptr;
        m_layout = new_layout();
    }
    static std::uint64_t new_layout();

    // Members with the ids 0 to n - 1 (all present), in index order: arrays and argument
    // lists filled in order need neither tree nodes nor walks. Every other member is in the
    // tree, which holds no index below the element count.
    mutable std::vector<SVariable> m_elements;
    Members m_members;
    // Indexes held by the tree.
    std::uint32_t m_tree_indexes = 0;
    // Members found lately, by `found_slot` of their id; emptied when a member is removed
    // (a removal may move members between tree nodes). A look-up checks its slot first.
    static constexpr std::uint32_t found_slots = 4;
    mutable SVariable* m_found[found_slots] = {};
    // The member with the greatest id, or null when not known: an id above it is absent
    // without a tree walk (arrays filled in index order, names interned last).
    SVariable* m_greatest = nullptr;
    ZubInterpretHeap* m_heap = nullptr;
    std::uint64_t m_layout = new_layout();
    bool m_activation = false;
    bool m_frame_owned = false;
    ZubScriptableObject* m_pending_callee = nullptr;
    std::uint32_t m_pending_argc = 0;
    bool m_owned_by_heap = false;
};

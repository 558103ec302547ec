// ZubScriptableTextEnumerator: a text shown to scripts block by block, without copying it
// into a string. It is a text enumerator forwarding every text operation to an inner
// enumerator and, at the same time, a script object of class "TextBlocksAccessor" whose
// only member is `length` (code units of the inner enumerator). The RegExp methods search
// it directly; document content objects derive from it.
#pragma once

#include "Zub/zublib/script/ZubScriptableObject.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

// Owners: holders of enumerator references (add_ref / release, atomic) and a script heap,
// which holds one reference from the moment it adds the object until the collector releases
// it. The last reference destroys the object and releases the inner enumerator. Members:
// writes are ignored, deletions refused, nothing is enumerable.
class ZubScriptableTextEnumerator : public ZubTextEnumerator, public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZubScriptableTextEnumerator);

public:
    // Reference count 0; the inner enumerator is held.
    explicit ZubScriptableTextEnumerator(const ZubSmartPtr<ZubTextEnumerator>& inner);
    ~ZubScriptableTextEnumerator() override;

    // A new accessor over a copy of `text` (on no heap), held by the returned pointer.
    static ZubSmartPtr<ZubTextEnumerator> from_text(const ZubDescStr& text);

    // The inner enumerator, brought up to date first (`refresh_inner`).
    const ZubSmartPtr<ZubTextEnumerator>& get_inner()
    {
        refresh_inner();
        return m_inner;
    }

    // ---- Text enumerator: forwarded -----------------------------------------------------
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;
    std::uint64_t get_position_in_next_block(std::uint64_t position) override;
    std::uint64_t get_block_start_position(std::uint64_t position) override;
    std::uint64_t get_length() override;
    EEncoding get_encoding() override;

    // ---- Script object ------------------------------------------------------------------
    ZubDescStr get_class() const override;
    // Added to a heap: one reference; released by the collector: that reference goes.
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    // `length`: the inner length as a number (NaN when unknown); anything else 2001.
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    // `length` only: present, not enumerable, not writable.
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

protected:
    // Called before the inner enumerator is handed out and before the script member
    // `length` is read (not per block), so that an accessor over a changing text can take a
    // new one. Base: nothing.
    virtual void refresh_inner() {}
    void set_inner(const ZubSmartPtr<ZubTextEnumerator>& inner) { m_inner = inner; }

private:
    ZubSmartPtr<ZubTextEnumerator> m_inner;
};

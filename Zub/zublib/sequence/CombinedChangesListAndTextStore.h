// Zub::Differentiation::Seq::CombinedChangesListAndTextStore: a text assembled from
// excerpts of a few source texts and of a private replacement buffer, with the change
// list that maps the sources onto it, made of excerpts of the sources' change lists
// (shifted on side 1) and of changes of its own. Nothing is copied but replacement text.
// The impoverished input fills it once, in increasing order, and shows it to the
// algorithms as its text; its changes are read through ChangeSelectionList.
//
// Units: positions are unsigned 64-bit code units of source text 0's encoding; the
// changes' side 0 is in the source lists' side-0 coordinates, side 1 in store positions.
// Ownership: reference counted (counts start at 0, atomic); it holds its source texts,
// borrows the source change lists (their providers keep them alive). Threads: filled by
// one preparation, then read from any thread.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SRange2.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Zub::Differentiation::Seq
{

// A change with the text of its side 1.
struct SChangeWithReplacement
{
    SChange change;
    ZubDescStr replacement;
};

class CombinedChangesListAndTextStore : public ZubTextEnumerator
{
public:
    // One excerpt of text: [previous end, end) of the store is the source's text from
    // source_start on.
    struct STextSelection
    {
        int32_t source = -1; // -1: the replacement buffer
        unsigned long long source_start = 0;
        unsigned long long end = 0;
    };
    // One excerpt of a change list: the store's changes [previous end, end) are the
    // list's from first_index on, side 1 shifted by offset.
    struct SChangesSelection
    {
        int32_t list = -1; // -1: the own changes
        long long offset = 0;
        uint32_t first_index = 0;
        uint32_t end = 0;
    };

    // The store's changes read as a change list. With locking, the lookup hint is read
    // and written under the list's own lock, so several threads may share the list;
    // without, it belongs to one thread. Holds a reference to the store.
    class ChangeSelectionList : public IChangeListConst
    {
    public:
        ChangeSelectionList(const ZubSmartPtr<CombinedChangesListAndTextStore>& store,
                            bool locking);
        ChangeSelectionList(const ChangeSelectionList&) = delete;
        ChangeSelectionList& operator=(const ChangeSelectionList&) = delete;

        // Change i, side 1 shifted by its selection's offset; throws ZubError 1003 when i
        // is not below nb_elem.
        SChange operator[](unsigned long index) const override;
        uint32_t nb_elem() const override;

        // Binary searches made so far (a sequential read makes none after the first).
        uint64_t binary_searches() const { return m_searches.load(std::memory_order_relaxed); }

    private:
        // Runs `access` to the hint, under the lock when the list locks.
        template <class Access>
        void guarded(Access&& access) const
        {
            if (!m_locking)
            {
                access();
                return;
            }
            ZubLocker locker(&m_lock);
            locker.lock(-1, 0);
            access();
        }

        bool m_locking;
        ZubSmartPtr<CombinedChangesListAndTextStore> m_store;
        mutable ZubCriticalSection m_lock;
        mutable int32_t m_hint_index = -1;
        mutable int32_t m_hint_selection = -1;
        mutable std::atomic<uint64_t> m_searches{0};
    };

    CombinedChangesListAndTextStore();
    CombinedChangesListAndTextStore(const CombinedChangesListAndTextStore&) = delete;
    CombinedChangesListAndTextStore& operator=(const CombinedChangesListAndTextStore&) = delete;

    // The sources, indexed by source number: a text and a change list each (the lists
    // are borrowed; null stands for none). While the replacement buffer is empty it takes
    // source 0's encoding, so that the store's text is in one encoding.
    void set_sources(const std::vector<ZubSmartPtr<ZubTextEnumerator>>& texts,
                     const std::vector<const IChangeListConst*>& lists);
    // Appends [range.start, range.end) of a source (-1: the replacement buffer); an empty
    // range appends nothing, a range continuing the last excerpt extends it. Throws
    // ZubError 1003 when the source is unknown or the range is not inside its text.
    void append_text(int32_t source, const SRange1<unsigned long long>& range);
    // Appends a change with the text of its side 1. List -1: the replacement goes to the
    // end of the buffer and the change to the own changes; otherwise the change is the
    // list's change `index` shifted on side 1, its side-1 range of that source being its
    // text. Throws ZubError 1003 for an unknown list or index, 1024 when a storage cannot
    // grow.
    void append_change(int32_t list, int32_t index, const SChangeWithReplacement& change);

    // Start (0, 0), end (length of source text 0, store length); all zeros before
    // set_sources.
    SRange2<unsigned long long> get_applicability_range();
    uint32_t change_count() const { return m_change_count; }

    // ---- ZubTextEnumerator ----
    // One block never spans two selections. Before set_sources: an empty block at 0.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    std::uint32_t get_approximate_block_factor() override { return 0x4000; }
    bool are_np_positions_starts() override { return false; }
    bool is_aligning() const override { return true; }
    std::uint64_t get_length() override { return m_length; }
    // Source text 0's encoding; 0xFFFF before set_sources.
    EEncoding get_encoding() override;

    // For inspection.
    const CombStorageS<STextSelection>& text_selections() const { return m_text_selections; }
    const CombStorageS<SChangesSelection>& change_selections() const { return m_change_selections; }
    const TChangeList& own_changes() const { return m_own_changes; }
    Zub::GapBufferTextEditor& replacement_text() { return *m_replacements; }
    // Binary searches over the text selections made so far (one per block request).
    uint64_t block_searches() const { return m_block_searches.load(std::memory_order_relaxed); }

protected:
    ~CombinedChangesListAndTextStore() override;

private:
    ZubTextEnumerator* source_text(int32_t source);
    const IChangeListConst& source_list(int32_t list) const;

    TChangeList m_own_changes;
    ZubSmartPtr<Zub::GapBufferTextEditor> m_replacements;
    std::vector<ZubSmartPtr<ZubTextEnumerator>> m_texts;
    std::vector<const IChangeListConst*> m_lists;
    CombStorageS<STextSelection> m_text_selections;
    unsigned long long m_length = 0;
    CombStorageS<SChangesSelection> m_change_selections;
    uint32_t m_change_count = 0;
    std::atomic<uint64_t> m_block_searches{0};
};

} // namespace Zub::Differentiation::Seq

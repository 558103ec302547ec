// Zub::Differentiation::Seq::TextImpoverisher: the engine of the impoverished input. Once,
// at the first preparation, it fills the input's store with the source text in which the
// region of every change of the base coordinate space is replaced by the change's
// replacement text (empty for the base space's changes, so that the region disappears),
// and with those changes, in order, as the store's change list.
//
// The work is driven by a filtering tree of nodes handed over by the comparison
// controller; the controller of this system gives exactly one node with the defaults (no
// filter, changes from the base space, the whole text, no children), which is the only
// tree walked here. Provided inputs and the requests' second list exist as data only.
//
// Units: positions are unsigned 64-bit code units of the source text.
// Ownership: the nodes, provided inputs and store are the input's, borrowed. Threads: run
// by one preparation task; not guarded against a second concurrent preparation.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubFixedStartStorage.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/TextFilter.h"
#include "Zub/zublib/sequence/CombinedChangesListAndTextStore.h"
#include "Zub/zublib/sequence/ICoordinateSpace.h"
#include "Zub/zublib/sequence/TextSubset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zub::Differentiation::Seq
{

class TextSeqInput;

// One node of the filtering tree; the root is the last node.
struct STextImpoverishment
{
    static constexpr unsigned long long text_end = ~0ull;

    ZubSmartPtr<Zub::TextFilter> filter; // always empty
    int32_t provided_input = -1;         // -1: changes of the base coordinate space
    unsigned long long start = 0;
    unsigned long long end = text_end; // all ones: the end of the text
    int32_t first_child = -1;
    int32_t next_sibling = -1;
    bool restricted = false;
    TextSubset subset; // meaningful when restricted
};

// An input offered to the tree under a number (the controller offers none).
struct STextProvidedInput
{
    int32_t number = -1;
    ZubSmartPtr<TextSeqInput> input;
};

class TextImpoverisher
{
public:
    // A change waiting to be appended to the store.
    struct SChangeWithReplacementSource
    {
        SChangeWithReplacement change;
        int32_t source = -1; // -1: the replacement text
        int32_t second_source = -1;
        int32_t change_index = -1; // index in the list the change was taken from
        bool flag = false;
    };
    // Four inline, the rest in an overflow made on first need; taken from the last queued.
    using PendingChanges = ZubFixedStartStorage<SChangeWithReplacementSource, 4,
                                                CombStorage<SChangeWithReplacementSource>>;

    // The working state of one node.
    struct SNextChangeRequest
    {
        const IChangeListConst* changes = nullptr; // borrowed
        uint32_t next_index = 0;
        TextSubset subset;
        PendingChanges pending;
        // Left empty by the walk of the one-node tree.
        ZubSmartPtr<ZubTextEnumerator> text;
        ZubDescStr strings[2];
        PendingChanges second_pending;
        SChangeWithReplacement replacement;
    };

    TextImpoverisher() = default;
    TextImpoverisher(const TextImpoverisher&) = delete;
    TextImpoverisher& operator=(const TextImpoverisher&) = delete;

    // Connects the engine before its first impoverishment and registers with the store
    // its one source: number 0, the text with the base space's change list.
    void set_up(const std::vector<STextImpoverishment>* nodes,
                const std::vector<STextProvidedInput>* provided,
                CombinedChangesListAndTextStore* store,
                const ZubSmartPtr<IOnDemandStreamRestartStates>& restart_points,
                const ZubSmartPtr<ZubTextEnumerator>& text,
                const ZubSmartPtr<ICoordinateSpace>& base);
    void set_positions_with_required_exact_mapping(const ICoordinateSpace::Positions& positions)
    {
        m_exact_positions = positions;
    }

    // Fills the store at the first call; later calls only check that `range` lies within
    // the first one (1003 otherwise, the store unchanged). 0, or a code of 1000 and above
    // with the thread's description set; throws ZubError 1024 on exhausted memory.
    ZubError impoverish(const SRange1<unsigned long long>& range);

    bool is_prepared() const { return m_prepared; }
    const SRange1<unsigned long long>& prepared_range() const { return m_prepared_range; }

private:
    ZubError prepare_node(uint32_t node, const TextSubset& subset);
    // Queues the node's next change in its request; false when it has none.
    bool next_change(uint32_t node);
    ZubError check_base_changes(const IChangeListConst& changes, unsigned long long length) const;

    const std::vector<STextImpoverishment>* m_nodes = nullptr;
    const std::vector<STextProvidedInput>* m_provided = nullptr;
    CombinedChangesListAndTextStore* m_store = nullptr;
    ZubSmartPtr<IOnDemandStreamRestartStates> m_restart_points;
    ICoordinateSpace::Positions m_exact_positions; // kept, not read
    ZubSmartPtr<ZubTextEnumerator> m_text;
    ZubSmartPtr<ICoordinateSpace> m_base;
    const IChangeListConst* m_base_changes = nullptr; // the base's, fetched at set-up
    SRange1<unsigned long long> m_prepared_range;
    bool m_prepared = false;
    std::unique_ptr<SNextChangeRequest[]> m_requests;
    uint32_t m_request_count = 0;
};

} // namespace Zub::Differentiation::Seq

// Zub::Differentiation::Seq::TextImpoverishmentSeqInput: the lowest layer of every side's
// chain of inputs. It stands on the source text and on a base coordinate space whose
// changes mark regions of the text; at its first preparation it materialises, once, the
// reduced text in which those regions are replaced by nothing, as a combined store. The
// algorithms read the store as the text and the input itself as its coordinate space, so
// that every position found in the reduced text maps back to the source.
//
// Units: positions are code units of the source text's encoding; get_item_size is that
// encoding's code-unit size in bytes. Side 0 of the space is the base's, side 1 the
// reduced text's.
// Ownership: reference counted (counts start at 0, atomic); owns its nodes, its store, its
// source text and its lower input; the lists of get_changes live as long as the input,
// those of get_local_changes belong to the caller. Threads: prepared by one preparation
// task, then read from any thread (get_changes may be called concurrently).
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/sequence/CombinedChangesListAndTextStore.h"
#include "Zub/zublib/sequence/SeqInput.h"
#include "Zub/zublib/sequence/TextImpoverisher.h"

#include <memory>
#include <vector>

namespace Zub::Differentiation::Seq
{

class TextImpoverishmentSeqInput : public AlgorithmSpecificInfoRefCount<TextSeqInput>,
                                   public ICoordinateSpace
{
    wxDECLARE_DYNAMIC_CLASS(TextImpoverishmentSeqInput);

public:
    using Store = CombinedChangesListAndTextStore;

    // Unconnected, with an empty store.
    TextImpoverishmentSeqInput();
    TextImpoverishmentSeqInput(const TextImpoverishmentSeqInput&) = delete;
    TextImpoverishmentSeqInput& operator=(const TextImpoverishmentSeqInput&) = delete;

    // The input's count, seen through the coordinate space too.
    void add_ref(int n) override { AlgorithmSpecificInfoRefCount::add_ref(n); }
    bool release(int n) override { return AlgorithmSpecificInfoRefCount::release(n); }
    int get_ref_count(int n) const override
    {
        return AlgorithmSpecificInfoRefCount::get_ref_count(n);
    }

    // ---- TextSeqInput ----
    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override;
    uint32_t get_item_size() override { return m_item_size; }
    ZubSmartPtr<ICoordinateSpace> get_coordinate_space() override;
    // Records the text's encoding and code-unit size, keeps the text, and stands on `space`.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                    const ZubSmartPtr<ICoordinateSpace>& space) override;
    void set_source_input(const ZubSmartPtr<TextSeqInput>& lower) override;
    int get_kind() override { return 1; }
    ZubSmartPtr<TextSeqInput> create_similar() override;
    // The lower input's preparation first (its failure returned at once); the first call
    // then builds the store, later ones only accept a range within the first (1003
    // otherwise). 1007 when the input has no text, base space or tree.
    ZubError prepare(const SRange1<unsigned long long>& range,
                     ZubRunnableBreaker* breaker) override;

    // The filtering tree and the inputs it is offered, copied.
    void set_provided_inputs(const std::vector<STextImpoverishment>& nodes,
                             const std::vector<STextProvidedInput>& provided);

    // ---- ICoordinateSpace ----
    SRange2<unsigned long long> get_applicability_range() const override;
    // A new list over the store, unlocked, for the caller to delete.
    const IChangeListConst* get_local_changes() override;
    bool must_free_local_changes() const override { return true; }
    // A new locked list over the store at every call, kept by the input until it dies.
    const IChangeListConst* get_changes() override;
    bool is_grouping() const override { return false; }
    bool is_identity() const override { return false; }
    // True; the flag is left as it is.
    bool might_operate_replacements(bool&) const override { return true; }
    void set_positions_with_required_exact_mapping(const Positions& positions) override;

    Store& store() { return *m_store; }
    const std::vector<STextImpoverishment>& nodes() const { return m_nodes; }

protected:
    ~TextImpoverishmentSeqInput() override;

private:
    std::vector<STextImpoverishment> m_nodes;
    std::vector<STextProvidedInput> m_provided;
    TextImpoverisher m_impoverisher;
    ZubSmartPtr<IOnDemandStreamRestartStates> m_restart_points; // never set
    uint32_t m_item_size = 1;
    EEncoding m_encoding = ZubEnc::unknown;
    ZubSmartPtr<TextSeqInput> m_lower;
    ZubSmartPtr<ZubTextEnumerator> m_text;
    ZubSmartPtr<Store> m_store;
    ZubCriticalSection m_shared_lists_lock;
    std::vector<std::unique_ptr<Store::ChangeSelectionList>> m_shared_lists;
};

} // namespace Zub::Differentiation::Seq

// Zub::Differentiation::Seq::TextFilteredInput and FilteredTextEnumerator: the top layer
// of every side's chain of inputs, the one the match algorithms read. The layer could
// hold a text filter; none is ever attached, so it works in identity mode: it shows the
// lower text unchanged, in the lower text's coordinates, with an empty change list.
//
// The enumerator is at once the text the input exposes, the input's coordinate space
// and a restartable stream: three bases, one reference count (the text's).
//
// Ownership: both reference counted (counts start at 0, atomic); the input owns its
// enumerator for its whole life and holds its lower input. Threads: the chain is set up
// by one thread before comparison tasks read it; the block cache has its own lock.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/core/StreamRestartableAlgorithm.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/diff/TextFilter.h"
#include "Zub/zublib/sequence/SeqInput.h"

#include <cstdint>
#include <set>

namespace Zub::Differentiation::Seq
{

class FilteredTextEnumerator : public ZubTextEnumerator,
                               public ICoordinateSpace,
                               public Zub::StreamRestartableAlgorithm
{
public:
    // A filtered block, cached by position (only a filter fills the cache).
    struct SBlock
    {
        uint64_t position = 0;
        ZubDescStr text;

        struct OrderByPosition
        {
            bool operator()(const SBlock& a, const SBlock& b) const
            {
                return a.position < b.position;
            }
        };
    };

    FilteredTextEnumerator() = default;
    FilteredTextEnumerator(const FilteredTextEnumerator&) = delete;
    FilteredTextEnumerator& operator=(const FilteredTextEnumerator&) = delete;

    // The one count, seen through the coordinate space.
    void add_ref(int n) override { ZubTextEnumerator::add_ref(n); }
    bool release(int n) override { return ZubTextEnumerator::release(n); }
    int get_ref_count(int) const override { return ZubTextEnumerator::get_ref_count(); }

    // Replaces the lower text and empties the block cache.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& source);
    const ZubSmartPtr<ZubTextEnumerator>& get_source() const { return m_source; }

    // The text: the lower text's, as it stands. Without a lower text: empty, no blocks.
    std::uint64_t get_length() override;
    EEncoding get_encoding() override;
    bool is_aligning() const override;
    std::uint64_t get_position_in_next_block(std::uint64_t position) override;
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;

    // The space: the base space's own-coordinate start and end on both sides; no changes.
    SRange2<unsigned long long> get_applicability_range() const override;
    const IChangeListConst* get_local_changes() override;
    bool must_free_local_changes() const override { return false; }
    const IChangeListConst* get_changes() override;
    bool is_grouping() const override { return false; }
    bool is_identity() const override { return m_identity; }
    // Sets `flag`; answers whether the layer may replace text (not in identity mode).
    bool might_operate_replacements(bool& flag) const override;
    void set_positions_with_required_exact_mapping(const Positions& positions) override;

    // The stream: no restart state to record or apply.
    bool fill_restart_state(uint64_t& position, SRestartState& state) override;
    void apply_restart_state(uint64_t position, const SRestartState& state) override;

    void set_restart_points_provider(unsigned index,
                                     const ZubSmartPtr<IOnDemandStreamRestartStates>& provider);
    unsigned get_restart_index() const { return m_restart_index; }
    const ZubSmartPtr<IOnDemandStreamRestartStates>& get_restart_points_provider() const
    {
        return m_restart_provider;
    }
    // Blocks held by the cache.
    size_t cached_block_count();

protected:
    ~FilteredTextEnumerator() override = default;

private:
    ZubSmartPtr<ZubTextEnumerator> m_source;
    ZubSmartPtr<Zub::TextFilter> m_filter; // never set: identity mode
    bool m_identity = true;
    Positions m_exact_positions;
    unsigned m_restart_index = 0;
    ZubSmartPtr<IOnDemandStreamRestartStates> m_restart_provider;
    ZubCriticalSection m_lock;
    std::set<SBlock, SBlock::OrderByPosition> m_blocks;
};

class TextFilteredInput : public AlgorithmSpecificInfoRefCount<TextSeqInput>
{
    wxDECLARE_ABSTRACT_CLASS(TextFilteredInput);

public:
    TextFilteredInput();
    TextFilteredInput(const TextFilteredInput&) = delete;
    TextFilteredInput& operator=(const TextFilteredInput&) = delete;

    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override;
    // The code-unit size of the lower text's encoding (1 without a text).
    uint32_t get_item_size() override;
    ZubSmartPtr<ICoordinateSpace> get_coordinate_space() override;
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                    const ZubSmartPtr<ICoordinateSpace>& space) override;
    void set_source_input(const ZubSmartPtr<TextSeqInput>& lower) override;
    void set_restart_points_provider(
        unsigned index, const ZubSmartPtr<IOnDemandStreamRestartStates>& provider) override;
    int get_kind() override { return 2; }
    // Empty: the layer is built only by the chain's owner.
    ZubSmartPtr<TextSeqInput> create_similar() override;
    // The lower input's preparation; 0 without one.
    ZubError prepare(const SRange1<unsigned long long>& range, ZubRunnableBreaker* breaker) override;

    FilteredTextEnumerator& filtered_enumerator() { return *m_enumerator; }

protected:
    ~TextFilteredInput() override = default;

private:
    ZubSmartPtr<FilteredTextEnumerator> m_enumerator;
    ZubSmartPtr<TextSeqInput> m_lower;
};

} // namespace Zub::Differentiation::Seq

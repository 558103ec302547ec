// Zub::Text::FoldedNWrappedPositionMapping: maps positions between a full text
// and its folded-and-wrapped view by chaining two stages: the fold mapping of a
// Zub::Text::FoldedPositions (full <-> folded positions) and the association
// list of a text wrapper's line ends (folded positions <-> visual line numbers).
// A missing stage maps every position to itself.
//
// Side 0 (direction true is its source) is the full text, side 1 the visual
// lines. Answers are in source-then-target order, as Zub::PositionalMapping
// gives them. Positions are unsigned 64-bit: code units of the full text on
// side 0, line numbers on side 1.
//
// Ownership: the stages are not owned and must outlive the mapping (or be
// cleared). Threads: main thread only, nothing locked; a mapping context
// belongs to one caller.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/IAssociationListConstT.h"
#include "Zub/zublib/sequence/PositionalMapping.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

#include <cstdint>
#include <wx/object.h>

namespace Zub::Text
{

class FoldedPositions;

class FoldedNWrappedPositionMapping : public PositionalMapping<unsigned long long>
{
public:
    using ULL = unsigned long long;
    using WrapMapping = IAssociationListConstT<ULL>;

    // The mapping context: the last answer per direction and the stages' own
    // contexts. Registered as "FoldedNWrappedPositionMapping::LastMappingInfo"
    // so that a context handed back is checked by a checked cast. Reference
    // counted (starts at 0); one caller, one thread.
    class LastMappingInfo : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
    {
        wxDECLARE_ABSTRACT_CLASS(LastMappingInfo);

    public:
        // Index of a direction in the arrays below: 1 for true, 0 for false.
        static unsigned slot(bool direction) { return direction ? 1u : 0u; }

        LastMappingInfo() = default;
        LastMappingInfo(const LastMappingInfo& other);

        // A copy holding clones of the stages' contexts.
        ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const override;

        SRange2<ULL> last_answer[2];
        // All ones: no answer kept for that direction.
        ULL last_position[2] = {~0ull, ~0ull};
        ZubSmartPtr<AlgorithmSpecificInfo, 0> fold_context;
        ZubSmartPtr<AlgorithmSpecificInfo, 0> wrap_context;
    };

    // keep_fold_source nonzero: the full-text side of a full-to-visual answer is
    // the full range found by the fold stage; zero: the folded range seen by the
    // wrap stage (the layout sets it).
    explicit FoldedNWrappedPositionMapping(std::uint32_t keep_fold_source = 1)
        : m_keep_fold_source(keep_fold_source)
    {
    }
    virtual ~FoldedNWrappedPositionMapping() = default;

    // Either stage may be null (identity).
    void set_stages(const FoldedPositions* folds, const WrapMapping* wrap_mapping)
    {
        m_folds = folds;
        m_wrap_mapping = wrap_mapping;
    }
    const FoldedPositions* get_folds() const { return m_folds; }
    const WrapMapping* get_wrap_mapping() const { return m_wrap_mapping; }

    // A new LastMappingInfo holding each stage's own new context.
    Context get_new_mapping_context() const override;
    // The range on each side that holds `position`. `context`, when given, must
    // come from get_new_mapping_context; asking again for the last position of
    // a direction answers from it without consulting the stages. Stage failures
    // (ZubError 1003 for a position outside a stage) pass through.
    SRange2<ULL> get_mapped_position(bool direction, ULL position,
                                     const Context& context) const override;
    // Only for a mapping with folds and without wrap stage, where they are the
    // fold mapping's; otherwise ZubError 1003 without message.
    ListPtr get_associations(bool direction, const SRange1<ULL>& range, SRange2<ULL>& covered,
                             const Context& context) const override;
    SRange2<ULL> get_applicability_range() const override;

private:
    LastMappingInfo* checked_context(const Context& context) const;
    void require_fold_stage_only() const;

    std::uint32_t m_keep_fold_source;
    const FoldedPositions* m_folds = nullptr;
    const WrapMapping* m_wrap_mapping = nullptr;
};

} // namespace Zub::Text

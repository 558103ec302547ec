// Zub::Differentiation::DynamicText::AlgorithmsController: what the document tells the diff
// controller about its comparison algorithms; AlgorithmsInvalidationSet, the codes whose
// cached algorithms and results must be dropped.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/TextFilter.h"
#include "Zub/zublib/sequence/DiffAlgorithm.h"
#include "Zub/zublib/sequence/IndirectMatchSpace.h"
#include "Zub/zublib/sequence/SeqInput.h"
#include "Zub/zublib/sequence/TChangeList.h"

#include <cstdint>

namespace Zub::Differentiation::DynamicText
{

class STextAssociation;

// Algorithm codes to invalidate, or all of them.
struct AlgorithmsInvalidationSet
{
    bool all = false;
    CZUBDictionary<uint32_t, bool> codes{false, 80, 4};

    bool contains(uint32_t code) const { return all || codes.Find(code) != codes.End(); }
};

// One impoverishment the document asks for on a side: its filter (none: the base
// coordinate space's changes), the index of its parent entry (-1 for none) and, for an entry
// restricted to one association's own text, that association.
struct SDynTextImpoverishment
{
    ZubSmartPtr<Zub::TextFilter> filter;
    int32_t parent = -1;
    const STextAssociation* association = nullptr;
};

// Implemented by the document; the controller holds it as a borrowed pointer and calls it on
// its own thread.
class AlgorithmsController
{
public:
    virtual ~AlgorithmsController() = default;

    // The codes of the algorithms that detail the changes of `code`; none here.
    virtual void get_detailing_sub_algorithms(uint32_t code, CombStorageS<unsigned>& codes) const
    {
        (void)code;
        codes.remove(0, codes.nb_elem());
    }
    // The algorithm of `code` and, in `match_space`, its model match space.
    virtual ZubSmartPtr<Seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<Seq::IndirectMatchSpace>& match_space) const = 0;
    // A model of the input the sides must have for `code`; empty here.
    virtual ZubSmartPtr<Seq::TextSeqInput> get_input_encapsulation(uint32_t code) const
    {
        (void)code;
        return {};
    }
    // The impoverishments of the association's side in `file`: one entry without filter.
    virtual void get_impoverishments(const STextAssociation& association, int file,
                                     CombStorage<SDynTextImpoverishment>& out) const
    {
        (void)association;
        (void)file;
        out.empty();
        out.push(SDynTextImpoverishment());
    }
    // Whether the filtering of the association's side in `file` depends on a code of `set`.
    virtual bool is_filtering_tree_invalidated(const STextAssociation& association, int file,
                                               const AlgorithmsInvalidationSet& set)
    {
        (void)association;
        (void)file;
        (void)set;
        return false;
    }
    virtual void verify_detailing(Seq::TChangeList& changes) { (void)changes; }
    // The algorithm that groups changes; none here.
    virtual Seq::DiffAlgorithm* get_changes_grouping_algorithm() { return nullptr; }
};

} // namespace Zub::Differentiation::DynamicText

// convert_to_displayed_lines: re-expresses a couple's associations, given in
// text positions (one per text line), in the displayed lines of each side's
// folded and wrapped view. Where both sides show lines one for one, matched
// lines stay matched as runs. Where a side shows several text lines as one
// displayed line (a fold) or one text line as several (wrapping), the matched
// text lines inside each pair of displayed lines are counted and each
// displayed line is associated with at most one of the other side: a pair
// whose weight exceeds half the text length of both sides' current stretches
// at once, lighter pairs afterwards, heaviest first.
//
// A displayed-lines mapping has text positions on side 0 and displayed
// positions on side 1; its associations are the stretches where the two
// correspond one for one. Pairs never cross. Errors of the mappings propagate;
// 1024 on exhausted memory.
#pragma once

#include "Zub/zublib/sequence/PositionalMapping.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

namespace Zub::Differentiation::Seq
{

// Appends to `out` the associations of `associations` (within the couple's
// `range`, text positions) in displayed positions, and sets `out_range` (and
// out's applicability range) to the displayed range that the two mappings
// give for `range`. `direction` false reads the mappings from side 1 to side
// 0; `contexts`, when given, are the two mappings' contexts. Answers 0.
int convert_to_displayed_lines(const IAssociationListConstT<unsigned long long>& associations,
                               TAssociationListT<unsigned long long>& out,
                               const SRange2<unsigned long long>& range,
                               SRange2<unsigned long long>& out_range,
                               const PositionalMapping<unsigned long long>& mapping0,
                               const PositionalMapping<unsigned long long>& mapping1,
                               bool direction,
                               const PositionalMapping<unsigned long long>::Context* contexts = nullptr);

} // namespace Zub::Differentiation::Seq

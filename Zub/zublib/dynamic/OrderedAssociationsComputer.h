// Zub::Differentiation::DynamicText::OrderedAssociationsComputer: the associations provider
// of the texts placer's associator. For each couple of laid-out files it draws, from one
// association of a diff controller (or from the associations around the guiding positions),
// a spanned association list, keeps its best non-crossing selection around the guiding
// point and hands the associator the fine associations of the chosen spans, one span after
// the other; the spans left out go to the second output.
//
// This header declares the class whole. OrderedAssociationsComputer.cpp holds the
// per-couple selection (build_file_index, select_couple_associations,
// collect_span_associations); the binding to the controller and the provider operations
// that build each couple's spanned list go with the controller's span collection.
//
// Units: positions are unsigned 64-bit item indices; file numbers are the controller's;
// inverse file indices are 32-bit, all ones for a file not listed. Ownership: the controller
// and the association are borrowed; the lists handed out are reference counted. Threads:
// the layout's thread only; nothing is locked.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/SCouple.h"
#include "Zub/zublib/sequence/Associator.h"
#include "Zub/zublib/sequence/SpannedAssociationList.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

#include <cstdint>

namespace Zub::Differentiation::DynamicText
{

class OrderedAssociationsComputer : public Seq::Associator::AssociationsProvider,
                                    public DiffController::DiffEvents
{
public:
    using ULL = unsigned long long;
    using ListPtr = Seq::Associator::ListPtr;
    using Positions = Seq::Associator::Positions;
    using FileIndex = FixedStorage<uint32_t>;
    using Association = DiffController::SAnnotatedTextAssociation;

    OrderedAssociationsComputer() = default;
    OrderedAssociationsComputer(const OrderedAssociationsComputer&) = delete;
    OrderedAssociationsComputer& operator=(const OrderedAssociationsComputer&) = delete;
    ~OrderedAssociationsComputer() override = default;

    // The binding (defined with the provider operations): the controller whose files and
    // associations are read, with no association selected; the association inside which the
    // lists are computed; none again.
    void set_diff_controller(DiffController* controller);
    void set_association(Association* selected);
    void clear_association();

    DiffController* get_diff_controller() const { return diff_controller; }
    Association* get_association() const { return association; }

    // index = one entry per file number up to the greatest listed (one entry when none is
    // listed), all ones, then the entry of files[i] = i for each i in order (a file listed
    // twice keeps its last position). 1024 on exhausted memory.
    static void build_file_index(const unsigned* files, uint32_t nb_files, FileIndex& index);

    // The couple's best non-crossing selection of `spans` at the guiding point (the guiding
    // positions of the couple's first file, then of its second, found through `index`):
    // list_out = a new association list holding the associations of the selected spans (side
    // 0 on the couple's first file), excerpt_out = a new excerpt of `spans` selecting every
    // span NOT in the selection, in span order. 1003 when a file of the couple is not listed
    // or has no guiding position; 1024 on exhausted memory.
    static void select_couple_associations(const SCouple& couple, const Positions& guiding,
                                           const ZubSmartPtr<Seq::SpannedAssociationList>& spans,
                                           ListPtr& list_out, ListPtr& excerpt_out,
                                           const FileIndex& index);

    // Pushes, for each selected span index in order (indices past the list are passed over),
    // every association of that span's own list in list order at the end of `out`. 1024 when
    // `out` cannot grow.
    static void collect_span_associations(const Seq::SpannedAssociationList& spans,
                                          const unsigned long* selected, uint32_t nb_selected,
                                          Seq::TAssociationListT<ULL>& out);

protected:
    DiffController* diff_controller = nullptr;
    Association* association = nullptr;
};

} // namespace Zub::Differentiation::DynamicText

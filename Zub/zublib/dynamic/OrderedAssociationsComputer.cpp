// The per-couple selection of the ordered associations computer: the inverse file index,
// the best non-crossing choice of a couple's spans and the gathering of their associations.
#include "Zub/zublib/dynamic/OrderedAssociationsComputer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/AssociationListExcerptT.h"

namespace Zub::Differentiation::DynamicText
{

void OrderedAssociationsComputer::build_file_index(const unsigned* files, uint32_t nb_files,
                                                   FileIndex& index)
{
    uint32_t size = 1;
    for (uint32_t i = 0; i < nb_files; ++i)
    {
        if (files[i] == ~0u)
            throw ZubError(1003, "in OrderedAssociationsComputer::build_file_index, no such file");
        if (files[i] >= size)
            size = files[i] + 1;
    }
    if (!index.allocate(size))
        throw ZubError(1024, "in OrderedAssociationsComputer::build_file_index");
    for (uint32_t f = 0; f < size; ++f)
        index[f] = ~0u;
    for (uint32_t i = 0; i < nb_files; ++i)
        index[files[i]] = i;
}

namespace
{

// The guiding position of one file of a couple.
unsigned long long guiding_position(unsigned file, const OrderedAssociationsComputer::Positions& guiding,
                                    const OrderedAssociationsComputer::FileIndex& index)
{
    const uint32_t slot = file < index.nb_elem() ? index[file] : ~0u;
    if (slot == ~0u || slot >= guiding.nb_elem())
        throw ZubError(1003, "in select_couple_associations, a file of the couple is not listed");
    return guiding[slot];
}

} // namespace

void OrderedAssociationsComputer::select_couple_associations(
    const SCouple& couple, const Positions& guiding,
    const ZubSmartPtr<Seq::SpannedAssociationList>& spans, ListPtr& list_out,
    ListPtr& excerpt_out, const FileIndex& index)
{
    if (!spans.pointer())
        throw ZubError(1003, "in select_couple_associations, no spanned list");
    const SPoint2<ULL> point(guiding_position(couple.first, guiding, index),
                             guiding_position(couple.second, guiding, index));

    ZubSmartPtr<AssociationListExcerptT<ULL>> best;
    spans->build_best_selection(best, &point, true);

    // The selection names spans by their index in the spanned list, whether it was narrowed
    // from the non-crossing excerpt or made over the list itself.
    const uint32_t count = spans->nb_elem();
    FixedStorage<unsigned long> selected;
    uint32_t nb_selected = 0;
    const uint32_t chosen = best.pointer() ? best->selection().nb_elem() : 0;
    if (!selected.allocate(chosen))
        throw ZubError(1024, "in select_couple_associations");
    for (uint32_t k = 0; k < chosen; ++k)
    {
        const unsigned long span = best->selection()[k];
        if (span < count)
            selected[nb_selected++] = span;
    }

    const ListPtr spans_list(spans.pointer());
    ZubSmartPtr<AssociationListExcerptT<ULL>> left_out(new AssociationListExcerptT<ULL>(spans_list));
    left_out->set_applicability_range(spans->get_applicability_range());
    if (!left_out->selection().build_filtered(selected.data(), nb_selected, false, count))
        throw ZubError(1024, "in select_couple_associations");

    ZubSmartPtr<Seq::TAssociationListT<ULL>> associations(new Seq::TAssociationListT<ULL>());
    associations->set_applicability_range(spans->get_applicability_range());
    collect_span_associations(*spans, selected.data(), nb_selected, *associations);

    list_out = associations;
    excerpt_out = left_out;
}

void OrderedAssociationsComputer::collect_span_associations(const Seq::SpannedAssociationList& spans,
                                                            const unsigned long* selected,
                                                            uint32_t nb_selected,
                                                            Seq::TAssociationListT<ULL>& out)
{
    const uint32_t count = spans.nb_elem();
    for (uint32_t k = 0; k < nb_selected; ++k)
    {
        if (selected[k] >= count)
            continue;
        const Seq::SpannedAssociationList::Span& span = spans.span(selected[k]);
        if (!span.list.pointer())
            continue;
        const IAssociationListConstT<ULL>& own = *span.list;
        const uint32_t n = own.nb_elem();
        for (uint32_t j = 0; j < n; ++j)
            if (out.push(own[j]) < 0)
                throw ZubError(1024, "in collect_span_associations");
    }
}

} // namespace Zub::Differentiation::DynamicText

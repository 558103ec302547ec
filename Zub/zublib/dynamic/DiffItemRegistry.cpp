// The diff controller's item registry: lookups by identifier and kind, identifier
// allocation, the definition of associations and the patch of one association for a pair.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/dynamic/DiffController.h"

#include <wx/debug.h>

namespace Zub::Differentiation::DynamicText
{

namespace
{
// The item when it is a T; a debug build also says when the identifier names another kind.
template <class T>
T* of_kind(SIdentifiedTextItem* item)
{
    T* found = item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(item) : nullptr;
    wxASSERT_MSG(found || !item, "identifier of an item of another kind");
    return found;
}
} // namespace

DiffController::SAnnotatedTextAssociation*
DiffController::get_association(unsigned long long identifier, int file) const
{
    auto* a = of_kind<SAnnotatedTextAssociation>(find_identified_item(identifier));
    return a && (file == -1 || a->has_applicable_side(file)) ? a : nullptr;
}

DiffController::SAnnotatedDemandForDifferences*
DiffController::get_demand(unsigned long long identifier) const
{
    return of_kind<SAnnotatedDemandForDifferences>(find_identified_item(identifier));
}

DiffController::SAnnotatedSynchronizationLink*
DiffController::get_link(unsigned long long identifier) const
{
    return of_kind<SAnnotatedSynchronizationLink>(find_identified_item(identifier));
}

unsigned long long DiffController::allocate_identifier()
{
    // An identifier given by a caller may lie ahead of the counter: it is never handed out
    // a second time.
    unsigned long long identifier = next_identifier();
    while (identifier == SIdentifiedTextItem::unset_identifier || find_identified_item(identifier))
        identifier = next_identifier();
    return identifier;
}

unsigned long long DiffController::set_association(const STextAssociation& description)
{
    SIdentifiedTextItem* item = nullptr;
    unsigned long long identifier = description.identifier;
    if (identifier == SIdentifiedTextItem::unset_identifier)
        identifier = allocate_identifier();
    else
        item = find_identified_item(identifier);
    if (item && !item->IsKindOf(wxCLASSINFO(SAnnotatedTextAssociation)))
        throw ZubError(1003, "reusing object key for object of different type!");

    const bool is_new = item == nullptr;
    SAnnotatedTextAssociation* a =
        is_new ? create_association(identifier) : static_cast<SAnnotatedTextAssociation*>(item);
    CombStorage<SNewDifferencesEvent> events;
    update_association(*a, is_new, description, *this, pairs_of_file(-1), events);
    if (is_new)
        notify_object_added_or_removed(a, true);
    dispatch_new_differences(events);
    return identifier;
}

void DiffController::compute_patch(unsigned files_pair, unsigned long long identifier,
                                   Seq::TChangeList& out)
{
    SAnnotatedTextAssociation* a = find_item_of_kind<SAnnotatedTextAssociation>(identifier);
    if (!a || files_pair >= files_pairs.nb_elem() ||
        !a->has_applicable_side_in_pair(files_pairs[files_pair].first_file,
                                        files_pairs[files_pair].second_file))
        throw ZubError(1003, "bad association ID or couple in compute_patch");
    if (files_pair >= a->built_in_excerpts.size() || !a->built_in_excerpts[files_pair]->changes)
    {
        out.clear();
        return;
    }
    out = *get_pair_changes(*a, int(files_pair));
}

} // namespace Zub::Differentiation::DynamicText

// What the merge controller reads of an association: the sides' limits in the
// merged files and one association list per couple over its change list.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/NullChangeList.h"

namespace Zub::Differentiation::DynamicText
{

// Gathers what a merge reads from one association: its limits in each merged file and, for each
// couple, a list of associations laid over that couple's changes. The limits come first, with 0 to
// 0 for a file where the association has no side. Each couple is then looked up as a pair, and the
// pair's excerpt decides which change list the couple's helper reads. The lists handed out are
// pointers into the helpers, so they are valid only while those live.
Zub::SRangeDyn<unsigned long long> DiffController::get_files_limits(
    const SAnnotatedTextAssociation& a, const uint32_t* files, uint32_t nb_files) const
{
    Zub::SRangeDyn<unsigned long long> limits;
    if (!limits.allocate(nb_files))
        throw ZubError(1024, "in get_files_limits");
    unsigned long long* starts = limits.start.writable_data();
    unsigned long long* ends = limits.end.writable_data();
    for (uint32_t i = 0; i < nb_files; ++i)
    {
        const SAnnotatedTextAssociationSide* side = a.side(int(files[i]));
        starts[i] = side ? SPositionedTextItem::absolute_position(side->start) : 0;
        ends[i] = side ? SPositionedTextItem::absolute_position(side->end) : 0;
    }
    return limits;
}

// A couple that is not registered gives -1, which the caller tests before it indexes the excerpts.
int DiffController::find_couple_pair(const SCouple& couple) const
{
    const auto found = couples.Find(couple);
    return found == couples.End() ? -1 : *found;
}

void DiffController::build_couples_associations_lists(SAnnotatedTextAssociation& a,
                                                      const uint32_t* files, uint32_t nb_files,
                                                      const SCouple* couple_list,
                                                      uint32_t nb_couples,
                                                      SCouplesAssociationsLists& out)
{
    out.limits = get_files_limits(a, files, nb_files);
    // Helpers are kept from call to call and only grow in number. Each is allocated on its own, so
    // its address stays the same when the vector grows.
    while (out.helpers.size() < nb_couples)
        out.helpers.push_back(std::make_unique<SCouplesAssociationsLists::SHelper>());
    out.lists.assign(nb_couples, nullptr);
    for (uint32_t i = 0; i < nb_couples; ++i)
    {
        const SCouple& couple = couple_list[i];
        const Zub::SRange2<unsigned long long> range =
            get_pair_range(a, int(couple.first), int(couple.second));
        const int pair = find_couple_pair(couple);
        SCouplesAssociationsLists::SHelper& helper = *out.helpers[i];
        const Seq::IChangeListConst* changes = &Seq::NullChangeList::instance();
        if (pair >= 0 && size_t(pair) < a.built_in_excerpts.size() &&
            a.built_in_excerpts[size_t(pair)])
            changes = &get_couple_change_list(a, pair, couple, helper.single);
        else if (!a.has_applicable_side(int(couple.first)) &&
                 a.has_applicable_side(int(couple.second)))
        {
            // With no excerpt and an applicable side only in the second file, the whole range
            // becomes one change. Bit 1 of the association's flags marks it as ignored.
            Seq::SChange whole(range);
            whole.set_ignored((a.flags & 2u) != 0);
            helper.single.set_change(whole);
            changes = &helper.single;
        }
        helper.associations.set_change_list(changes);
        helper.associations.set_start_point(range.start);
        helper.associations.set_end_point(range.end);
        out.lists[i] = &helper.associations;
    }
}

} // namespace Zub::Differentiation::DynamicText

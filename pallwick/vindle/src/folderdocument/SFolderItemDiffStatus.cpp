/*
 * Turns what a comparison found about one folder item into a situation, a prescribed action and a
 * write action per output role. New equality blocks enter through set_identities, which stores
 * them before it derives the situation, may adopt a rule's action, and then queues the summary for
 * recomputation. get_prescribed_action starts from the item's own action or the document's default
 * rule, evaluates it against the block in force and makes the outcome concrete.
 * determine_write_actions spreads that outcome over the outputs. Until a block is complete the
 * situation is unknown, and asking directly whether two roles are identical throws.
 */
#include "pallwick/vindle/src/folderdocument/SFolderItemDiffStatus.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonResults.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <cstdint>
#include <string_view>

using Set = SZPVindleRulesSet;
using SRule = Set::SRule;

namespace
{
// The loops below rely on this numbering: left to ancestor are the three sources, and the result
// role comes last so that a bound of ancestor leaves it out.
constexpr int left = 0, right = 1, ancestor = 2, result = 3;
// Key of the statistic that marks a failed comparison when it is present and not 0.
constexpr std::uint32_t failure_statistic = 100006;

// The bytes after the last "/" of a UTF-8 path.
std::string_view last_component(const ZubDescStr& path)
{
    // The returned view points into the path's own bytes, so the path must stay alive and
    // unchanged while it is used.
    const char* bytes = reinterpret_cast<const char*>(path.get_data());
    const std::string_view all(bytes, path.get_byte_length());
    // A path without "/" is its own last component: "a/b.txt" gives "b.txt" and "b.txt" gives
    // itself.
    const std::size_t slash = all.rfind('/');
    return slash == std::string_view::npos ? all : all.substr(slash + 1);
}
} // namespace

// update_differences_summary uses this to see whether the prescribed action still equals the
// counted one, so a field left out here could let a changed item skip its recomputation.
bool SItemResolutionEvaluation::operator==(const SItemResolutionEvaluation& other) const
{
    return need_two_way_merge == other.need_two_way_merge &&
           need_three_way_merge == other.need_three_way_merge &&
           auto_merge_success == other.auto_merge_success &&
           delete_or_keep == other.delete_or_keep &&
           choose_which_to_keep == other.choose_which_to_keep &&
           delete_or_keep_role == other.delete_or_keep_role && action == other.action;
}

SFolderItemDiffStatus::SFolderItemDiffStatus(const SFolderItemDiffStatus& other)
    : ZubWatchableForwarder<ZubWatchable>(other), IZubRunnableWatcher(other),
      SFolderItemDiffStatusFields(other)
{
    // A watch that reported to the source reports to the copy.
    if (object_link.get_receiver() == static_cast<const IZubWatcher*>(&other))
        object_link.set_receiver(this);
}

// Only the fields are assigned: the target keeps its own watchers and its own_node, because
// neither belongs to SFolderItemDiffStatusFields.
SFolderItemDiffStatus& SFolderItemDiffStatus::operator=(const SFolderItemDiffStatus& other)
{
    if (this != &other)
    {
        SFolderItemDiffStatusFields::operator=(other);
        // The receiver is redirected only when it was the source record itself; a link that
        // reports elsewhere keeps its receiver.
        if (object_link.get_receiver() == static_cast<const IZubWatcher*>(&other))
            object_link.set_receiver(this);
    }
    return *this;
}

SFolderItemDiffStatus::~SFolderItemDiffStatus()
{
    // Watchers are told of the destruction first, while the fields of the record are still intact;
    // the link to the tree object is dropped after that.
    m_watched.kill_watchable();
    object_link.detach();
}

int SFolderItemDiffStatus::NameOrdering::operator()(const SFolderItemDiffStatus& a,
                                                    const SFolderItemDiffStatus& b) const
{
    const ZubWatchable* oa = a.object_link.get_watchable();
    const ZubWatchable* ob = b.object_link.get_watchable();
    // With one linked and one detached record the linked one sorts first, so names are compared
    // only between two detached records.
    if ((oa != nullptr) != (ob != nullptr))
        return oa ? -1 : 1;
    if (oa)
    {
        // The whole address: a narrower integer could make two objects one.
        const auto ia = reinterpret_cast<std::uintptr_t>(oa);
        const auto ib = reinterpret_cast<std::uintptr_t>(ob);
        // Comparing avoids a subtraction, whose result might not fit the int that is returned.
        // Only 0 means the same object; the order of different objects follows their addresses and
        // says nothing about their names.
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }
    // UTF-8 names compare by their bytes (the order of code points) without copies; a
    // sibling search makes about twenty of these.
    if (a.path.get_encoding() == ZubEnc::utf8 && b.path.get_encoding() == ZubEnc::utf8)
    {
        const std::string_view na = last_component(a.path), nb = last_component(b.path);
        const int c = na.compare(nb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Reached when at least one of the paths is not UTF-8, where comparing raw bytes would mix
    // encodings.
    return a.path.GetName(true).compare(b.path.GetName(true), 0);
}

// Looks at the metadata of all four roles, not at identities.kinds, so it answers before any
// comparison; one folder role is enough, even when another role holds a file.
bool SFolderItemDiffStatus::is_folder() const
{
    for (const SMeta& m : metadata)
        if (m.is_a_folder())
            return true;
    return false;
}

bool SFolderItemDiffStatus::are_items_identical(int a, int b) const
{
    const SSidesEqualityMatrix* block = identities.block_in_force();
    if (!block)
        throw ZubError(1003, "SFolderItemDiffStatus::are_items_identical, called before "
                             "identities computation was done");
    // Absence must be settled before the block is read: the blocks record an absent role as
    // unequal to every role, which would make two absent roles differ.
    if (!identities.present[a] || !identities.present[b])
        return !identities.present[a] && !identities.present[b];
    // An undecided pair counts as different, so equality is reported only when it was established.
    return block->equal[a][b] && block->known[a][b];
}

void SFolderItemDiffStatus::set_error_state(const ZubDescriptiveError& error, int kind, int role)
{
    // Codes below 1000 are stored as they are but carry no description; the tests elsewhere for a
    // failure ask for 1000 or more.
    if (error.code() < 1000)
    {
        error_code = error.code();
        error_description = nullptr;
        return;
    }
    error_code = error.code();
    // The kind names the step that failed and replaces the code; another kind keeps the error's
    // own code. With error 1001 and error_detailed the record ends with 1113, while the text of
    // 1001 survives inside the composed message.
    switch (kind)
    {
    case error_summary: error_code = 1112; break;
    case error_detailed: error_code = 1113; break;
    case error_writing: error_code = 1114; break;
    case error_listing: error_code = 1115; break;
    default: break;
    }
    const ZubDescStr full = error.get_full_text();
    // Taken for the code after its replacement, so the sentence opens with the failed step and
    // goes on with the cause.
    const ZubDescStr message = ZubError::get_message(error_code);
    ZubDescStr text;
    if (role != folder_no_role)
    {
        // The positions match the placeholders: $0 the full text, $1 the message of the code, $2
        // the role label.
        const ZubDescStr parameters[3] = {full, message, fnE3WayDifferentiationRole_to_label(role)};
        ZubDescStr format;
        if (message.is_empty())
            format = zub_static_str("$0 ($2)");
        else
            format = zub_translate("$1, because the following error occured: $0 ($2)");
        text = format.parameterize(parameters, 3);
    }
    else if (!message.is_empty())
    {
        const ZubDescStr parameters[2] = {full, message};
        text = zub_translate("$1, because the following error occured: $0").parameterize(parameters, 2);
    }
    // The given description is shared and never written once captured: the composed text
    // goes into a description of the record's own, keeping sub-code and item.
    auto* description = new ZubError::Description();
    // The given error may come without a description; sub-code and item then keep their defaults.
    if (const auto& given = error.description())
    {
        description->sub_code = given->sub_code;
        description->item = given->item;
    }
    description->message = text;
    error_description = ZubDescriptiveError::DescriptionPtr(description);
}

void SFolderItemDiffStatus::set_identities(IZPVindleFolderItemsDocument& document,
                                           const SFolderItemComparisonState& state,
                                           const ZubDataSet* statistics)
{
    // Must come first: get_situation and the summary update below read the stored identities, not
    // the parameter.
    identities = state;
    std::uint64_t failure = 0;
    // A set without this statistic counts as no failure, as does a call without statistics, and
    // both clear an earlier error.
    if (statistics && statistics->get_value(failure_statistic, failure) && failure != 0)
        set_error_state(ZubDescriptiveError(1001, nullptr), error_detailed, folder_no_role);
    else
        reset_error_state();
    const std::int32_t previous = item_class;
    item_class = get_situation(document.is_three_way());
    // A rule is adopted only on the step from unknown to known and only when no action is set, so
    // a later comparison does not override an earlier decision. Invalidating brings the class back
    // to unknown but leaves the action in place.
    if (previous == Set::situation_unknown && item_class != Set::situation_unknown &&
        resolution_action.action == Set::action_none)
        resolution_action = rules.get_rule(item_class);
    if (statistics)
    {
        // The update moves the set out of its argument, so it is handed a copy and the caller's
        // statistics stay untouched.
        ZubDataSet given(*statistics);
        update_differences_summary(document, &given);
    }
    else if (is_folder())
        update_differences_summary(document, nullptr);
    else
    {
        // An empty set still takes the branch with statistics, so a file is marked out of date
        // without comparing it to what was counted; a folder passes null and is skipped when
        // nothing changed.
        ZubDataSet empty;
        update_differences_summary(document, &empty);
    }
}

void SFolderItemDiffStatus::update_differences_summary(IZPVindleFolderItemsDocument& document,
                                                       ZubDataSet* statistics)
{
    if (statistics)
    {
        // The old flag is read before it is set, since it decides whether the item has to be
        // entered. A second set arriving before the recomputation replaces the pending one without
        // entering the item again.
        const bool was_out_of_date = summary_out_of_date;
        summary_out_of_date = true;
        pending_content_statistics = std::move(*statistics);
        if (!was_out_of_date)
            document.add_pending_work(*this, true, false);
        return;
    }
    // Each value that the counted summary depended on is compared; one difference is enough to
    // recompute. The last test also catches a record whose displayed state changed or which is
    // displayed and out of date.
    if (identities == counted_identities &&
        get_prescribed_action(document, false) == counted_prescribed_actions &&
        error_code == counted_error && is_listing_settled(document) == counted_listing_settled &&
        is_folder() == counted_folder && is_summary_up_to_date())
        return;
    summary_out_of_date = true;
    // Without newer statistics waiting, the recomputation works from those of the last content
    // comparison; a pending set that has a profile is kept.
    if (!pending_content_statistics.get_profile())
        pending_content_statistics = content_statistics;
    document.add_pending_work(*this, true, false);
}

bool SFolderItemDiffStatus::is_listing_pending(const IZPVindleFolderItemsDocument& document) const
{
    // The filter and hidden tests keep a folder that is left out from holding back the summary:
    // is_listing_settled then reports it as settled although its children are incomplete.
    return is_linked() && !children_complete && !document.is_excluded_by_display_filter(*this) &&
           !is_hidden(document);
}

bool SFolderItemDiffStatus::is_rules_offer_applicable(std::uint64_t offer_serial,
                                                      bool keep_user_action,
                                                      bool keep_result_action,
                                                      bool allow_on_ignored, bool force) const
{
    // An older offer is refused even when forced. With serial 7 an offer of 5 fails, while 7 or 8
    // goes on to the next tests.
    if (offer_serial < serial)
        return false;
    if (force)
        return true;
    // For an ignored item this flag alone decides; the two action tests below are not reached.
    if (ignored_by_user)
        return allow_on_ignored;
    // An item with a resolution action accepts the offer only when keep_user_action is set; the
    // next test treats the result action in the same way.
    if (resolution_action.action != Set::action_none && !keep_user_action)
        return false;
    if (result_action.action != Set::action_none && !keep_result_action)
        return false;
    return true;
}

bool SFolderItemDiffStatus::apply_rules(const SZPVindleRulesSet& offered, bool ignored,
                                        std::uint64_t offer_serial, bool keep_user_action,
                                        bool keep_result_action, bool allow_on_ignored, bool force)
{
    // The own rules follow the offer even when it is refused below.
    if (force)
        rules.copy_rules(offered);
    else
        rules.merge_from(offered);
    if (!is_rules_offer_applicable(offer_serial, keep_user_action, keep_result_action,
                                   allow_on_ignored, force))
        return false;
    // Computed before the assignments below, because it compares the old state with the offered
    // one.
    const bool visible = ignored != ignored_by_user || result_action.action != Set::action_none ||
                         rules.differs_from_rule(resolution_action);
    // With an unknown class there is no rule to look up, so the action stays; set_identities takes
    // the rule once the class becomes known, provided no action is set by then.
    if (item_class != Set::situation_unknown)
        resolution_action = rules.get_rule(item_class);
    ignored_by_user = ignored;
    // A recorded result belongs to the earlier decision, so it is dropped and later write actions
    // follow the prescribed action again.
    result_action = SRule();
    return visible;
}

bool SFolderItemDiffStatus::needs_content_comparison(
    const IZPVindleFolderItemsDocument& document) const
{
    // Disabling wins over everything; a visit of all items or a running item job then overrides
    // the lazy setting.
    if (content_comparison_disabled)
        return false;
    if (document.is_visiting_all_items() || document.is_item_job_running())
        return true;
    return !lazy_content_comparison;
}

bool SFolderItemDiffStatus::identities_from_statistics(SSidesEqualityMatrix& block,
                                                       const ZubDataSet& statistics,
                                                       bool assume_equal,
                                                       const std::int32_t (&role_map)[4],
                                                       const bool (&present)[4])
{
    std::uint64_t failure = 0;
    // A failed comparison proves nothing about equality, so the block is returned as it was,
    // unless the caller asks to assume equality.
    if (statistics.get_value(failure_statistic, failure) && failure != 0 && !assume_equal)
        return block.complete;
    static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs)
    {
        // Translates comparison roles to folder roles. With role_map {0, 2, 5, 5} the pair (0, 1)
        // writes left against ancestor, and both pairs with comparison role 2 are skipped because
        // 5 is no role.
        const std::int32_t a = role_map[pair[0]], b = role_map[pair[1]];
        if (a < 0 || a > result || b < 0 || b > result)
            continue;
        if (!present[a] || !present[b])
        {
            // Decided and unequal, the same convention as fnComputeSidesEquality uses for an
            // absent role.
            block.set_pair(a, b, true, false);
            continue;
        }
        bool reversed = false;
        const auto couple = fnE3WayDifferentiationCouple_from_roles(pair[0], pair[1], reversed);
        // Looked up by the comparison's own roles, while the answer is stored under the folder
        // roles. A count of 0 means equal, 3 means different, and a negative count leaves the pair
        // as it was unless equality is assumed.
        const std::int64_t count = ZPVindleComparisonResults::count_pair_differences(&statistics, couple);
        if (count >= 0)
            block.set_pair(a, b, true, count == 0);
        else if (assume_equal)
            block.set_pair(a, b, true, true);
    }
    // Every pair of present roles: a two-way comparison has no ancestor to decide.
    block.complete = true;
    // The result role takes no part. With all three sources present and only left and right
    // decided, the block stays incomplete.
    for (int a = left; a <= ancestor; ++a)
        for (int b = a + 1; b <= ancestor; ++b)
            if (present[a] && present[b] && !block.known[a][b])
                block.complete = false;
    return block.complete;
}

bool SFolderItemDiffStatus::is_summary_computed(const IZPVindleFolderItemsDocument& document) const
{
    // A failed item has nothing more to wait for, so its summary counts as computed.
    if (error_code >= 1000)
        return true;
    if (!identities.block_in_force())
        return false;
    // Identities from metadata are enough for the other outcomes, but an item that needs a
    // three-way merge counts as computed only after its content was compared.
    return !get_prescribed_action(document, false).need_three_way_merge ||
           identities.content_block.complete;
}

// ---- Resolution -----------------------------------------------------------------------

std::int32_t SFolderItemDiffStatus::get_situation(bool three_way) const
{
    const SSidesEqualityMatrix* block = identities.block_in_force();
    if (!block)
        return Set::situation_unknown;
    const bool* p = identities.present;
    const bool* k = identities.kinds;
    auto eq = [&](int a, int b) { return are_items_identical(a, b); };
    const bool l = p[left], r = p[right], a = p[ancestor];
    // Without an ancestor a three-way item is new. One present side, or two sides of one kind with
    // equal content, make it added; two that disagree have no common base to merge from.
    if (three_way && !a)
    {
        if (l != r)
            return Set::situation_added;
        if (!l)
            return Set::situation_absent;
        if (k[left] != k[right] || !eq(left, right))
            return Set::situation_diff_non_merge_able;
        return Set::situation_added;
    }
    if (!three_way)
    {
        if (l && !r)
            return Set::situation_source_only;
        if (r && !l)
            return Set::situation_target_only;
        if (!l)
            return Set::situation_absent;
        return eq(left, right) ? Set::situation_identical : Set::situation_diff_non_merge_able;
    }
    if (l != r)
    {
        // Only one side still holds the item. If it equals the ancestor, the other side simply
        // removed it; if it was changed, the item is reported under the side that kept it.
        const int side = l ? left : right;
        if (eq(side, ancestor))
            return Set::situation_removed;
        return l ? Set::situation_source_only : Set::situation_target_only;
    }
    if (!l)
        return Set::situation_removed;
    // Tested before the ancestor is looked at: two sides that made the same change are identical
    // here.
    if (eq(left, right))
        return Set::situation_identical;
    // Differing sides are mergeable when all three roles are of one kind, or when one side is
    // unchanged and the other can be taken whole. A file changed on the left and replaced by a
    // folder on the right is not.
    const bool one_kind = k[left] == k[right] && k[left] == k[ancestor];
    if (one_kind || eq(left, ancestor) || eq(right, ancestor))
        return Set::situation_diff_merge_able;
    return Set::situation_diff_non_merge_able;
}

bool SFolderItemDiffStatus::evaluate(const IZPVindleFolderItemsDocument& document, bool automatic,
                                     SItemResolutionEvaluation& e) const
{
    // Must precede the use of eq, which throws without a block in force; the caller turns false
    // into a choice left to the user.
    if (!identities.block_in_force())
        return false;
    const bool three_way = document.is_three_way();
    const bool* p = identities.present;
    const bool* k = identities.kinds;
    auto eq = [&](int a, int b) { return are_items_identical(a, b); };
    const bool l = p[left], r = p[right], a = p[ancestor];
    const int side = l ? left : right; // the present side when only one is
    // Only the automatic case decides here: an item on one side is copied from there. Two equal
    // sides of one kind set nothing and become a keep at the end.
    if (three_way && !a && automatic)
    {
        if (l != r)
            e.action = SRule(Set::action_copy, side);
        else if (!l)
            e.action = SRule(Set::action_keep, folder_no_role);
        else if (k[left] == k[right])
            e.need_two_way_merge = !eq(left, right);
        else
            e.choose_which_to_keep = true;
    }
    else if (!three_way || !a)
    {
        // An item on one side only may be an addition or a deletion, and without an ancestor
        // nothing tells which, so the question is passed on with the side that holds it.
        if (l != r)
        {
            e.delete_or_keep = true;
            e.delete_or_keep_role = side;
        }
        else if (l && !eq(left, right))
        {
            if (k[left] == k[right])
                e.need_two_way_merge = true;
            else
                e.choose_which_to_keep = true;
        }
    }
    else if (l && r)
    {
        if (eq(left, right))
        {
            // Both sides made the same change. Automatically left is copied, as either would do;
            // when all three are equal nothing is set and the item is kept.
            if (!eq(left, ancestor))
            {
                if (automatic)
                    e.action = SRule(Set::action_copy, left);
                else
                    e.choose_which_to_keep = true;
            }
        }
        else
        {
            // The side that changed wins over an unchanged one: left equal to the ancestor and
            // right different gives a copy from right. Only when both changed and the kinds agree
            // is a merge needed.
            const bool left_changed = !eq(left, ancestor), right_changed = !eq(right, ancestor);
            const bool one_kind = k[left] == k[right] && k[left] == k[ancestor];
            if (!automatic || (left_changed && right_changed && !one_kind))
                e.choose_which_to_keep = true;
            else if (!right_changed)
                e.action = SRule(Set::action_copy, left);
            else if (!left_changed)
                e.action = SRule(Set::action_copy, right);
            else
            {
                e.need_three_way_merge = true;
                // merge_outcome is true when conflicts remained, hence the negation. Until an
                // outcome is recorded auto_merge_success stays false and the item counts as
                // unresolved, although its action is already merge.
                if (identities.flags & SFolderItemComparisonState::flag_merge_outcome)
                    e.auto_merge_success = !identities.merge_outcome;
                e.action = SRule(Set::action_merge, folder_no_role);
            }
        }
    }
    else if (!l && !r)
    {
        // Both sides dropped the item and only the ancestor has it, so automatically the deletion
        // is carried through.
        if (automatic)
            e.action = SRule(Set::action_delete, folder_no_role);
        else
        {
            e.delete_or_keep = true;
            e.delete_or_keep_role = ancestor;
        }
    }
    else if (automatic && eq(side, ancestor))
        e.action = SRule(Set::action_delete, folder_no_role);
    else
    {
        e.delete_or_keep = true;
        e.delete_or_keep_role = side;
    }
    // No question and no action means nothing has to change, which is stated as an explicit keep
    // so that it is not mistaken for a missing decision.
    const bool flagged = e.need_two_way_merge || e.need_three_way_merge || e.auto_merge_success ||
                         e.delete_or_keep || e.choose_which_to_keep;
    if (!flagged && (e.action.action == Set::action_none || e.action.action == Set::action_keep))
        e.action = SRule(Set::action_keep, e.action.source);
    return true;
}

SRule SFolderItemDiffStatus::concrete_action(const IZPVindleFolderItemsDocument& document,
                                             const SRule& action, bool folder_case) const
{
    const bool* p = identities.present;
    switch (action.action)
    {
    case Set::action_mimic:
        // Mimicking reproduces the state of the source role, its absence included: a source that
        // lacks the item turns into a deletion.
        if (action.source >= 0 && action.source <= result && p[action.source])
            return SRule(Set::action_copy, action.source);
        return SRule(Set::action_delete, action.source);
    case Set::action_most_recent:
    case Set::action_least_recent:
    {
        const bool most = action.action == Set::action_most_recent;
        const std::int32_t* shifts = document.folders_options_ro().comparison.time_shifts;
        int chosen = folder_no_role, counted = 0;
        double extreme = 0;
        bool tie = false;
        for (int r = left; r <= ancestor; ++r)
        {
            const SMeta& m = metadata[r];
            // Only present files with a modification date compete; folders and undated files are
            // passed over.
            if (!p[r] || m.is_deleted() || m.is_a_folder() ||
                !m.has(SMeta::present_modification_date) || m.modification_date.is_null())
                continue;
            // Dates count in days and shifts in seconds: a shift of 3600 moves the date forward by
            // 1/24 day.
            const double date = m.modification_date.to_double() + shifts[r] / 86400.0;
            ++counted;
            if (counted == 1 || (most ? date > extreme : date < extreme))
            {
                extreme = date;
                chosen = r;
            }
            else if (date == extreme)
                tie = true; // stays for the rest of the scan
        }
        // With fewer than two dated files, or with a tie, no action is returned, and
        // get_prescribed_action turns that into a choice for the user.
        if (tie || counted < 2)
            return SRule();
        return SRule(Set::action_copy, chosen);
    }
    case Set::action_keep:
    {
        // Keeping means copying from the first holder in the order left, right, ancestor: an item
        // on right and ancestor gives a copy from right. The result role is not counted.
        int holders = 0, first = folder_no_role;
        for (int r = left; r <= ancestor; ++r)
            if (p[r])
            {
                ++holders;
                if (first == folder_no_role)
                    first = r;
            }
        if (holders == 0)
            return SRule(Set::action_delete, folder_no_role);
        // A folder held by two or more sources stays a plain keep instead of naming one of them as
        // the source.
        if (folder_case && holders >= 2 && is_folder())
            return action;
        return SRule(Set::action_copy, first);
    }
    default:
        return action;
    }
}

SItemResolutionEvaluation SFolderItemDiffStatus::get_prescribed_action(
    const IZPVindleFolderItemsDocument& document, bool force_default_rules) const
{
    SItemResolutionEvaluation e;
    SRule rule = resolution_action;
    // The item's own action goes first. The document's defaults apply when there is none or when
    // they are forced, looked up by a situation computed afresh rather than by the stored
    // item_class.
    if (rule.action == Set::action_none || force_default_rules)
    {
        const SZPVindleFolderComparisonOptions& c = document.folders_options_ro().comparison;
        const SZPVindleRulesSet& defaults = document.is_three_way() ? *c.three_way_rules
                                                                    : *c.two_way_rules;
        rule = defaults.get_rule(get_situation(document.is_three_way()));
    }
    // An explicit action is taken as it is; no action and auto-merge go through evaluate, where
    // only auto-merge may decide without asking.
    if (rule.action != Set::action_none && rule.action != Set::action_auto_merge)
        e.action = rule;
    else if (!evaluate(document, rule.action == Set::action_auto_merge, e))
        e.choose_which_to_keep = true;
    // Returned before the action is made concrete, so the action of an unresolved evaluation must
    // not be carried out.
    if (e.is_unresolved())
        return e;
    e.action = concrete_action(document, e.action, true);
    if (e.action.action == Set::action_none)
        e.choose_which_to_keep = true;
    return e;
}

bool SFolderItemDiffStatus::get_action(const IZPVindleFolderItemsDocument& document,
                                       SRule& action) const
{
    const SItemResolutionEvaluation e = get_prescribed_action(document, false);
    // The caller's action is left untouched when the item is in conflict.
    if (e.is_unresolved())
        return false;
    action = e.action;
    return true;
}

bool SFolderItemDiffStatus::is_ignored_action(const IZPVindleFolderItemsDocument& document) const
{
    return get_prescribed_action(document, false).action.action == Set::action_ignore;
}

bool SFolderItemDiffStatus::is_hidden(const IZPVindleFolderItemsDocument& document) const
{
    return ignored_by_user || is_ignored_action(document);
}

int SFolderItemDiffStatus::get_resolution_state(const IZPVindleFolderItemsDocument& document) const
{
    // Conflict is tested first: an item with its own action still reports 2 when that action
    // cannot be settled, such as a date rule that ends in a tie.
    if (get_prescribed_action(document, false).is_unresolved())
        return 2;
    return resolution_action.action != Set::action_none ? 1 : 0;
}

void fnRoleWriteActions(const SFolderItemDiffStatus& item, const SRule& concrete,
                        const bool (&outputs)[4], bool overwrite, SRule (&per_role)[4])
{
    for (SRule& r : per_role)
        r = SRule();
    const bool* p = item.identities.present;
    // Roles found equal by the block in force; an item never compared equals nothing.
    auto identical = [&](int a, int b) {
        // The test for a block comes first because are_items_identical throws without one.
        return item.identities.block_in_force() && item.are_items_identical(a, b);
    };
    for (int r = left; r <= result; ++r)
    {
        if (!outputs[r])
            continue;
        switch (concrete.action)
        {
        // A merge reaches each output, whether or not it holds the item already.
        case Set::action_merge: per_role[r] = concrete; break;
        case Set::action_delete:
            if (p[r])
                per_role[r] = concrete;
            break;
        case Set::action_copy:
        {
            const int s = concrete.source;
            // A role is never copied onto itself, and a source outside 0 to 3, such as 5, writes
            // nothing.
            if (s == r || s < 0 || s > result)
                break;
            const bool both_folders = item.identities.kinds[r] && item.identities.kinds[s];
            // Copying left with right equal to it and an empty result writes only the result. A
            // result that already holds the item is left alone even if it differs, unless
            // overwrite is set. Between two folders overwrite does not lift these tests.
            if ((!overwrite || both_folders) && (identical(r, s) || (r == result && p[r])))
                break;
            per_role[r] = concrete;
            break;
        }
        // Ignore, none and a keep that was not converted write nothing.
        default: break;
        }
    }
}

ZubError determine_write_actions(const IZPVindleFolderItemsDocument& document,
                                 const SFolderItemDiffStatus& item, const SItemResolutionEvaluation& evaluation,
                                 SRule (&per_role)[4], bool overwrite, SRule& action)
{
    for (SRule& r : per_role)
        r = SRule();
    // Only codes from 1000 up block the item; overwrite goes ahead despite the error.
    if (!overwrite && item.error_code >= 1000)
        return ZubError(item.error_code);
    if (evaluation.is_unresolved())
        return ZubError(1088);
    if (item.result_action.action != Set::action_none)
    {
        action = item.result_action;
        // A merge already recorded as the result is not repeated: the call succeeds with `action`
        // set and no write for any role.
        if (action.action == Set::action_merge && !overwrite)
            return ZubError(0);
    }
    else
    {
        // get_prescribed_action marks a missing action as a choice, which was returned above as
        // 1088, so this catches an evaluation that was built in another way.
        if (evaluation.action.action == Set::action_none)
            throw ZubError(1003, "in ZPVindleFoldersDocument::determine_write_actions, no "
                                 "prescribed action?");
        action = evaluation.action;
    }
    SRule concrete = action;
    // fnRoleWriteActions knows no keep, so it becomes a copy from the first source holding the
    // item, or a deletion when none does. `action` still tells the caller keep.
    if (concrete.action == Set::action_keep)
    {
        concrete = SRule(Set::action_delete, folder_no_role);
        for (int r = left; r <= ancestor; ++r)
            if (item.identities.present[r])
            {
                concrete = SRule(Set::action_copy, r);
                break;
            }
    }
    bool outputs[4];
    for (int r = left; r <= result; ++r)
        outputs[r] = document.is_output_role(r);
    fnRoleWriteActions(item, concrete, outputs, overwrite, per_role);
    return ZubError(0);
}

ZubError determine_write_actions(const IZPVindleFolderItemsDocument& document,
                                 const SFolderItemDiffStatus& item, SRule (&per_role)[4],
                                 bool overwrite, SRule& action)
{
    return determine_write_actions(document, item, item.get_prescribed_action(document, false),
                                   per_role, overwrite, action);
}

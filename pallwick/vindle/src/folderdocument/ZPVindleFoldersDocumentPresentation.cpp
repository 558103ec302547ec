// How a folder view draws an item: its colour index and conflict state per role, the
// display-options byte and icon of each cell, the colours of the colour indexes, and the
// order of siblings (folder grouping, sort column over one or several roles, names, then
// the creation order of the tree objects).
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/dynamic/E3WayDifferenceType.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

namespace
{
using Value = SZPVDFolderCellValue;
using D = SZPVindleFolderDisplayOptions;

// The link may point at nothing or at an object of another class. Both give null, which the colour
// function below handles as an ignored item rather than an error.
ZPFolderDiffTreeObject* object_of(const SFolderItemDiffStatus& item)
{
    auto* watched = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    return watched ? fnAsFolderDiffTreeObject(watched) : nullptr;
}

// A context without usage gives kRoleUndefined, which lies outside the role range, so the range
// tests of the callers turn it away.
std::int32_t role_of(const ZPTreePresenter::SPContext& context)
{
    return context.usage ? context.usage->role : kRoleUndefined;
}

// The role is range-checked before the lookup. A side object that exists but is not present counts
// as absent, so a placeholder is drawn like a missing side.
bool side_exists(const ZPFolderDiffTreeObject& item, std::int32_t role)
{
    const ZPFspTreeObject* side = role >= 0 && role < kRoleCount ? item.get_fsp_role_item(role) : nullptr;
    return side && side->is_present();
}
} // namespace

// The return value tells whether conflict_state was written; on false the caller's own value
// stays, so it must be initialised. colour_index is written on every path: 0 to 3 for the
// difference, 6 for an ignored item, 7 when there is no comparison to read.
bool fnVindleColorIndexFrom3WayDifference(ZPVindleFoldersDocument& document,
                                          SFolderItemDiffStatus& item, std::int32_t role,
                                          int& conflict_state, int& colour_index)
{
    colour_index = 0;
    ZPFolderDiffTreeObject* object = object_of(item);
    // An item without a tree object, or filtered out of the view, skips the comparison entirely:
    // it gets colour 6 and no conflict state.
    bool ignored = !object || !document.is_item_displayed(*object, nullptr);
    bool determined = false;
    if (!ignored)
    {
        if (document.is_mono_file())
            return false;
        if (!item.identities.block_in_force())
        {
            colour_index = 7;
            return false;
        }
        // The conflict state is read before the hidden test, so a hidden item gets colour 6 but
        // still reports its conflict with a true result.
        conflict_state = item.get_resolution_state(document);
        determined = true;
        ignored = item.is_hidden(document);
    }
    if (ignored)
    {
        colour_index = 6;
        return determined;
    }
    // The result role gets no difference colour: its index stays 0, while its conflict state is
    // still reported.
    if (role == kRoleResult)
        return determined;

    // Declared outside the folder branch because block may point to it until the cells are
    // computed.
    SSidesEqualityMatrix from_content;
    const SSidesEqualityMatrix* block = nullptr;
    if (item.is_folder())
    {
        // A folder is coloured by what its content counts, not by its own metadata.
        from_content = item.identities.metadata_block;
        // The fourth entry leaves the result role out of the statistics. If the statistics give no
        // answer, block stays null and the item's own block is used instead.
        const std::int32_t role_map[4] = {0, 1, 2, folder_no_role};
        if (SFolderItemDiffStatus::identities_from_statistics(
                from_content, ZPVindleFoldersDocument::item_content_statistics(item), true,
                role_map, item.identities.present))
            block = &from_content;
    }
    if (!block)
        block = item.identities.block_in_force();
    if (!block)
        return determined;
    bool cells[16];
    fnSidesEqualityCells(*block, item.identities.present, cells);
    const bool present[3] = {item.identities.present[0], item.identities.present[1],
                             item.identities.present[2]};
    // An unknown difference type throws instead of falling back to 0, which would show a
    // difference as unchanged.
    switch (fnGet3WayDifferenceType(role, present, cells, document.is_three_way()))
    {
    case E3WayDifferenceAdded: colour_index = 3; break;
    case E3WayDifferenceRemoved: colour_index = 2; break;
    case E3WayDifferenceChanged: colour_index = 1; break;
    case E3WayDifferenceNone: colour_index = 0; break;
    default:
        throw ZubError(1003, "in fnVindleColorIndexFrom3WayDifference, unhandled difference type");
    }
    return determined;
}

// Packs the drawing of one cell into a byte: bit 0 is bold, bits 2 to 4 the background index, bits
// 5 to 7 the text index. Bold with background 1 and text 4 gives 1 + 4 + 128 = 133. An invalid
// node or role gives 0, the plain look.
std::uint8_t ZPVindleFoldersDocument::get_display_options(const SPContext& context,
                                                          const ItemIterator& node, int column_id)
{
    ZPFolderDiffTreeObject* object =
        node.IsEnd() ? nullptr : fnAsFolderDiffTreeObject(node->object.pointer());
    const std::int32_t role = role_of(context);
    if (!object || role < 0 || role >= kRoleCount)
        return 0;
    const ZubSmartPtr<ZPFolderDiffTreeObject> held(object);
    SFolderItemDiffStatus& item = get_item_status_of(*object);
    int conflict = 0, index = 0;
    const bool determined = fnVindleColorIndexFrom3WayDifference(*this, item, role, conflict, index);
    bool bold = false;
    unsigned foreground = 0, background = 0;
    const std::int32_t gui = get_gui_type_value();
    // Conflicts show in the two merge modes only. State 1 is written in colour 5, any other
    // non-zero state in colour 4.
    if (determined && (gui == gui_type_merge2 || gui == gui_type_merge3) && conflict != 0)
    {
        bold = true;
        foreground = conflict == 1 ? 5 : 4;
    }
    // Index 7 colours the text and leaves the background at 0; the other indexes colour the
    // background.
    if (index == 7)
        foreground = 7;
    else
    {
        background = unsigned(index) & 7;
        // The name of a side that does not exist is greyed, and this replaces a conflict colour
        // chosen above.
        if (column_id == D::column_name && !side_exists(*object, role))
            foreground = 7;
    }
    // Only the name is bold. The conflict text colour is kept in the other columns.
    if (column_id != D::column_name)
        bold = false;
    return std::uint8_t((bold ? 1 : 0) | (background << 2) | (foreground << 5));
}

// Works out the write actions afresh rather than reading a stored answer. A failure, whether
// returned as a code of 1000 or more or thrown, counts as nothing to write.
bool ZPVindleFoldersDocument::has_write_actions(const SFolderItemDiffStatus& item) const
{
    SZPVindleRulesSet::SRule per_role[kRoleCount], action;
    try
    {
        if (determine_write_actions(*this, item, per_role, false, action).code() >= 1000)
            return false;
    }
    catch (const ZubError&)
    {
        return false;
    }
    for (const SZPVindleRulesSet::SRule& r : per_role)
        if (r.action != SZPVindleRulesSet::action_none)
            return true;
    return false;
}

// Gives 1 when the role holds the newest date alone, -1 when it holds the oldest alone, otherwise
// 0. The role indexes the arrays unchecked, so the caller must pass one in range, as
// get_icon_index does.
int ZPVindleFoldersDocument::date_rank(const SFolderItemDiffStatus& item, std::int32_t role) const
{
    using Meta = IZPDCFileSystemItem::SFileMetaData;
    const std::int32_t (&shifts)[4] = folders_options_ro().comparison.time_shifts;
    ZubDate dates[kRoleCount];
    int dated = 0;
    for (std::int32_t r = 0; r < kRoleCount; ++r)
    {
        const Meta& meta = item.metadata[r];
        if (!item.identities.present[r] || !meta.has(Meta::present_modification_date) ||
            meta.modification_date.is_null())
            continue;
        // Dates count in days and the shifts in seconds, hence the division: a shift of 3600 moves
        // the date by 1/24 of a day.
        dates[r] = meta.modification_date + shifts[r] / 86400.0;
        ++dated;
    }
    // One date alone is neither newest nor oldest, so at least two roles must be dated, this one
    // included.
    if (dated < 2 || dates[role].is_null())
        return 0;
    // The role holds an end alone: a tie at that end shows no icon there.
    int later = 0, earlier = 0, same = 0;
    // With dates 10, 12 and 12, the role at 10 counts two later ones and ranks -1. Each role at 12
    // counts one equal date and ranks 0.
    for (std::int32_t r = 0; r < kRoleCount; ++r)
    {
        if (r == role || dates[r].is_null())
            continue;
        const double d = dates[r] - dates[role];
        later += d > 0;
        earlier += d < 0;
        same += d == 0;
    }
    if (later == 0 && same == 0)
        return 1;
    if (earlier == 0 && same == 0)
        return -1;
    return 0;
}

int ZPVindleFoldersDocument::date_icon(const SFolderItemDiffStatus& item, std::int32_t role) const
{
    const int rank = date_rank(item, role);
    return rank > 0 ? icon_indexes.newest : rank < 0 ? icon_indexes.oldest : -1;
}

// Returns -1 for no icon. The role is checked once here, before the column cases use it as an
// index.
int ZPVindleFoldersDocument::get_icon_index(const SPContext& context, const ItemIterator& node,
                                            int column_id)
{
    if (node.IsEnd())
        return -1;
    ZPFolderDiffTreeObject& object = get_diff_object(node->object.pointer());
    const std::int32_t role = role_of(context);
    if (role < 0 || role >= kRoleCount)
        return -1;
    const ZubSmartPtr<ZPFolderDiffTreeObject> held(&object);
    switch (column_id)
    {
    // The mark belongs to the whole item, so each role shows the same icon. An item without a
    // record counts as unmarked.
    case D::column_marker:
    {
        const SFolderItemDiffStatus* item = object.get_item_status();
        return item && item->marked ? icon_indexes.marker : -1;
    }
    case D::column_name:
        if (side_exists(object, role))
        {
            // Only an answer of exactly 1 is drawn as a folder; any other value gets the file
            // icon.
            if (object.get_fsp_role_item(role)->is_folder() != 1)
                return icon_indexes.file;
            return has_failed_listing(object, role) ? icon_indexes.folder_failed : icon_indexes.folder;
        }
        // An absent source side gets the missing icon. An absent result is drawn with the kind of
        // the compared item instead.
        if (role != kRoleResult)
            return icon_indexes.missing;
        return object.is_folder() ? icon_indexes.folder : icon_indexes.file;
    case D::column_date:
        if (!folders_options_ro().display.show_oldestnewest)
            return -1;
        return date_icon(get_item_status_of(object), role);
    case D::column_result:
    {
        const SFolderItemDiffStatus* item = object.get_item_status();
        // Written icons mean written: a resolution alone shows none.
        if (!item || item->result_action.action == SZPVindleRulesSet::action_none ||
            !is_item_displayed(object, nullptr))
            return -1;
        // A result action has been carried out by now; write actions that remain make it partial.
        return has_write_actions(*item) ? icon_indexes.partially_written : icon_indexes.written;
    }
    default: return -1;
    }
}

// Configured colours are forced opaque whatever alpha they carry. Index 0 and any index above 7
// fall to the unchanged colour.
ZubColour ZPVindleFoldersDocument::colour_of_index(const SZPVindleDisplayOptions& display,
                                                   unsigned index)
{
    ZubColour colour;
    switch (index)
    {
    case 1: colour = display.changed_text_bgcolor; break;
    case 2: colour = display.deleted_text_bgcolor; break;
    case 3: colour = display.inserted_text_bgcolor; break;
    case 4: colour = display.conflict_marker.bgcolor; break;
    case 5: return ZPRgb(0, 0, 0);       // the toolkit's "BLACK"
    case 6: colour = display.ignored_change_text_bgcolor; break;
    case 7: return ZPRgb(128, 128, 128); // the toolkit's "GREY"
    default: colour = display.unchanged_text_bgcolor; break;
    }
    colour.alpha = 255;
    return colour;
}

ZubColour ZPVindleFoldersDocument::get_background_colour(const SPContext&, const ItemIterator&,
                                                         unsigned colour_class)
{
    // Built once and used as long as the document has no options set, so drawing needs no options
    // to be loaded.
    static const SZPVindleDisplayOptions defaults;
    const SZPVindleAllDocumentsOptions* set = m_full_options->alldocs_options.pointer();
    return colour_of_index(set ? set->display_options : defaults, colour_class);
}

ZubColour ZPVindleFoldersDocument::get_foreground_colour(const SPContext& context,
                                                         const ItemIterator& node,
                                                         unsigned colour_class)
{
    // Text colour 0 is the view's own.
    if (colour_class == 0)
        return ZubColour{0, 0, 0, 0};
    return get_background_colour(context, node, colour_class);
}

// ---- Sibling order --------------------------------------------------------------------------

SZPVDFolderCellValue ZPVindleFoldersDocument::sort_value(ZPFolderDiffTreeObject& item,
                                                         const SZPVindleFolderDisplayOptions& display)
{
    // Gives the single value an item is sorted by. An empty value is a valid result and means that
    // no role had anything to compare.
    const std::int32_t column = display.sort_column_id;
    if (column == D::column_marker)
    {
        const SFolderItemDiffStatus* status = item.get_item_status();
        return Value::of_boolean(status && status->marked);
    }
    // Without multi-role sorting only the chosen role counts, even when other roles hold values.
    if (display.multi_role_sort == 0)
        return get_column_value(item, display.high_order_role, column, false, true);
    // The result columns are read from the result role alone, and the change count stops at the
    // ancestor role.
    std::int32_t first = 0, last = kRoleResult;
    if (column == D::column_result || column == D::column_remaining_actions)
        first = kRoleResult;
    else if (column == D::column_change_count)
        last = E3WayAncestor;
    Value best;
    for (std::int32_t role = first; role <= last; ++role)
    {
        if (!has_side(role))
            continue;
        Value value = get_column_value(item, role, column, false, true);
        if (value.is_empty())
            continue;
        // Mode 1 keeps the smallest value and any other mode the largest: of 3, 7 and 5 it takes 3
        // or 7. On a tie the lower role stays.
        const int order = best.is_empty() ? 0 : Value::compare(value, best);
        if (best.is_empty() || (display.multi_role_sort == 1 ? order < 0 : order > 0))
            best = std::move(value);
    }
    return best;
}

// Two different diff objects never compare as 0, so their order does not depend on where the sort
// started. The data argument must be the document itself.
int ZPVindleFoldersDocument::static_visual_tree_item_compare(const SPContext&,
                                                             const ZPTreeObjectPtr& a,
                                                             const ZPTreeObjectPtr& b, void* data)
{
    if (a.pointer() == b.pointer())
        return 0;
    auto* document = static_cast<ZPVindleFoldersDocument*>(data);
    ZPFolderDiffTreeObject* first = fnAsFolderDiffTreeObject(a.pointer());
    ZPFolderDiffTreeObject* second = fnAsFolderDiffTreeObject(b.pointer());
    if (!first || !second || !document)
        return first ? -1 : (second ? 1 : (a.pointer() < b.pointer() ? -1 : 1));
    const SZPVindleFolderDisplayOptions& display = document->folders_options_ro().display;
    if (display.folders_grouping != 0)
    {
        // The records mirror the role objects' kinds without asking each object its class.
        const bool folder_a = document->get_item_status_of(*first).is_folder();
        const bool folder_b = document->get_item_status_of(*second).is_folder();
        // Grouping 1 puts folders first, any other non-zero value puts them last. This returns
        // before the direction is applied, so a descending sort does not move the groups.
        if (folder_a != folder_b)
            return (folder_a == (display.folders_grouping == 1)) ? -1 : 1;
    }
    const int direction = display.sort_ascending ? 1 : -1;
    if (const int order = Value::compare(document->sort_value(*first, display),
                                         document->sort_value(*second, display)))
        return order * direction;
    if (const int names = first->get_path().GetName(true).compare(second->get_path().GetName(true), 1))
        return (names < 0 ? -1 : 1) * direction;
    // The direction is left out on purpose here: items equal in value and name keep their creation
    // order in both sort directions.
    return first->creation_sequence < second->creation_sequence ? -1 : 1;
}

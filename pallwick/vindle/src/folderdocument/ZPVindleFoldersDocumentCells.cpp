// What a folder view shows in the cells of one item: the column sets, the value of each cell
// in display and sort form (names, sizes, dates, MIME types, paths, change counts) and the
// status texts of the result pane ("Result", "Remaining actions"). Nothing here walks the
// tree: every answer reads the item, its record and its role objects.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

namespace
{
using Value = SZPVDFolderCellValue;
using Set = SZPVindleRulesSet;
// The domain passed with each id that tr() looks up; the ids double as the readable English
// wording, so changing a text here also changes its lookup key.
constexpr const char* domain = "nordtafel-pallwick-vindle";

ZubDescStr tr(const char* id)
{
    return zub_translate(id, domain);
}

Value text_value(const char* id)
{
    return Value::of_text(tr(id));
}

// A text value that happens to be blank, for display cells. It is kept apart from Value(), which
// carries no text and is what the non-display form returns when there is nothing to compare.
Value empty_text()
{
    return Value::of_text(ZubDescStr(ZubEnc::utf8));
}

// The value starts at 0, so callers that only test for non-zero can ignore held. held is
// overwritten by each call and describes the last lookup only.
std::uint64_t statistic(const ZubDataSet& set, std::uint32_t id, bool& held)
{
    std::uint64_t value = 0;
    held = set.get_value(id, value);
    return value;
}

// Stops at the first real member that is present. A set without a profile has no members to look
// at and counts as holding nothing.
bool holds_no_values(const ZubDataSet& set)
{
    const ZubDataSetProfile* profile = set.get_profile().pointer();
    if (!profile)
        return true;
    for (std::uint32_t i = 0; i < profile->get_member_count(); ++i)
    {
        const ZubDataSetProfile::SDataDescription& d = profile->get_member(i);
        if (d.is_real() && set.is_present(d))
            return false;
    }
    return true;
}

// The array order is the role numbering: 0 left, 1 right, 2 ancestor, 3 output. Any other role
// throws, so a new role needs both a label and a wider bound.
ZubDescStr location_label_from_role(std::int32_t role)
{
    static const char* const labels[] = {"left", "right", "ancestor", "output"};
    if (role < 0 || role > 3)
        throw ZubError(1003, "in location_label_from_role, impossible role");
    return tr(labels[role]);
}

ZPGuiObjectManagement::SColumn column(const char* heading, const char* name, int width, int kind,
                                      bool icons, bool main, bool editable, int alignment)
{
    ZPGuiObjectManagement::SColumn c;
    // An empty heading stays an empty text and is never looked up; the marker column relies on
    // this while still having a name.
    c.heading = *heading ? tr(heading) : ZubDescStr(ZubEnc::utf8);
    c.name = tr(name);
    c.width = width;
    // The id is the column kind itself, which is why get_column_data can pass the column_id it
    // receives straight on as a kind.
    c.id = kind;
    c.has_icon = icons;
    c.tree_column = main;
    c.editable = editable;
    c.alignment = alignment;
    return c;
}
} // namespace

void ZPVindleFoldersDocument::setup_columns()
{
    using D = SZPVindleFolderDisplayOptions;
    constexpr int right = 512;
    // With date text switched off, side_value returns no value for the date column, so the narrow
    // width only has to fit the icon. The width is read here once: a change of the option needs
    // another call of this method.
    const int date_width = folders_options_ro().display.show_date_text ? 15 : 5;
    const ZPGuiObjectManagement::SColumn common[] = {
        column("", "Marker", 4, D::column_marker, true, false, false, 0),
        column("File name", "File name", 32, D::column_name, true, true, true, 0),
        column("File size", "File size", 12, D::column_size, false, false, false, right),
        column("File date", "File date", date_width, D::column_date, true, false, false, 0),
        column("MIME type", "MIME type", 20, D::column_mime, false, false, false, 0),
    };
    m_columns.empty();
    m_result_columns.empty();
    for (const ZPGuiObjectManagement::SColumn& c : common)
    {
        m_columns.push(c);
        m_result_columns.push(c);
    }
    // From here the two lists differ: the change count belongs to the side panes alone, and
    // get_column_value returns no value for it in the result pane.
    m_columns.push(column("Change count", "Change count", 8, D::column_change_count, false, false,
                          false, right));
    m_result_columns.push(column("Result", "Result", 60, D::column_result, true, false, false, 0));
    m_result_columns.push(column("Remaining actions", "Remaining actions", 100,
                                 D::column_remaining_actions, false, false, false, 0));
}

SFolderItemDiffStatus& ZPVindleFoldersDocument::get_item_status_of(ZPFolderDiffTreeObject& item)
{
    // Every cell and every comparison of a sort asks: a record in place is taken as it is.
    if (SFolderItemDiffStatus* known = item.get_item_status();
        known && (known->identities.flags & SFolderItemComparisonState::flag_presence) != 0)
        return *known;
    // Reached when there is no record or its presence flag is not yet set. The returned pointer is
    // dereferenced unchecked, so this call has to yield a record.
    return *get_item_status(item, true);
}

ZubDescStr ZPVindleFoldersDocument::column_text(ZPFolderDiffTreeObject& item, std::int32_t role,
                                                std::int32_t kind)
{
    // Display form and not a sort, so asking for the text of a name cell may also move the item's
    // pending comparison in the scheduler.
    return get_column_value(item, role, kind, true, false).render();
}

ZubDescStr ZPVindleFoldersDocument::get_column_data(const SPContext& context,
                                                    const ItemIterator& item, int column_id)
{
    // Held while the text is made: answering may let the scheduler drop its reference.
    const ZubSmartPtr<ZPFolderDiffTreeObject> object(
        item.IsEnd() ? nullptr : fnAsFolderDiffTreeObject(item->object.pointer()));
    if (!object)
        return ZubDescStr(ZubEnc::utf8);
    const std::int32_t role = context.usage ? context.usage->role : kRoleUndefined;
    return column_text(*object, role, column_id);
}

// The two flags are independent: display chooses readable texts such as "N/A" where the raw form
// mostly gives an empty Value, while sort only suppresses the request to the scheduler.
SZPVDFolderCellValue ZPVindleFoldersDocument::get_column_value(ZPFolderDiffTreeObject& item,
                                                               std::int32_t role,
                                                               std::int32_t kind, bool display,
                                                               bool sort)
{
    using D = SZPVindleFolderDisplayOptions;
    // Tested before any record is asked for. The role later indexes mime_types and time_shifts, so
    // the range check has to stay ahead of everything else.
    if (kind == D::column_marker || role < 0 || role >= kRoleCount)
        return Value();
    SFolderItemDiffStatus& status = get_item_status_of(item);
    // Only the name column triggers this, so one row does not repeat the request for each of its
    // columns. A sort is excluded because it asks for names in its own order, which would
    // otherwise shuffle the pending comparisons.
    if (kind == D::column_name && !sort && !compares_single_files() && m_scheduler &&
        m_scheduler->is_pending(&item))
        m_scheduler->move_pending_comparison(ZubSmartPtr<ZPFolderDiffTreeObject>(&item), true);

    if (role == kRoleResult)
    {
        // The name comes from the item's own path, so the row is named even when the result side
        // holds nothing. The raw form goes on to side_value instead.
        if (kind == D::column_name && display)
            return Value::of_text(item.get_path().GetName(true));
        // The result pane counts no changes of its own.
        if (kind == D::column_change_count)
            return Value();
        // Kind 9 shares the two checks below and then falls through to side_value, so a hidden
        // item answers "Ignored" there and a computed one its path.
        if (kind == D::column_result || kind == D::column_remaining_actions || kind == 9)
        {
            // Must come before the summary test: a hidden item whose summary was never computed
            // would otherwise read "Not yet computed". Both texts are returned in the raw form as
            // well.
            if (!is_item_displayed(item, nullptr) || status.is_hidden(*this))
                return text_value("Ignored");
            if (!status.is_summary_computed(*this))
                return text_value("Not yet computed");
            if (kind == D::column_result)
                return Value::of_text(result_text(status));
            if (kind == D::column_remaining_actions)
                return Value::of_text(remaining_actions_text(status));
        }
    }
    return side_value(item, status, role, kind, display);
}

SZPVDFolderCellValue ZPVindleFoldersDocument::side_value(ZPFolderDiffTreeObject& item,
                                                         SFolderItemDiffStatus& status,
                                                         std::int32_t role, std::int32_t kind,
                                                         bool display)
{
    using D = SZPVindleFolderDisplayOptions;
    using Meta = IZPDCFileSystemItem::SFileMetaData;
    const ZPFspTreeObject* side = item.get_fsp_role_item(role);
    // An absent side still shows the item's name, so the row can be identified in that pane, while
    // its other cells stay blank. In the raw form absence is an empty Value for each kind.
    if (!side || !side->is_present())
    {
        if (!display)
            return Value();
        return kind == D::column_name ? Value::of_text(item.get_path().GetName(true)) : empty_text();
    }
    const Meta& meta = side->metadata;
    const bool folder = side->is_folder() == 1;
    // Kinds without a value of their own, and values the side cannot give.
    auto fallback = [&](bool with_na) {
        // Codes from 1000 upwards are treated as errors throughout these methods. The error text
        // takes precedence over "N/A" and is given even when with_na is false.
        if (meta.in_error.code() >= 1000)
            return Value::of_text(meta.in_error.get_full_text());
        return with_na ? text_value("N/A") : Value();
    };
    switch (kind)
    {
    case D::column_name:
    {
        // The path keeps its separator positions: no copy of it here.
        const ZubDescStr name = meta.path.GetName(true);
        return name.is_empty() ? fallback(display) : Value::of_text(name);
    }
    case D::column_size:
        if (folder)
            return Value();
        // The comparison of size with itself fails only for NaN. A size of 0 is a valid value,
        // whereas -1 or NaN counts as unknown.
        if (meta.has(Meta::present_size) && meta.size == meta.size && meta.size >= 0)
            return Value::of_number(meta.size);
        return display ? text_value("N/A") : fallback(false);
    case D::column_date:
        // The option only silences the date column. Kind 8 enters below this test and gives the
        // date whatever the option says.
        if (!folders_options_ro().display.show_date_text)
            return Value();
        [[fallthrough]];
    case 8:
        // Dates count in days, so the role's shift in seconds is divided by 86400: a shift of 3600
        // adds 1/24 of a day. Folders never pass this test and display "N/A".
        if (!folder && meta.has(Meta::present_modification_date) && !meta.modification_date.is_null())
            return Value::of_date(meta.modification_date +
                                  folders_options_ro().comparison.time_shifts[role] / 86400.0);
        return display ? text_value("N/A") : Value();
    case D::column_mime:
    {
        if (folder)
            return Value::of_text(ZubDescStr("folder", ZUB_STR_END, ZubEnc::utf8));
        // A reference into the item's record, so the file is examined once and later calls reuse
        // the answer. The "N/A" of a failed recognition is stored too and is not retried while the
        // record keeps it.
        ZubDescStr& cached = status.mime_types[role];
        if (cached.is_empty())
            cached = recognise_mime_type(item, role);
        if (cached.is_empty() && display)
            return Value::of_text(ZubDescStr("?", ZUB_STR_END, ZubEnc::utf8));
        return Value::of_text(cached);
    }
    case D::column_change_count: return change_count(status, role, display);
    case 9:
        // Making the URL may throw; a ZubError ends in the fallback text and does not reach the
        // code that asked for the cell.
        try
        {
            if (const ZPUrlPtr url = get_item_url(role, item))
                return Value::of_text(url->get_path());
        }
        catch (const ZubError&)
        {
        }
        return fallback(display);
    default: return fallback(display);
    }
}

// Turns each failure into "N/A": no base URL for the role, another file system, an error code or a
// thrown ZubError. The file system test compares object identity, not kind.
ZubDescStr ZPVindleFoldersDocument::recognise_mime_type(ZPFolderDiffTreeObject& item,
                                                        std::int32_t role) const
{
    ZubDescStr mime;
    try
    {
        // The recognisers read local files by path: a URL of another file system has no
        // local file to read.
        const ZPUrlPtr url = get_role_base_url(role) ? get_item_url(role, item) : ZPUrlPtr();
        if (url && url->get_file_system().pointer() == fnGetLocalFileSystem().pointer() &&
            ZPVDDocument::get_url_mime_type(*url, mime).code() >= 1000)
            mime = ZubDescStr();
    }
    catch (const ZubError&)
    {
        mime = ZubDescStr();
    }
    return mime.is_empty() ? tr("N/A") : mime;
}

SZPVDFolderCellValue ZPVindleFoldersDocument::change_count(const SFolderItemDiffStatus& status,
                                                           std::int32_t role, bool display) const
{
    // Takes precedence over any count, in the raw form too, so numbers gathered before a failure
    // are not shown.
    if (status.has_comparison_failure())
        return text_value("Comparison error");
    // In a two-way comparison roles 0 and 1 both read couple 2 and so show the same count. In a
    // three-way one role 0 reads couple 0, role 1 couple 2 and role 2 couple 1.
    const std::uint32_t couple = role == 0 ? (is_three_way() ? 0u : 2u) : (role == 1 ? 2u : 1u);
    const ZubDataSet& statistics = item_content_statistics(status);
    const bool folder = status.is_folder();
    const std::uint32_t base = couple * fstat_couple_stride;
    bool held = false;
    // A file first tries the statistic at offset 9900 of its couple and takes the changed count
    // only if that is not held. A folder skips the first lookup, as held is still false.
    std::uint64_t count = folder ? 0 : statistic(statistics, base + 9900, held);
    if (!held)
        count = statistic(statistics, base + fstat_couple_changed, held);
    if (!display)
        return held ? Value::of_number(double(count)) : Value();
    if (!folder)
    {
        if (held)
            return Value::of_text(ZubDescStr::from_integer(count, 10));
        // No count for a file: blank when a block is in force, otherwise "?" to show that the
        // number is not known.
        return status.identities.block_in_force() ? empty_text()
                                                  : Value::of_text(ZubDescStr("?", ZUB_STR_END, ZubEnc::utf8));
    }
    bool any = false;
    // A folder's count is provisional while work is pending, folders remain to be listed, or some
    // items are unknown. An incomplete child list matters only when no statistic is held at all.
    const bool uncertain = status.pending_work_count != 0 ||
                           statistic(statistics, fstat_folders_to_list, any) != 0 ||
                           statistic(statistics, fstat_unknown, any) != 0 ||
                           (!status.children_complete && holds_no_values(statistics));
    // With a count of 12 the cell reads "12" when settled and "12 ?" when uncertain. Without a
    // count it reads "?" when uncertain and stays blank otherwise.
    ZubDescStr text = held ? ZubDescStr::from_integer(count, 10) : ZubDescStr(ZubEnc::utf8);
    if (uncertain)
        text += ZubDescStr(held ? " ?" : "?", ZUB_STR_END, ZubEnc::utf8);
    return Value::of_text(text);
}

// Open questions are tested before the prescribed action, so the action is named only when nothing
// is left for the user to decide. A three-way merge that succeeded automatically, with no other
// question open, passes all the tests and reaches action_merge, giving "Auto-merge success".
ZubDescStr ZPVindleFoldersDocument::result_text(const SFolderItemDiffStatus& status) const
{
    const SItemResolutionEvaluation e = status.get_prescribed_action(*this, false);
    const char* id = "";
    if (e.need_two_way_merge)
        id = "Need to merge left and right";
    else if (e.need_three_way_merge &&
             (!e.auto_merge_success || e.delete_or_keep || e.choose_which_to_keep))
        id = "Need 3-way merge";
    else if (e.delete_or_keep)
    {
        static const char* const keep[] = {"Delete or keep left", "Delete or keep right",
                                           "Delete or keep ancestor"};
        // A role outside 0 to 2 leaves id empty, so the text is blank instead of reading past the
        // array; the source of a copy is guarded in the same way below.
        if (e.delete_or_keep_role >= 0 && e.delete_or_keep_role <= 2)
            id = keep[e.delete_or_keep_role];
    }
    else if (e.choose_which_to_keep)
        id = "Choose which to keep";
    else
        switch (e.action.action)
        {
        case Set::action_keep: id = "Keep and merge sub-items"; break;
        case Set::action_copy:
        {
            static const char* const versions[] = {"Left version", "Right version",
                                                   "Ancestor version"};
            if (e.action.source >= 0 && e.action.source <= 2)
                id = versions[e.action.source];
            break;
        }
        case Set::action_merge: id = e.auto_merge_success ? "Auto-merge success" : "Merged"; break;
        case Set::action_delete: id = "Remove this item from result"; break;
        case Set::action_ignore: id = "Ignore this item"; break;
        default: break;
        }
    ZubDescStr text = *id ? tr(id) : ZubDescStr(ZubEnc::utf8);
    // The label is appended as it stands, without translation: "Left version" with the label "abc"
    // becomes "Left version (abc)".
    const ZubDescStr label = status.resolution_action.get_label();
    if (!label.is_empty())
    {
        text += ZubDescStr(" (", ZUB_STR_END, ZubEnc::utf8);
        text += label;
        text += ZubDescStr(")", ZUB_STR_END, ZubEnc::utf8);
    }
    return text;
}

ZubDescStr ZPVindleFoldersDocument::remaining_actions_text(const SFolderItemDiffStatus& status) const
{
    // per_role receives one rule for each place to be written; action is filled by the same call
    // but not read here.
    SZPVindleRulesSet::SRule per_role[kRoleCount], action;
    try
    {
        const ZubError code = determine_write_actions(*this, status, per_role, false, action);
        // Has to precede the general test: 1088 is also at least 1000 and would otherwise be shown
        // as an error.
        if (code.code() == 1088)
            return tr("Not yet determined");
        if (code.code() >= 1000)
            return ZubDescriptiveError(code.code(), status.error_description).get_full_text();
    }
    catch (const ZubError& error)
    {
        return ZubDescriptiveError(error).get_full_text();
    }
    // Checked after the actions are determined, so an undetermined or failed item reports that
    // first.
    if (!get_output_options().are_output_places_well_defined())
        return tr("Output places not yet defined");
    ZubDescStr text(ZubEnc::utf8);
    const ZubDescStr separator(", ", ZUB_STR_END, ZubEnc::utf8);
    // The index is the place written to, while source is the version copied from. A copy from
    // source 1 at place 0 and a delete at place 1 give "Copy right version to left, Delete right
    // version".
    for (std::int32_t place = 0; place < kRoleCount; ++place)
    {
        const char* phrase = nullptr;
        switch (per_role[place].action)
        {
        case Set::action_merge: phrase = "Write merge result to $0"; break;
        case Set::action_delete: phrase = "Delete $0 version"; break;
        case Set::action_copy:
        {
            static const char* const copies[] = {"Copy left version to $0", "Copy right version to $0",
                                                 "Copy ancestor version to $0"};
            const std::int32_t source = per_role[place].source;
            if (source >= 0 && source <= 2)
                phrase = copies[source];
            break;
        }
        // Other actions, such as keep or ignore, write nothing and add no phrase; if no place has
        // one, the text is "Nothing to do."
        default: break;
        }
        if (!phrase)
            continue;
        if (!text.is_empty())
            text += separator;
        // The whole phrase is translated before $0 is filled in, so a translation can put the
        // location where its grammar needs it.
        text += tr(phrase).parameterize(location_label_from_role(place));
    }
    return text.is_empty() ? tr("Nothing to do.") : text;
}

// The "TextDocument" script module: contents with text access and position conversions,
// selections, the line differences of each couple with their inline differences, and the
// document's "differences" and "conflicts". Objects describing a comparison hold a merge
// context accessor, which detaches for good at the next comparison (event 2010) or at the
// document's death; contents watch the document on their own. Positions are byte offsets in
// the role's UTF-8 text, lines count from 0. Main thread.
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubLinearRange.h"
#include "Zub/zublib/script/ZubNativeArrayScripter.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptableTextEnumerator.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentScript.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

using ZubInterpreter::LinearRange;
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;
namespace Script = ZPVindleDocumentScript;

namespace
{
// Turns a plain C string into the engine's string type as US-ASCII. The code below passes it class
// names and error messages, so the text must stay within 7-bit characters.
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Undefined and none count alike, so a script can leave out an optional parameter or pass none
// with the same effect. range_argument and the Selection constructor both depend on this.
bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_undefined || value.get_type() == zvt_none;
}

// The shared answer of line differences and conflicts whose record can no longer be found. The
// lookup fails when the accessor is detached, when the document's state is not computed or when
// the index is past the end of the list, and the script sees the same type error each time.
RuntimeError raise_comparison_gone(ZubInterpretStack& stack)
{
    return stack.raise_error(sec_type_error, ascii("TextDocument does not exist anymore"));
}

// "source" (false) or "target" (true) of parameter 0.
RuntimeError side_argument(ZubInterpretStack& stack, std::uint32_t argc, bool& target)
{
    ZubDescStr text;
    // A non-zero RuntimeError means that a script error is pending and must be returned at once.
    // `target` is written only when one of the two words matches, so on failure the caller's value
    // is untouched.
    if (const RuntimeError error = ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
        return error;
    if (text.compare("source", ZUB_STR_END, ZubEnc::us_ascii, 0) == 0)
        target = false;
    else if (text.compare("target", ZUB_STR_END, ZubEnc::us_ascii, 0) == 0)
        target = true;
    else
        return stack.throw_parameterized_error(
            sec_error, ascii("expected 'source' or 'target' for parameter 0, got '$0'"), text);
    return 0;
}

// Reads a couple by name from a script value. The accepted result also serves as an array index,
// into the engine's change lists and the document's script_differences, which is why the range is
// checked here, once for all callers.
RuntimeError couple_argument(ZubInterpretStack& stack, const ZubVariant& value,
                             E3WayDifferentiationCouple& couple)
{
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    // A name can be known to the conversion and still be refused: values above E3WayLeftRight have
    // no slot in the arrays indexed by couple. `couple` may already be overwritten when this
    // fails, so callers must return without using it.
    if (!fnE3WayDifferentiationCouple_from_name(text, couple) || couple > E3WayLeftRight)
        return ZubInterpreter::raise_invalid_value(stack, text);
    return 0;
}

// ---- Merge context accessor -----------------------------------------------------------------

// The link of a script object to the comparison it describes: null for good once the
// document computes a new comparison or dies.
class MergeContextAccessor : public IZubWatcher
{
public:
    // The watcher is given this accessor as its event handler and the document as the watched
    // object, so watching starts with construction and ends with the accessor, with no separate
    // call.
    explicit MergeContextAccessor(ZPVindleTextDocument* document) : m_watcher(this, document) {}
    // Copying is forbidden because the watcher member points back to the accessor that owns it. A
    // copy would carry a handler pointer to another object, and that object would be the one
    // detached by the event.
    MergeContextAccessor(const MergeContextAccessor&) = delete;
    MergeContextAccessor& operator=(const MergeContextAccessor&) = delete;

    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        // Script objects remember positions in the engine's lists, not the records. Without the
        // detach, an object made for change 3 of the old comparison would silently read change 3
        // of the new one; after it, every lookup through this accessor gives null and nothing
        // attaches it again.
        if (event.get_id() == event_new_comparison)
            m_watcher.detach();
    }

    ZPVindleTextDocument* document() const { return m_watcher.get_watched_object(); }
    // The engine's context of a computed comparison; null otherwise.
    ZubTextDiffMerge::SLCSMergeContext* context() const
    {
        // Two conditions must hold: the document is still attached, and its state is marked as
        // computed. While a comparison is pending the accessor is attached yet gives null here, so
        // callers must test the context and not just the document.
        const ZPVindleTextDocument* owner = document();
        return owner && owner->get_state().computed ? owner->get_state().engine.get_context()
                                                     : nullptr;
    }
    ZubTextDiffMerge::SMultiLevelLCSMergeContext* multi_level_context() const
    {
        // Going through context() first applies the same two conditions and guarantees that
        // document() is not null in the second call. The engine's own answer can still be null, so
        // callers test the result again.
        return context() ? document()->get_state().engine.get_multi_level_context() : nullptr;
    }

private:
    ZubWatcher<ZPVindleTextDocument> m_watcher;
};

// ---- Collections and their items ------------------------------------------------------------

// A collection's item: tells its collection when it dies first.
class CollectionItem : public ZubPrototypedScriptableObject
{
public:
    // Item and collection can be destroyed in either order. If the item goes first, it has itself
    // removed here so that the collection keeps no dangling pointer; if the collection goes first,
    // container_destroyed has cleared m_container and this destructor calls nothing.
    ~CollectionItem() override
    {
        if (m_container)
            m_container->dereference_contained(this);
    }
    void set_container(ZubScriptableObject* container) override { m_container = container; }
    void container_destroyed() override { m_container = nullptr; }

protected:
    ZubScriptableObject* m_container = nullptr;
};

// An array-like collection whose items take the prototype found at its construction.
class Collection : public ZubInterpreter::NativeArrayScripter
{
public:
    // `class_name` is kept as a bare pointer for get_class, so it must outlive the collection; the
    // derived classes pass string literals. The item prototype is looked up once here and handed
    // to each item later. Without an environment link it stays null and items are made with a null
    // prototype.
    Collection(ZubInterpretStack& stack, const char* class_name, const char* item_class,
               ZPVindleTextDocument* document)
        : NativeArrayScripter(SSettings(), 4, true), m_accessor(document), m_class(class_name)
    {
        Script::take_class_prototype(*this, stack, class_name);
        if (IZubScriptEnvironmentLink* link = stack.get_environment_link())
            m_item_prototype = link->get_class_prototype(ascii(item_class));
    }
    ZubDescStr get_class() const override { return ascii(m_class); }
    // The item prototype is a raw pointer that the collector cannot see by itself. Marking it
    // keeps it alive while the collection can still create items, even if no existing item refers
    // to it.
    void gc_mark_used(ZubInterpretHeap& heap) const override
    {
        NativeArrayScripter::gc_mark_used(heap);
        if (m_item_prototype)
            heap.mark_used(m_item_prototype);
    }

    const MergeContextAccessor& accessor() const { return m_accessor; }

protected:
    MergeContextAccessor m_accessor;
    ZubScriptableObject* m_item_prototype = nullptr;

private:
    const char* m_class;
};

// ---- Line differences -----------------------------------------------------------------------

enum EMember : std::int32_t
{
    // These numbers are what find_uid returns for a name of one of the tables. They must stay zero
    // or above, because a negative result is read as "not in the table", and EConflictMember
    // continues the same numbering with 3 to 5.
    member_range = 0,
    member_inline_differences = 1,
    member_ignored = 2,
    member_conflicts = 6,
    member_syntax_colouring_language = 14
};

const SZubSOITable::SEntry line_difference_entries[] = {
    {zub_static_str("inline_differences"), member_inline_differences, false, false},
    {zub_static_str("ignored"), member_ignored, false, false},
};
// The entry count is written by hand here and in the other tables of this kind, so it has to
// change together with the array above it.
SZubSOIClassTable line_difference_table(line_difference_entries, 2, "TextDocument.LineDifference");

const SZubSOITable::SEntry inline_difference_entries[] = {
    {zub_static_str("ignored"), member_ignored, false, false},
};
SZubSOIClassTable inline_difference_table(inline_difference_entries, 1,
                                          "TextDocument.InlineDifference");

// The inline differences of one line difference; each item holds a copy of its change.
class InlineDifferences : public Collection
{
    wxDECLARE_ABSTRACT_CLASS(InlineDifferences);

public:
    // `record` is a position in the couple's list of inline records, not the index of the line
    // change. LineDifference passes -1 when the line change has no inline record, and the
    // collection then simply has no items.
    InlineDifferences(ZubInterpretStack& stack, ZPVindleTextDocument* document,
                      std::int32_t couple, std::int32_t record)
        : Collection(stack, "TextDocument.InlineDifferences", "TextDocument.InlineDifference",
                     document),
          m_couple(couple), m_record(record)
    {
    }
    std::uint32_t get_count() override
    {
        // The count is read from the engine at each call. Once the comparison is gone it becomes
        // 0, so a script looping over a kept collection finds it empty instead of getting an
        // error.
        const ZubTextDiffMerge::SInlineChanges* changes = record();
        return changes ? std::uint32_t(changes->changes.nb_elem()) : 0;
    }
    ZubScriptableObject* make_element_scripter(std::uint32_t index) override;
    std::uint32_t get_element_key(ZubScriptableObject* item) override;

    const ZubTextDiffMerge::SInlineChanges* record() const
    {
        // Finds the engine's record afresh at each call. The pointer leads into the engine's own
        // list and is meant for immediate use: keeping it in a member would bypass the detachment
        // that protects against a new comparison.
        ZubTextDiffMerge::SMultiLevelLCSMergeContext* context = m_accessor.multi_level_context();
        if (!context || m_record < 0 || std::uint32_t(m_record) >= context->inline_changes[m_couple].nb_elem())
            return nullptr;
        return &context->inline_changes[m_couple][m_record];
    }

private:
    std::int32_t m_couple;
    std::int32_t m_record;
};

VINDLE_SCRIPT_CLASS(InlineDifferences, Collection,
                    "ZPVindleTextDocument::InlineDifferencesScripter")

class InlineDifference : public ZPVindleTableMembers<inline_difference_table, CollectionItem>
{
    wxDECLARE_ABSTRACT_CLASS(InlineDifference);

public:
    // Takes a copy of the change, so an inline difference needs no accessor: `ignored` and
    // `characters` go on answering with the old values after a new comparison, where a
    // LineDifference raises an error. The index is kept only as the key for the collection.
    InlineDifference(ZubScriptableObject* prototype, std::uint32_t index,
                     const ZubLCSDiff::SChange& change)
        : m_change(change), m_index(index)
    {
        m_prototype = prototype;
    }
    ZubDescStr get_class() const override { return ascii("TextDocument.InlineDifference"); }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack&, ZubVariant& value) override
    {
        if (inline_difference_table.get().find_uid(id) != member_ignored)
            return sst_no_value;
        value.set_boolean(m_change.is_ignored());
        return 0;
    }
    // characters (side): the change's range on the couple's first or second side.
    RuntimeError characters(ZubInterpretStack& stack, std::uint32_t argc, ZubVariant& result)
    {
        // The change has the same type as a line change, so its fields keep their line names here.
        // With line0 = 10, deleted = 4, line1 = 12 and inserted = 0, "source" gives the range
        // starting at 10 with length 4 and "target" an empty range at 12.
        bool target = false;
        if (const RuntimeError error = side_argument(stack, argc, target))
            return error;
        Script::make_value(stack,
                           target ? new LinearRange(stack, m_change.line1, m_change.inserted)
                                  : new LinearRange(stack, m_change.line0, m_change.deleted),
                           result);
        return 0;
    }
    std::uint32_t index() const { return m_index; }

private:
    ZubLCSDiff::SChange m_change;
    std::uint32_t m_index;
};

VINDLE_SCRIPT_CLASS(InlineDifference, CollectionItem,
                    "ZPVindleTextDocument::InlineDifferenceScripter")

ZubScriptableObject* InlineDifferences::make_element_scripter(std::uint32_t index)
{
    // The record is looked up and the bounds tested again, since the comparison may have gone
    // since the count was read. Null means that there is no such item.
    const ZubTextDiffMerge::SInlineChanges* changes = record();
    if (!changes || index >= std::uint32_t(changes->changes.nb_elem()))
        return nullptr;
    return new InlineDifference(m_item_prototype, index, changes->changes[index]);
}

std::uint32_t InlineDifferences::get_element_key(ZubScriptableObject* item)
{
    // Gives back the index that make_element_scripter received, so that the collection can match
    // an item with its place. The unchecked cast relies on the collection being asked only about
    // items it created itself; the other collections do the same.
    return static_cast<InlineDifference*>(item)->index();
}

// The line differences of one couple.
class LineDifferences : public Collection
{
    wxDECLARE_ABSTRACT_CLASS(LineDifferences);

public:
    LineDifferences(ZubInterpretStack& stack, ZPVindleTextDocument* document, std::int32_t couple)
        : Collection(stack, "TextDocument.LineDifferences", "TextDocument.LineDifference",
                     document),
          m_couple(couple)
    {
    }
    std::uint32_t get_count() override
    {
        // Reads the couple's list at each call, and gives 0 when the comparison is gone or not
        // computed. make_element_scripter uses this count as its bound, so a non-zero count also
        // tells it that the document is still attached.
        ZubTextDiffMerge::SLCSMergeContext* context = m_accessor.context();
        return context ? std::uint32_t(context->changes[m_couple].nb_elem()) : 0;
    }
    ZubScriptableObject* make_element_scripter(std::uint32_t index) override;
    std::uint32_t get_element_key(ZubScriptableObject* item) override;

    std::int32_t couple() const { return m_couple; }

private:
    std::int32_t m_couple;
};

VINDLE_SCRIPT_CLASS(LineDifferences, Collection, "ZPVindleTextDocument::LineDifferencesScripter")

class LineDifference : public ZPVindleTableMembers<line_difference_table, CollectionItem>
{
    wxDECLARE_ABSTRACT_CLASS(LineDifference);

public:
    // Stores the couple and the position rather than the change itself. Each access goes back to
    // the engine through change(), which is how a difference from an earlier comparison is
    // recognised.
    LineDifference(ZubScriptableObject* prototype, ZPVindleTextDocument* document,
                   std::int32_t couple, std::uint32_t index)
        : m_accessor(document), m_couple(couple), m_index(index)
    {
        m_prototype = prototype;
    }
    ZubDescStr get_class() const override { return ascii("TextDocument.LineDifference"); }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        // Names outside the table are answered before the comparison is looked at. An unknown
        // member therefore reads as having no value even on a difference whose comparison is gone;
        // only `ignored` and `inline_differences` raise the error.
        const std::int32_t uid = line_difference_table.get().find_uid(id);
        if (uid < 0)
            return sst_no_value;
        const ZubLCSDiff::SChange* found = change();
        if (!found)
            return raise_comparison_gone(stack);
        if (uid == member_ignored)
        {
            value.set_boolean(found->is_ignored());
            return 0;
        }
        // The collection is built at the first read and kept, so repeated reads return the same
        // object and the binary search for its record runs once. The document passed on is not
        // null, because change() has just succeeded through the same accessor.
        if (!m_inline_differences)
            m_inline_differences =
                new InlineDifferences(stack, m_accessor.document(), m_couple, inline_record());
        Script::make_value(stack, m_inline_differences, value);
        return 0;
    }
    // The cached collection is held by a raw pointer. Without this mark the collector could free
    // it while this difference is alive, and the next read of `inline_differences` would hand out
    // a dead object.
    void gc_mark_used(ZubInterpretHeap& heap) const override
    {
        ZPVindleTableMembers::gc_mark_used(heap);
        if (m_inline_differences)
            heap.mark_used(m_inline_differences);
    }
    // lines (side): the change's lines on the couple's first (source) or second side.
    RuntimeError lines(ZubInterpretStack& stack, std::uint32_t argc, ZubVariant& result)
    {
        const ZubLCSDiff::SChange* found = change();
        if (!found)
            return raise_comparison_gone(stack);
        bool target = false;
        if (const RuntimeError error = side_argument(stack, argc, target))
            return error;
        Script::make_value(stack,
                           target ? new LinearRange(stack, found->line1, found->inserted)
                                  : new LinearRange(stack, found->line0, found->deleted),
                           result);
        return 0;
    }
    std::uint32_t index() const { return m_index; }

private:
    const ZubLCSDiff::SChange* change() const
    {
        // Single lookup used by the members and by `lines`. Null covers a detached accessor, a
        // state that is not computed and an index past the list, and callers turn all three into
        // the same script error.
        ZubTextDiffMerge::SLCSMergeContext* context = m_accessor.context();
        if (!context || m_index >= std::uint32_t(context->changes[m_couple].nb_elem()))
            return nullptr;
        return &context->changes[m_couple][m_index];
    }
    // The couple's inline record refining this change, by binary search; -1 when none.
    std::int32_t inline_record() const
    {
        // Finds the first record whose line_change_index is not below m_index, then tests it for
        // equality. This needs the couple's list sorted by ascending line_change_index; a change
        // without inline record is normal and gives -1.
        ZubTextDiffMerge::SMultiLevelLCSMergeContext* context = m_accessor.multi_level_context();
        if (!context)
            return -1;
        const ZubTextDiffMerge::InlineList& list = context->inline_changes[m_couple];
        std::int32_t low = 0;
        std::int32_t high = std::int32_t(list.nb_elem());
        while (low < high)
        {
            // With records for changes 1, 4 and 7 and m_index = 4, the middle is 1, then 0, and
            // the search ends at position 1. With m_index = 5 it ends at position 2, where 7
            // differs from 5, so the result is -1.
            const std::int32_t middle = low + (high - low) / 2;
            if (list[middle].line_change_index < m_index)
                low = middle + 1;
            else
                high = middle;
        }
        // The bounds test must come first: when every record belongs to an earlier change, `low`
        // equals the list's length and there is no element to compare.
        return low < std::int32_t(list.nb_elem()) && list[low].line_change_index == m_index ? low : -1;
    }

    MergeContextAccessor m_accessor;
    std::int32_t m_couple;
    std::uint32_t m_index;
    ZubScriptableObject* m_inline_differences = nullptr;
};

VINDLE_SCRIPT_CLASS(LineDifference, CollectionItem, "ZPVindleTextDocument::LineDifferenceScripter")

ZubScriptableObject* LineDifferences::make_element_scripter(std::uint32_t index)
{
    // Passing this test means that get_count() was above zero, hence that the accessor still has
    // its document for the new item to watch.
    if (index >= get_count())
        return nullptr;
    return new LineDifference(m_item_prototype, m_accessor.document(), m_couple, index);
}

std::uint32_t LineDifferences::get_element_key(ZubScriptableObject* item)
{
    return static_cast<LineDifference*>(item)->index();
}

// ---- Conflicts ------------------------------------------------------------------------------

enum EConflictMember : std::int32_t
{
    // Uids of the conflict members. They take the values left free between those of EMember, and
    // the switch in get_local_state treats result_text as its default case.
    member_solution = 3,
    member_result_text = 4,
    member_conflicting = 5
};

const SZubSOITable::SEntry conflict_entries[] = {
    {zub_static_str("solution"), member_solution, false, true},
    {zub_static_str("result_text"), member_result_text, false, true},
    // Writable as seen by the interpreter, so that a write reaches `set_state`, which
    // refuses it.
    {zub_static_str("conflicting"), member_conflicting, false, true},
};
SZubSOIClassTable conflict_table(conflict_entries, 3, "TextDocument.Conflict");

// One conflict of the engine. Its resolution members come from the coordinator's groups:
// without coordinator they are absent. Every member refuses writes (1002).
class Conflict : public CollectionItem
{
    wxDECLARE_ABSTRACT_CLASS(Conflict);

public:
    // Like a line difference, a conflict keeps only its position in the engine's list. The same
    // number also selects the coordinator's saved state, the restored conflict and the merged
    // text, so these lists must follow the engine's order of conflicts.
    Conflict(ZubScriptableObject* prototype, ZPVindleTextDocument* document, std::uint32_t index)
        : m_accessor(document), m_index(index)
    {
        m_prototype = prototype;
    }
    ZubDescStr get_class() const override { return ascii("TextDocument.Conflict"); }
    bool has_local_property(const SZubSOI& id, ZubInterpretStack&, bool& enumerable,
                            bool& writable) override
    {
        // Whether the members exist is asked of the document at each call, so they appear and
        // vanish with the coordinator during the life of one conflict object. They also vanish
        // once the accessor is detached.
        const ZPVindleTextDocument* document = m_accessor.document();
        return document && document->get_text_coordinator() &&
               conflict_table.get().has_local_property(id, enumerable, writable);
    }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>& list,
                                        bool all) override
    {
        // Uses the same condition as has_local_property, so that listing the members and asking
        // for one by name agree. Returning 0 without adding anything is a successful, empty
        // answer.
        const ZPVindleTextDocument* document = m_accessor.document();
        return document && document->get_text_coordinator()
                   ? conflict_table.get().fill_members_map(list, all)
                   : 0;
    }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        // Three outcomes are kept apart, in this order: a name outside the table has no value, a
        // vanished comparison raises an error, and a missing coordinator or missing saved state
        // gives no value again. Reading `solution` before any window is shown is therefore not an
        // error.
        const std::int32_t uid = conflict_table.get().find_uid(id);
        if (uid < 0)
            return sst_no_value;
        if (!record())
            return raise_comparison_gone(stack);
        // The resolutions are the groups of the windows' coordinator.
        ZPVindleTextDocument* document = m_accessor.document();
        // The document needs no null test here, because record() succeeded just above through the
        // same accessor. The saved state is filled into a local variable, so the values used below
        // do not change during the read.
        IZPTextDocumentCoordinator* coordinator = document->get_text_coordinator();
        STextConflictSavedState group;
        if (!coordinator || !coordinator->get_conflict_saved_state(std::int32_t(m_index), group))
            return sst_no_value;
        switch (uid)
        {
        case member_solution:
            return ZubInterpreter::set_utf8_string(fnETextConflictState_to_name(group.get_state()),
                                                   value);
        case member_conflicting:
            // Only level 2 reads as true; any other level of the group gives false.
            value.set_boolean(group.conflict_level == 2);
            return 0;
        // Only result_text gets here, since the uid was found in a table of three names and the
        // other two have their own case. A member added to the table needs a case of its own, or
        // it would return the result's lines.
        default:
        {
            // The group's lines in the result view; without them (or an editor) undefined.
            // The slot may hold the reference being read, so it is never left as it came.
            value.set_undefined();
            // The group's positions are wider than the 32-bit arguments of get_lines_text, so they
            // are tested before the casts. A start of 2147483648, for example, would otherwise
            // turn into a negative line number. In these cases the member stays undefined and no
            // error is raised.
            IZPTextViewer* editor = document->get_editing_viewer();
            if (!editor || group.start < 0 || group.length < 0 ||
                group.start > std::numeric_limits<std::int32_t>::max() ||
                group.length > std::numeric_limits<std::int32_t>::max())
                return 0;
            return ZubInterpreter::set_utf8_string(
                editor->get_lines_text(std::int32_t(group.start), std::int32_t(group.length),
                                       true, true),
                value);
        }
        }
    }
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack, const ZubVariant& value) override
    {
        // Refusal depends on the name alone: the three members raise 1002 even when no coordinator
        // makes them visible. Any other name takes the base class's normal path.
        if (conflict_table.get().find_uid(id) < 0)
            return CollectionItem::set_state(id, stack, value);
        return Script::raise_code(stack, 1002);
    }

    // differences (pair): the conflict's line-difference indexes in that pair.
    RuntimeError differences(ZubInterpretStack& stack, std::uint32_t argc, ZubVariant& result)
    {
        const ZubLCSDiff::SConflict* conflict = record();
        if (!conflict)
            return raise_comparison_gone(stack);
        E3WayDifferentiationCouple couple = E3WayLeftRight;
        if (const RuntimeError error = couple_argument(stack, stack.get_parameter(0, argc), couple))
            return error;
        // A kind of 2 marks a two-way comparison, which accepts only the left-right couple, while
        // a three-way one accepts only couples with the ancestor. The test below is an exclusive
        // or: it fails both for left-right in a three-way comparison and for an ancestor couple in
        // a two-way one.
        const bool two_way = m_accessor.context()->kind == 2;
        if (two_way != (couple == E3WayLeftRight))
            return stack.throw_parameterized_error(
                sec_error, ascii("invalid couple '$0' for this type of comparison"),
                fnE3WayDifferentiationCouple_to_name(couple));
        // The conflict has two slots of change bounds. Slot 1 belongs to ancestor-right; slot 0
        // serves the other ancestor couple and, in a two-way comparison, left-right. The end is
        // exclusive: first_change 3 and end_change 5 give a range from 3 with length 2, for
        // changes 3 and 4.
        const int pair = couple == E3WayAncestorRight ? 1 : 0;
        Script::make_value(stack,
                           new LinearRange(stack, conflict->first_change[pair],
                                           conflict->end_change[pair] - conflict->first_change[pair]),
                           result);
        return 0;
    }
    // lines (role): the conflict's lines on that side (the result: its output lines).
    RuntimeError lines(ZubInterpretStack& stack, std::uint32_t argc, ZubVariant& result)
    {
        const ZubLCSDiff::SConflict* conflict = record();
        if (!conflict)
            return raise_comparison_gone(stack);
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        E3WayDifferentiationRole role = E3WayDifferentiationRole(kRoleUndefined);
        // Roles beyond the result are refused even if their name is known, because the side
        // computed further down indexes the conflict's start and end arrays. A role that is valid
        // but absent from this document gets its own error below.
        if (!fnE3WayDifferentiationRole_from_name(text, role) || role > kRoleResult)
            return ZubInterpreter::raise_invalid_value(stack, text);
        ZPVindleTextDocument* document = m_accessor.document();
        // The coordinator decides where the result's lines come from: its groups when there is
        // one, else the restored conflict with the same index, else the engine's own conflict. The
        // last case also applies when the restored list is too short for this index.
        IZPTextDocumentCoordinator* coordinator = document->get_text_coordinator();
        // Without coordinator the result's lines come from the restored work, when any.
        if (role == kRoleResult && !coordinator)
            if (document->get_restored_work(Script::user_interface(stack)) &&
                m_index < document->get_restored().conflicts.nb_elem())
                conflict = &document->get_restored().conflicts[m_index];
        if (!document->has_side(role))
            return stack.throw_parameterized_error(
                sec_error, ascii("role $0 unexpected for this document"), text);
        // These values survive only for the result without a coordinator, where `conflict` may by
        // now point to the restored one. Both branches below overwrite them in the other cases.
        long long start = conflict->output_start;
        long long count = conflict->output_count;
        if (role == kRoleResult && coordinator)
        {
            // The span of the conflict's group in the result view; empty when it has none.
            STextConflictSavedState group;
            // Reset first, so that a conflict without a saved group, or with a negative start or
            // length, gives an empty range at 0 and not the engine's output lines, which need not
            // match an edited result.
            start = count = 0;
            if (coordinator->get_conflict_saved_state(std::int32_t(m_index), group) &&
                group.start >= 0 && group.length >= 0)
            {
                start = group.start;
                count = group.length;
            }
        }
        else if (role != kRoleResult)
        {
            // Engine sides: ancestor, left, right; left, right in a two-way comparison.
            const bool two_way = m_accessor.context()->kind == 2;
            // Translates the role into the engine's order. In a three-way comparison role 2, the
            // ancestor, becomes side 0, role 0 becomes side 1 and role 1 becomes side 2; in a
            // two-way one the role is already the side.
            const int side = two_way ? role : role == 2 ? 0 : role + 1;
            start = conflict->start[side];
            count = conflict->end[side] - conflict->start[side];
        }
        Script::make_value(stack, new LinearRange(stack, start, count), result);
        return 0;
    }
    // get_solution_text (state): the conflict's text resolved that way.
    RuntimeError solution_text(ZubInterpretStack& stack, std::uint32_t argc, ZubVariant& result)
    {
        // The record is tested only to prove that the index still belongs to the current
        // comparison; the document then builds the text from the index. A ZubError thrown on the
        // way becomes a script error in text_method.
        if (!record())
            return raise_comparison_gone(stack);
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        ETextConflictState state = ETextConflictState(0);
        if (!fnETextConflictState_from_name(text, state))
            return ZubInterpreter::raise_invalid_value(stack, text);
        const ZubDescStr merged = m_accessor.document()->get_merged_text_with_markers(
            Script::user_interface(stack), std::int32_t(m_index), state);
        return ZubInterpreter::set_utf8_string(merged, result);
    }
    std::uint32_t index() const { return m_index; }

private:
    const ZubLCSDiff::SConflict* record() const
    {
        // Returns a pointer into the engine's list, or null when the comparison is gone or not
        // computed. It is looked up at each use for the same reason as the line changes: the list
        // is replaced by the next comparison.
        ZubTextDiffMerge::SLCSMergeContext* context = m_accessor.context();
        if (!context || m_index >= context->conflicts.nb_elem())
            return nullptr;
        return &context->conflicts[m_index];
    }

    MergeContextAccessor m_accessor;
    std::uint32_t m_index;
};

VINDLE_SCRIPT_CLASS(Conflict, CollectionItem, "ZPVindleTextDocument::ConflictScripter")

class Conflicts : public Collection
{
    wxDECLARE_ABSTRACT_CLASS(Conflicts);

public:
    Conflicts(ZubInterpretStack& stack, ZPVindleTextDocument* document)
        : Collection(stack, "TextDocument.Conflicts", "TextDocument.Conflict", document)
    {
    }
    std::uint32_t get_count() override
    {
        // Gives 0 without a computed comparison, so `conflicts` can be read and looped over at any
        // time and is then just empty.
        ZubTextDiffMerge::SLCSMergeContext* context = m_accessor.context();
        return context ? context->conflicts.nb_elem() : 0;
    }
    ZubScriptableObject* make_element_scripter(std::uint32_t index) override
    {
        return index < get_count() ? new Conflict(m_item_prototype, m_accessor.document(), index)
                                   : nullptr;
    }
    std::uint32_t get_element_key(ZubScriptableObject* item) override
    {
        return static_cast<Conflict*>(item)->index();
    }
};

VINDLE_SCRIPT_CLASS(Conflicts, Collection, "ZPVindleTextDocument::ConflictsScripter")

// ---- Contents and selections ----------------------------------------------------------------

// "TextDocument.Content" of one role: a text enumerator (RegExp searches it in place, its
// `length` is the text's) that reads the role's view when the coordinator shows one, else
// the role's loaded text, taken anew before each script use. toString and get_text read the
// editor for the editing role when there is one, else the loaded text.
class Content : public ZubScriptableTextEnumerator
{
    wxDECLARE_ABSTRACT_CLASS(Content);

public:
    // The base class needs its enumerator before this object's members exist, so side_enumerator
    // is static and works from the two parameters. No interpreter stack is passed in, so the
    // prototype comes from the environment's global of that name; if it is not found, m_prototype
    // keeps what the base class gave it.
    Content(ZPVindleTextDocument& document, std::int32_t role)
        : ZubScriptableTextEnumerator(side_enumerator(document, role)),
          m_document(nullptr, &document), m_role(role)
    {
        if (SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment())
        {
            ZubScriptableObject* prototype = nullptr;
            if (environment->get_global(ascii("TextDocument.Content")).as_object(prototype))
                m_prototype = prototype;
        }
    }

    ZubDescStr get_class() const override { return ascii("TextDocument.Content"); }
    // `length` of a view without a live text is the view's, without taking a copy of it.
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        // Each test that fails falls through to the base class. The shortcut applies only to a
        // shown view without live text, where the base class would need the copy that
        // side_enumerator makes of all the lines just to learn its length.
        if (id == zub_script_common_names().ids[cmi_length])
            if (IZPTextViewer* shown = viewer())
                if (!shown->get_text_enumerator())
                {
                    value.set_number(double(shown->get_text_length()));
                    return 0;
                }
        return ZubScriptableTextEnumerator::get_local_state(id, stack, value);
    }

    ZPVindleTextDocument* document() const { return m_document.get_watched_object(); }
    std::int32_t role() const { return m_role; }
    bool reads_editor() const
    {
        // The role must be the one being edited and an editor must exist for it. A merely shown
        // view does not count, so text() can differ from what the enumerator reads for the other
        // roles.
        const ZPVindleTextDocument* owner = document();
        return owner && m_role == owner->get_editing_role() && owner->get_editing_viewer();
    }
    // The text read (document alive).
    ZubDescStr text() const
    {
        // Reads the document without testing it, so a caller must first make sure that document()
        // is not null, as content_method and the Selection constructor do.
        return reads_editor() ? document()->get_editor_text() : document()->get_side_text(m_role);
    }

protected:
    void refresh_inner() override
    {
        // Fetches the enumerator again, since a view may have been opened, closed or edited since
        // the last use. When the document is dead the last enumerator is kept, and no new one is
        // asked for.
        if (ZPVindleTextDocument* owner = document())
            set_inner(side_enumerator(*owner, m_role));
    }

private:
    // The view of the role that the first coordinator shows; null when none.
    IZPTextViewer* viewer() const
    {
        const ZPVindleTextDocument* owner = document();
        IZPTextDocumentCoordinator* coordinator = owner ? owner->get_text_coordinator() : nullptr;
        return coordinator ? coordinator->get_text_viewer(m_role) : nullptr;
    }
    // The live text of the role's view, a copy of it when the view offers none, or the
    // role's loaded text without a view.
    static ZubSmartPtr<ZubTextEnumerator> side_enumerator(ZPVindleTextDocument& document,
                                                          std::int32_t role)
    {
        // Tries the sources in order of freshness: the view's live text, a copy of all its lines,
        // then the loaded text. The copy is a snapshot, which is why refresh_inner has to renew it
        // before a later use.
        if (IZPTextDocumentCoordinator* coordinator = document.get_text_coordinator())
            if (IZPTextViewer* viewer = coordinator->get_text_viewer(role))
            {
                if (ZubSmartPtr<ZubTextEnumerator> live = viewer->get_text_enumerator())
                    return live;
                return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(
                    viewer->get_lines_text(0, viewer->get_lines_count(), true, false)));
            }
        ZubSmartPtr<ZubTextEnumerator> enumerator;
        (void)document.get_side_text_enumerator(role, enumerator);
        return enumerator;
    }

    // Built with no event handler, so a new comparison does not detach it, unlike a
    // MergeContextAccessor. A content stays usable across comparisons and loses its document only
    // when the document dies.
    ZubWatcher<ZPVindleTextDocument> m_document;
    std::int32_t m_role;
};

VINDLE_SCRIPT_CLASS(Content, ZubScriptableTextEnumerator, "ZPVindleTextDocument::ContentScripter")

const SZubSOITable::SEntry selection_entries[] = {
    {zub_static_str("range"), member_range, false, true},
};
SZubSOIClassTable selection_table(selection_entries, 1, "TextDocument.Selection");

// "TextDocument.Selection": a content and the range it selects (the LinearRange itself).
class Selection : public ZPVindleTableMembers<selection_table>
{
    wxDECLARE_ABSTRACT_CLASS(Selection);

public:
    // Keeps the range object itself, not its values. A script that holds the same LinearRange and
    // changes it changes the selection too, and two selections can share one range.
    Selection(ZubInterpretStack& stack, Content& content, LinearRange& range)
        : m_content(&content), m_range(&range)
    {
        Script::take_class_prototype(*this, stack, "TextDocument.Selection");
    }
    ZubDescStr get_class() const override { return ascii("TextDocument.Selection"); }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack&, ZubVariant& value) override
    {
        if (selection_table.get().find_uid(id) != member_range)
            return sst_no_value;
        value.set_object(m_range);
        return 0;
    }
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override
    {
        if (selection_table.get().find_uid(id) != member_range)
            return ZPVindleTableMembers::set_state(id, stack, value);
        LinearRange* range = nullptr;
        // Refusing anything but a real LinearRange keeps m_range from ever being null, and range()
        // depends on that when it dereferences the pointer without a test.
        if (!value.as_object(range) || !range)
            return stack.raise_error(sec_type_error,
                                     ascii("range can only be set with a LinearRange"));
        m_range = range;
        return 0;
    }
    void gc_mark_used(ZubInterpretHeap& heap) const override
    {
        // Both objects are held by raw pointers, so they must be marked here. Otherwise a
        // selection could outlive the content or the range it refers to.
        ZPVindleTableMembers::gc_mark_used(heap);
        heap.mark_used(m_range);
        heap.mark_used(m_content);
    }

    LinearRange& range() const { return *m_range; }
    Content& content() const { return *m_content; }

private:
    Content* m_content;
    LinearRange* m_range;
};

VINDLE_SCRIPT_CLASS(Selection, ZubPrototypedScriptableObject,
                    "ZPVindleTextDocument::SelectionScripter")

// The range of parameter 0: the whole text when undefined, else a selection's range.
RuntimeError range_argument(ZubInterpretStack& stack, const ZubVariant& value,
                            LinearRange::Range& range)
{
    // The whole text is expressed as the largest possible length rather than the real one, because
    // the text is not known here. Callers have to bound it before they add start and length.
    range = {0, std::numeric_limits<long long>::max()};
    if (is_absent(value))
        return 0;
    Selection* selection = nullptr;
    if (!value.as_object(selection) || !selection)
        return stack.raise_error(sec_type_error,
                                 ascii("expected a TextDocument.Selection as parameter 0"));
    // Copies the values out, so a later change to the selection's range does not affect a call
    // already under way.
    range = selection->range().range();
    return 0;
}

// The line starts of a text: a line ends after "\n", after "\r\n" and after a "\r" not
// followed by "\n".
std::vector<std::uint64_t> line_starts(const ZubDescStr& text)
{
    // For the 7 bytes "a\r\nb\rc\n" the starts are 0, 3, 5 and 7, and the last is dropped, leaving
    // three lines. The list always begins with 0, so even an empty text has one line; the
    // conversions rely on it never being empty.
    std::vector<std::uint64_t> starts{0};
    const std::uint8_t* bytes = text.get_data();
    const std::uint64_t length = text.get_length();
    for (std::uint64_t i = 0; i < length; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == length || bytes[i + 1] != '\n')))
            starts.push_back(i + 1);
    // A line end at the very end of the text opens no further line, so its start, equal to the
    // length, is removed. The test on the length protects the single start 0 of an empty text,
    // which equals the length as well.
    if (starts.back() == length && length > 0)
        starts.pop_back();
    return starts;
}

enum EContentMethod : std::uint32_t
{
    // Selectors that the method table passes back to the one native function below. The two
    // position conversions have no case of their own there and share the default branch.
    content_to_string = 1,
    content_get_text,
    content_set_text,
    content_line_from_position,
    content_position_from_line
};

RuntimeError content_method(ZubScriptableObject* this_object, std::uint32_t argc,
                            ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                            bool)
{
    // Set first, so that a path that stores nothing returns undefined to the script.
    // position_from_line uses this for a line that does not exist.
    result.set_undefined();
    // A script can call the method on any object, so the type is checked here rather than assumed.
    // A null object fails the cast too and gets the same error.
    auto* content = dynamic_cast<Content*>(this_object);
    if (!content)
        return stack.raise_error(sec_type_error, ascii("expected a TextDocument.Content"));
    // The number is converted before the document is looked at, so a bad argument is reported
    // first, even on a content whose document is gone.
    std::uint32_t number = 0;
    if (selector == content_line_from_position || selector == content_position_from_line)
        if (const RuntimeError error =
                stack.get_heap()->to_uint32(stack, stack.get_parameter(0, argc), number))
            return error;
    ZPVindleTextDocument* document = content->document();
    if (!document)
        return stack.throw_error_from(ZubDescriptiveError(ZubError(1007, "no more document")));
    try
    {
        switch (selector)
        {
        case content_to_string:
        case content_get_text:
        {
            LinearRange::Range range;
            if (selector == content_get_text)
                if (const RuntimeError error = range_argument(stack, stack.get_parameter(0, argc), range))
                    return error;
            if (selector == content_to_string)
                range = {0, std::numeric_limits<long long>::max()};
            // A negative length selects backwards: start 10 with length -4 gives an end of 6, and
            // the swap below turns this into bytes 6 to 10. A start of -3 with length 5 keeps only
            // bytes 0 and 1, since the end is computed from the unclamped start.
            long long start = std::max(0LL, range.start);
            // The sum is tested before it is made, because signed overflow is undefined. Start 5
            // with the maximal length would overflow, so the end becomes the largest value. The
            // test on the sign comes first, as subtracting a negative length from the maximum
            // would itself overflow.
            const long long end_signed = range.length >= 0 && start > std::numeric_limits<long long>::max() - range.length
                                             ? std::numeric_limits<long long>::max()
                                             : std::max(0LL, range.start + range.length);
            long long end = end_signed;
            if (end < start)
                std::swap(start, end);
            ZubDescStr part;
            part.assign_range(content->text(), std::uint64_t(start), std::uint64_t(end));
            return ZubInterpreter::set_utf8_string(part, result);
        }
        case content_set_text:
        {
            LinearRange::Range range;
            if (const RuntimeError error = range_argument(stack, stack.get_parameter(0, argc), range))
                return error;
            ZubDescStr text;
            if (const RuntimeError error =
                    ZubInterpreter::value_text(stack, stack.get_parameter(1, argc), text))
                return error;
            // The end in 64 bits, clamped to what the editor addresses; a negative length
            // replaces nothing.
            constexpr long long limit = std::numeric_limits<std::uint32_t>::max();
            // The editor takes 32-bit positions. Start 4294967290 with length 10 is cut to length
            // 5, so that the end stays at the limit; an absent selection becomes start 0 with the
            // full limit and so covers the whole text. Unlike in get_text, a negative length does
            // not select backwards.
            const long long start = std::clamp(range.start, 0LL, limit);
            const long long length =
                range.length <= 0 ? 0 : std::min(range.length, limit - start);
            std::uint64_t end = 0;
            // A non-zero code is the editor's refusal and becomes a script error. On success `end`
            // has been filled in by the call and is returned to the script as a number.
            if (const int code = document->replace_in_editor(
                    content->role(), std::uint32_t(start), std::uint32_t(length), text, end))
                return Script::raise_code(stack, code);
            result.set_number(double(end));
            return 0;
        }
        default:
        {
            // Only the two position conversions come this way. A single-file document refuses them
            // with 1091 as long as no coordinator exists, while toString and get_text still work
            // on it.
            if (document->is_mono_file() && !document->get_text_coordinator())
                return Script::raise_code(stack, 1091);
            // The text is fetched and its line starts are rebuilt at each call, so the answer
            // follows the current text, at a cost that grows with its length. A script converting
            // many positions pays this each time.
            const ZubDescStr text = content->text();
            const std::vector<std::uint64_t> starts = line_starts(text);
            if (selector == content_line_from_position)
            {
                const auto after = std::upper_bound(starts.begin(), starts.end(),
                                                    std::uint64_t(number));
                result.set_number(double(after - starts.begin() - 1));
            }
            else if (number < starts.size())
                result.set_number(double(starts[number]));
            else if (number == starts.size())
                result.set_number(double(text.get_length()));
            return 0;
        }
        }
    }
    catch (const ZubError& error)
    {
        // Native errors from reading the text or replacing in the editor become script errors
        // here. Other kinds of exception are not caught and pass on to the caller.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

// ---- The document's methods and the TextDocument object ------------------------------------

// transaction (function): the function's edits form one step of the history, whatever the
// function's outcome; a native failure rolls the processor's transaction back first.
RuntimeError transaction(ZPVindleTextDocument& document, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result)
{
    // Without an editor for the editing role there is nothing to group.
    IZPTextViewer* editor = document.get_text_coordinator() ? document.get_editing_viewer() : nullptr;
    if (!editor)
        return Script::raise_code(stack, 1091);
    // All the refusals come before the processor and the editor are touched, so none of these
    // early returns has anything to undo.
    if (argc != 1)
        return stack.raise_error(sec_error, ascii("only 1 parameter expected"));
    ZubScriptableObject* function = nullptr;
    if (!stack.get_parameter(0, argc).as_object(function) || !function)
        return stack.raise_error(sec_type_error, ascii("expected a function as parameter 0"));
    ZPCommandProcessor* processor = document.get_command_processor();
    processor->RestartTransaction();
    processor->StartTransaction();
    // From here on every way out must end the undo group and thaw the editor, or the view would
    // stay frozen. The normal path and the catch below each do both, in the reverse order of these
    // calls.
    editor->freeze();
    editor->begin_undo_group();
    ZubVariant argument;
    // The function receives the document as its argument, and its return value goes straight into
    // `result` as the value of the transaction call.
    argument.set_object(&document);
    RuntimeError outcome = 0;
    try
    {
        outcome = function->execute(nullptr, stack, result, false, argument, ZubVariant(),
                                    ZubVariant());
    }
    catch (...)
    {
        // Reached only by a native exception; an error raised by the script comes back as
        // `outcome` and does not pass here. The exception is thrown again after the clean-up, so
        // the caller still sees the failure.
        processor->RollbackTransaction();
        editor->end_undo_group();
        editor->thaw();
        throw;
    }
    editor->end_undo_group();
    editor->thaw();
    processor->CommitTransaction();
    // Returned after the commit: an error inside the function still reaches the calling script,
    // but the edits made before it are kept as one step.
    return outcome;
}

enum EMethod : std::uint32_t
{
    // Selectors for the one native function below. method_refused has no case there on purpose of
    // its place in the object table: it ends in the default branch, which raises 1002.
    method_transaction = 0,
    method_differences = 1,
    method_line_lines,
    method_characters,
    method_selection,
    method_refused,
    method_empty,
    method_is_empty,
    method_conflict_differences,
    method_conflict_lines,
    method_solution_text
};

RuntimeError text_method(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                         bool)
{
    result.set_undefined();
    switch (selector)
    {
    case method_transaction:
        if (auto* document = dynamic_cast<ZPVindleTextDocument*>(this_object))
            return transaction(*document, argc, stack, result);
        return stack.raise_error(sec_type_error, ascii("expected a TextDocument"));
    case method_differences:
    {
        auto* document = dynamic_cast<ZPVindleTextDocument*>(this_object);
        if (!document)
            return stack.raise_error(sec_type_error, ascii("expected a TextDocument"));
        E3WayDifferentiationCouple couple = E3WayLeftRight;
        if (const RuntimeError error = couple_argument(stack, stack.get_parameter(0, argc), couple))
            return error;
        // One collection per couple is kept in the document, so repeated calls return the same
        // object. After a new comparison the kept collection reads as empty, until
        // forget_script_objects clears the slot and the next call builds a fresh one.
        ZubScriptableObject*& cached = document->script_differences[couple];
        if (!cached)
            cached = new LineDifferences(stack, document, couple);
        Script::make_value(stack, cached, result);
        return 0;
    }
    case method_line_lines:
        if (auto* difference = dynamic_cast<LineDifference*>(this_object))
            return difference->lines(stack, argc, result);
        return stack.raise_error(sec_type_error, ascii("expected a TextDocument.LineDifference"));
    case method_characters:
        if (auto* difference = dynamic_cast<InlineDifference*>(this_object))
            return difference->characters(stack, argc, result);
        return stack.raise_error(sec_type_error, ascii("expected a TextDocument.InlineDifference"));
    case method_selection:
    {
        Content* content = nullptr;
        if (!stack.get_parameter(0, argc).as_object(content) || !content)
            return stack.raise_error(sec_type_error,
                                     ascii("parameter 0 should be a TextDocument.Content"));
        // text() needs a living document, so a content whose document is gone gives a selection of
        // length 0 instead of an error. Otherwise the new selection starts out covering the whole
        // text.
        const ZPVindleTextDocument* document = content->document();
        const long long length = document ? (long long)(content->text().get_length()) : 0;
        auto* range = new LinearRange(stack, 0, length);
        ZubVariant range_value;
        // The range is held in a script value while the selection is being allocated, before the
        // selection itself refers to it.
        Script::make_value(stack, range, range_value);
        auto* selection = new Selection(stack, *content, *range);
        Script::make_value(stack, selection, result);
        // An explicit range goes through set_state, so it gets the same type check and error as an
        // assignment to `range`, and it replaces the whole-text range made above. Id 0 is the
        // table's single entry.
        if (argc > 1 && !is_absent(stack.get_parameter(1, argc)))
            return selection->set_state(selection_table.get().get_id(0), stack,
                                        stack.get_parameter(1, argc));
        return 0;
    }
    case method_conflict_differences:
    case method_conflict_lines:
    case method_solution_text:
    {
        auto* conflict = dynamic_cast<Conflict*>(this_object);
        if (!conflict)
            return stack.raise_error(sec_type_error, ascii("expected a TextDocument.Conflict"));
        // The conflict methods reach into the document for restored work and merged text, so
        // native errors are turned into script errors here. The other cases of this switch have no
        // such guard.
        try
        {
            if (selector == method_conflict_differences)
                return conflict->differences(stack, argc, result);
            if (selector == method_conflict_lines)
                return conflict->lines(stack, argc, result);
            return conflict->solution_text(stack, argc, result);
        }
        catch (const ZubError& error)
        {
            return stack.throw_error_from(ZubDescriptiveError(error));
        }
    }
    case method_empty:
    case method_is_empty:
    {
        auto* selection = dynamic_cast<Selection*>(this_object);
        if (!selection)
            return stack.raise_error(sec_type_error, ascii("expected a Document.Selection"));
        // `empty` resets the shared LinearRange in place, so every holder of that range sees the
        // change, and it returns undefined. is_empty only reads it.
        if (selector == method_empty)
            selection->range().reset();
        else
            result.set_boolean(selection->range().is_empty());
        return 0;
    }
    default:
        // Calling or constructing TextDocument itself ends here, through method_refused: scripts
        // receive such documents but cannot create them.
        return stack.throw_error_from(ZubDescriptiveError(ZubError(1002)));
    }
}

// Describes a plain method. The second selector and second native function, which the TextDocument
// and Selection objects fill in below, stay 0 and null here.
constexpr SObjectDesc function(const ZubStaticStrS& name, ZubNativeImplementation call,
                               std::uint32_t selector, std::uint32_t arity)
{
    return {name,    selector, 0, call,    nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0, nullptr, 0,       nullptr};
}

const SObjectDesc document_methods[] = {
    function(zub_static_str("transaction"), text_method, method_transaction, 1),
    function(zub_static_str("differences"), text_method, method_differences, 1),
};
const SObjectDesc content_methods[] = {
    function(zub_static_str("toString"), content_method, content_to_string, 0),
    function(zub_static_str("set_text"), content_method, content_set_text, 2),
    function(zub_static_str("get_text"), content_method, content_get_text, 1),
    function(zub_static_str("line_from_position"), content_method, content_line_from_position, 1),
    function(zub_static_str("position_from_line"), content_method, content_position_from_line, 1),
};
const SObjectDesc line_difference_methods[] = {
    function(zub_static_str("lines"), text_method, method_line_lines, 1),
};
const SObjectDesc inline_difference_methods[] = {
    function(zub_static_str("characters"), text_method, method_characters, 1),
};
const SObjectDesc conflict_methods[] = {
    function(zub_static_str("differences"), text_method, method_conflict_differences, 1),
    function(zub_static_str("lines"), text_method, method_conflict_lines, 1),
    function(zub_static_str("get_solution_text"), text_method, method_solution_text, 1),
};
const SObjectDesc selection_methods[] = {
    function(zub_static_str("empty"), text_method, method_empty, 0),
    function(zub_static_str("is_empty"), text_method, method_is_empty, 0),
};

// Selection gives the same selector and function twice, so both ways of using it reach the
// method_selection case. View has no native function and only carries its name and class.
const SObjectDesc text_document_members[] = {
    {zub_static_str("Selection"), method_selection, method_selection, text_method, text_method, 2,
     zub_static_str("TextDocument.Selection"), nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("View"), 0, 0, nullptr, nullptr, 0, zub_static_str("TextDocument.View"),
     nullptr, nullptr, 0, nullptr, 0, nullptr},
};
const SObjectDesc objects[] = {
    {zub_static_str("TextDocument"), method_refused, method_refused, text_method, text_method, 0,
     zub_static_str("TextDocument"), nullptr, text_document_members,
     std::uint32_t(std::size(text_document_members)), nullptr, 0, nullptr},
};

// Members are optional: classes without methods of their own, such as the collections, pass only
// their name and parent.
constexpr SClassDesc text_class(const ZubStaticStrS& name, const ZubStaticStrS& parent,
                                const SObjectDesc* members = nullptr, std::uint32_t count = 0)
{
    return {name, parent, wxCLASSINFO(ZubInterpretObject), members, count};
}

// The objects above find their prototypes by these names, given as strings to
// take_class_prototype, get_class_prototype or the global lookup. A name changed here must change
// there too, or its objects no longer find their methods.
const SClassDesc classes[] = {
    text_class(zub_static_str("TextDocument"), zub_static_str("Document"), document_methods,
               std::uint32_t(std::size(document_methods))),
    text_class(zub_static_str("TextDocument.Content"), zub_static_str("Object"), content_methods,
               std::uint32_t(std::size(content_methods))),
    text_class(zub_static_str("TextDocument.View"), zub_static_str("View")),
    text_class(zub_static_str("TextDocument.Coordinator"), zub_static_str("Coordinator")),
    text_class(zub_static_str("TextDocument.Selection"), zub_static_str("Document.Selection"),
               selection_methods, std::uint32_t(std::size(selection_methods))),
    text_class(zub_static_str("TextDocument.Conflict"), zub_static_str("Object"), conflict_methods,
               std::uint32_t(std::size(conflict_methods))),
    text_class(zub_static_str("TextDocument.Conflicts"), zub_static_str("Object")),
    text_class(zub_static_str("TextDocument.LineDifference"), zub_static_str("Object"),
               line_difference_methods, std::uint32_t(std::size(line_difference_methods))),
    text_class(zub_static_str("TextDocument.InlineDifference"), zub_static_str("Object"),
               inline_difference_methods, std::uint32_t(std::size(inline_difference_methods))),
    text_class(zub_static_str("TextDocument.LineDifferences"), zub_static_str("Object")),
    text_class(zub_static_str("TextDocument.InlineDifferences"), zub_static_str("Object")),
};

const ZubInterpreter::SModuleDesc the_module = {objects, std::uint32_t(std::size(objects)), classes,
                                                std::uint32_t(std::size(classes))};

const SZubSOITable::SEntry info_entries[] = {
    {zub_static_str("syntax_colouring_language"), member_syntax_colouring_language, false, true},
};
SZubSOIClassTable info_table(info_entries, 1, "TextDocument information");

// The role's information with the document's syntax-colouring language.
class TextRuntimeSourceInfo : public ZPVindleRuntimeSourceInfoScripter
{
    wxDECLARE_ABSTRACT_CLASS(TextRuntimeSourceInfo);

public:
    using ZPVindleRuntimeSourceInfoScripter::ZPVindleRuntimeSourceInfoScripter;

    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override
    {
        // The added name is tried first and the base class answers for the rest, so the language
        // joins the base information without replacing it. get_local_state splits the names the
        // same way.
        return info_table.get().has_local_property(id, enumerable, writable) ||
               ZPVindleRuntimeSourceInfoScripter::has_local_property(id, stack, enumerable,
                                                                     writable);
    }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        if (info_table.get().find_uid(id) != member_syntax_colouring_language)
            return ZPVindleRuntimeSourceInfoScripter::get_local_state(id, stack, value);
        // A null document and one of another type both fail this cast, and both are reported as a
        // document that is gone.
        auto* owner = dynamic_cast<ZPVindleTextDocument*>(document());
        if (!owner)
            return Script::raise_document_gone(stack);
        return ZubInterpreter::set_utf8_string(owner->get_language(), value);
    }
};

VINDLE_SCRIPT_CLASS(TextRuntimeSourceInfo, ZPVindleRuntimeSourceInfoScripter,
                    "ZPVindleTextDocument::TextRuntimeSourceInfoScripter")

const SZubSOITable::SEntry text_document_entries[] = {
    {zub_static_str("conflicts"), member_conflicts, false, true},
};
SZubSOIClassTable text_document_table(text_document_entries, 1, "TextDocument");
} // namespace

// ---- The document's side --------------------------------------------------------------------

const ZubInterpreter::SModuleDesc& ZPVindleTextDocument::script_module()
{
    return the_module;
}

ZubScriptableObject* ZPVindleTextDocument::get_new_content_scripter(std::int32_t role)
{
    // Makes a new content at each call and keeps no pointer to it, which is why contents do not
    // appear in the marking or forgetting below.
    return new Content(*this, role);
}

ZubScriptableObject* ZPVindleTextDocument::get_new_info_scripter(std::int32_t role)
{
    // The constructor needs an interpreter stack, which comes from the scripting environment.
    // Without one there is no object to give, so callers must expect null.
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    if (!environment)
        return nullptr;
    return new TextRuntimeSourceInfo(*this, role, environment->stack);
}

bool ZPVindleTextDocument::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                              bool& enumerable, bool& writable)
{
    return text_document_table.get().has_local_property(id, enumerable, writable) ||
           ZPVindleFileBasedDocument::has_local_property(id, stack, enumerable, writable);
}

RuntimeError ZPVindleTextDocument::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                   ZubVariant& value)
{
    if (text_document_table.get().find_uid(id) != member_conflicts)
        return ZPVindleFileBasedDocument::get_local_state(id, stack, value);
    // Created at the first read and then shared, like the collections of line differences. It can
    // be created before a comparison is computed and is then empty; since its accessor detaches at
    // the next comparison, the slot must be cleared before `conflicts` can show new results.
    if (!script_conflicts)
        script_conflicts = new Conflicts(stack, this);
    Script::make_value(stack, script_conflicts, value);
    return 0;
}

void ZPVindleTextDocument::gc_mark_used(ZubInterpretHeap& heap) const
{
    // The cached collections are raw pointers, so the document must mark them for as long as it
    // keeps them. Any new cached script object needs a line here and another in
    // forget_script_objects.
    for (const ZubScriptableObject* collection : script_differences)
        if (collection)
            heap.mark_used(collection);
    if (script_conflicts)
        heap.mark_used(script_conflicts);
    ZPVindleFileBasedDocument::gc_mark_used(heap);
}

void ZPVindleTextDocument::forget_script_objects()
{
    // Only drops the pointers and deletes nothing: a script may still hold these collections, and
    // their lifetime belongs to the collector. The next access to `differences` or `conflicts`
    // then builds new ones attached to the document.
    for (ZubScriptableObject*& collection : script_differences)
        collection = nullptr;
    script_conflicts = nullptr;
    ZPVindleFileBasedDocument::forget_script_objects();
}

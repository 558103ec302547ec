// Folder selections and their enumeration by script functions, the folder document's methods
// over selections, the rules-set constructor and the document's runtime information.
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/trees/ObjectListDynamicSelection.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentScript.h"

#include <iterator>
#include <unordered_set>

using Document = ZPVindleFoldersDocument;
using ItemIterator = Document::ItemIterator;
using ItemCursor = Document::ItemCursor;
using Selection = ZPVindleFolderSelectionScripter;
using Set = SZPVindleRulesSet;
using Entries = CZUBList<SObjectListSelectionItem>;
namespace Script = ZPVindleDocumentScript;

// Runs the script calls made on folder selections and folder documents. A native function receives
// `this` and a selector, recovers the native object, checks that its document is there, and
// dispatches on the selector. A selection keeps inclusion rules; when work is to be done they are
// resolved to a list of entries, or to a cursor over a snapshot of that list, and the document
// runs its job on it. Two kinds of status meet here: RuntimeError for the script side and ZubError
// for item operations, where codes from 1000 up become script errors. Nodes are remembered by tree
// id, which relies on the update hold that a selection takes on the document's tree.
VINDLE_SCRIPT_CLASS(ZPVindleFolderSelectionScripter, ZubPrototypedScriptableObject,
                    "ZPVindleFoldersDocument::SelectionScripter")
VINDLE_SCRIPT_CLASS(ZPVindleFolderRuntimeInfoScripter, ZPVindleRuntimeInfoScripter,
                    "ZPVindleFoldersDocument::FolderRuntimeInfoScripter")

namespace
{
// The recompare method answers these two questions itself with 1 before it reads the answers given
// by the script.
constexpr std::int32_t q_items_resolved = 36;
constexpr std::int32_t q_items_written = 37;
// An answer of 1 turns a merge or a generic copy into a dry run; any other answer, or none, lets
// it write.
constexpr std::int32_t q_simulate = 45;

// These values arrive as the selector of selection_method, so they have to agree with the codes
// under which the methods are bound.
enum ESelectionMethod : std::uint32_t
{
    selection_add = 1,
    selection_empty = 2,
    selection_is_empty = 3,
    selection_for_each = 14,
    selection_filter = 15,
    // The selector is unsigned, so the binding's -1 arrives as 4294967295; the cast gives the case
    // label that same value.
    selection_remove = std::uint32_t(-1)
};

// These codes share one selector with EDocumentMethod, whose values start at 100. A new code must
// collide with neither range, because run_document_method tests both.
enum EDocumentCode : std::uint32_t
{
    code_recompare = 16,
    code_reset_written_state = 17,
    code_merge = 18,
    code_compare = 19,
    code_compare_content = 20,
    code_resolve = 21,
    code_remove = 22
};

// Meant for the literals of this source: the text is read as US-ASCII, so a message with other
// characters needs another encoding.
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Used when the selection object is still reachable from a script but its watched document has
// been destroyed.
RuntimeError raise_selection_gone(ZubInterpretStack& stack)
{
    return stack.raise_error(sec_reference_error, ascii("document does not exist any more"));
}

// An item operation's failure as a script error (TypeError for 1029) with the description
// its failing step recorded; nothing below 1000.
RuntimeError raise_failure(ZubInterpretStack& stack, const ZubError& code)
{
    // Codes under 1000 count as success for the script: 999 would return 0 here, while 1002 goes
    // on and is raised.
    if (code.code() < 1000)
        return 0;
    return stack.throw_error_from(ZubDescriptiveError(code));
}

// A boolean parameter; absent or undefined leave `value` as it is.
RuntimeError optional_boolean(ZubInterpretStack& stack, const ZubVariant& argument, bool& value)
{
    // The early return protects defaults that are true. Undefined converts to false, so without it
    // an omitted direction in enumerate would turn a forward walk into a backward one.
    if (argument.get_type() == zvt_undefined || argument.get_type() == zvt_none)
        return 0;
    return stack.get_heap()->to_boolean(stack, argument, value);
}

using ZPVindleFoldersScript::role_argument;

// ---- Enumeration ------------------------------------------------------------------------------

// One "for_each" or "filter" call. The function's exception is taken out of the stack while
// the walk unwinds and pending again when the method returns, so that the caller catches the
// very value the function threw.
struct SEnumeration
{
    // The struct lives in the frame of enumerate and holds references, so neither the limiter nor
    // the job may use it after that function has returned.
    ZubInterpretStack& stack;
    Selection& selection;
    std::uint32_t method;
    std::uint32_t argc;
    Document& document;
    // The items the function refused: the walk does not go into them.
    std::unordered_set<_CZUBTreeID_tag*> refused;
    // The function's failure and its exception (kept reachable).
    RuntimeError status = 0;
    ZubIGCVariant exception;

    // The exception holder is bound to the interpreter stack from the start, so a value stored in
    // it later is already protected from collection.
    SEnumeration(ZubInterpretStack& stack, Selection& selection, std::uint32_t method,
                 std::uint32_t argc, Document& document)
        : stack(stack), selection(selection), method(method), argc(argc), document(document),
          exception(&stack)
    {
    }

    // Keeps a failure of the script side; the walk stops with 1004.
    ZubError stop(RuntimeError failure)
    {
        // The status stays nonzero from here on, which is how enumerate tells a script failure
        // from a failure of the walk itself. The exception has to be read before it is cleared.
        // The thread's error description is cleared too, so that the 1004 used to stop the walk
        // carries no text from an earlier failure.
        status = failure;
        exception.value = stack.get_pending_exception();
        stack.clear_pending_exception();
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
};

// The visit limiter: never into an item the function refused, else the document's default.
bool static_enumerate_limit(const ItemIterator& position, void* data)
{
    // The data pointer is the one registered through set_visit_limit, the same context that the
    // job receives.
    auto& context = *static_cast<SEnumeration*>(data);
    // The test works on tree ids, which the job adds when the function turns an item down. The ids
    // stay valid during the walk because the selection holds back updates of the tree.
    if (context.refused.count(ZPGuiTemplatedObjectManagement::id_of(position)) != 0)
        return false;
    // The default limiter expects the document as its data, not this context, so the pointer is
    // exchanged on the way.
    return Document::static_default_visit_limit(position, &context.document);
}

// One item: the function called with the item object, `this` the selection; its answer
// converted to a boolean.
ZubError static_enumerate_job(ZubSmartPtr<ZubContinuation>&, ItemCursor& items,
                              const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&,
                              SNQUserSettings&, NQUserInterface*, void* data)
{
    auto& context = *static_cast<SEnumeration*>(data);
    ZubInterpretStack& stack = context.stack;
    const ItemIterator position = items.get_current_item();
    // A position without a folder item counts as done: the function is not called and the walk
    // continues.
    if (!item || position.IsEnd())
        return ZubError();
    ZubScriptableObject* function = nullptr;
    // The function is checked when an item is reached, not before the walk. With an empty
    // selection a wrong first parameter therefore raises nothing.
    if (!stack.get_parameter(0, context.argc).as_object(function) || !function)
        return context.stop(
            stack.raise_error(sec_type_error, ascii("function object expected as parameter 0")));

    // The item object and the answer are held in collector-aware variants because the called
    // function can allocate and so trigger a collection.
    ZubIGCVariant argument(&stack);
    Script::make_value(stack, context.document.get_item_scripter(stack.get_heap(), position),
                       argument.value);
    ZubIGCVariant answer(&stack);
    // The argument is popped only when the push succeeded, and then also when the function failed,
    // so the stack is level again before the next item.
    RuntimeError status = stack.push(argument.value);
    if (status == 0)
    {
        status = function->execute(&context.selection, 1, stack, answer.value, false);
        stack.pop(1);
    }
    bool keep = false;
    // The conversion to boolean can fail like the call itself; both failures leave through the
    // same stop below.
    if (status == 0)
        status = stack.get_heap()->to_boolean(stack, answer.value, keep);
    if (status != 0)
        return context.stop(status);
    // A true answer leaves the rules alone, and whether the walk enters the item is then up to the
    // document's default limit.
    if (keep)
        return ZubError();
    // In "filter" the kind of false answer matters. For a folder A, undefined excludes A alone and
    // its children are still offered to the function; false or 0 excludes A with its subtree and
    // the walk does not enter it. "for_each" never changes the rules.
    if (context.method == selection_filter)
    {
        const bool alone = answer.value.get_type() == zvt_undefined;
        // Changing the rules during the walk does not disturb it, because the cursor runs over a
        // snapshot taken before the first call.
        context.selection.set_included(position, false, !alone);
        if (alone)
            return ZubError();
    }
    // From here on static_enumerate_limit refuses to go below this item.
    context.refused.insert(ZPGuiTemplatedObjectManagement::id_of(position));
    return ZubError();
}

// Parameter 0 is the function, 1 the direction and 2 the breadth-first switch. The two switches
// are converted before the walk is built, so a failing conversion calls the function for no item.
RuntimeError enumerate(Selection& selection, Document& document, std::uint32_t method,
                       std::uint32_t argc, ZubInterpretStack& stack)
{
    // With both switches omitted the walk is forward and depth first.
    bool forward = true;
    bool breadth_first = false;
    if (const RuntimeError error = optional_boolean(stack, stack.get_parameter(1, argc), forward))
        return error;
    if (const RuntimeError error =
            optional_boolean(stack, stack.get_parameter(2, argc), breadth_first))
        return error;
    // The document stays while the walk runs, whatever the function does.
    const ZubSmartPtr<ZPVindleDocument> hold(&document);
    // A null cursor comes back only when the document is gone, which the hold above rules out, so
    // it is used without a test.
    const ZubSmartPtr<ItemCursor> items = selection.make_iterator(forward, breadth_first);
    SEnumeration context(stack, selection, method, argc, document);
    // This replaces the empty limiter that make_iterator installs and has to be in place before
    // the job starts, since refusals take effect through it.
    items->set_visit_limit({&static_enumerate_limit, &context});
    ItemIterator position;
    const ZubError code = document.run_items_job(&static_enumerate_job, *items, position,
                                                 Script::user_interface(stack), nullptr, &context);
    // The script's own failure is looked at first. In that case the walk's code is merely the 1004
    // returned by stop, and reporting it would hide what the function threw.
    if (context.status != 0)
    {
        // The exception was taken off the stack by stop and is put back as the same value; a
        // status of another kind carries no exception and is passed on as it is.
        if (context.status == sst_exception_pending)
            return stack.set_pending_exception(context.exception.value);
        return context.status;
    }
    return raise_failure(stack, code);
}

// ---- Parameters -------------------------------------------------------------------------------

// Parameter i as a selection of `document`.
RuntimeError selection_parameter(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                                 Document& document, Selection*& selection)
{
    // The index goes into the message, so a bad first argument reads "expected selection as
    // parameter 0".
    if (!stack.get_parameter(i, argc).as_object(selection) || !selection)
        return stack.throw_parameterized_error(sec_type_error,
                                               ascii("expected selection as parameter $0"),
                                               ZubDescStr::from_integer(i, 10));
    // The rules name nodes by their id in one document's tree, so they mean nothing in another. A
    // selection whose document is gone compares as null and is refused with the same message.
    if (selection->document() != &document)
        return stack.raise_error(sec_error, ascii("selection not for this document"));
    return 0;
}

// ---- Document methods -------------------------------------------------------------------------

// "resolve" (selection, rules set, keep history).
RuntimeError resolve(Document& document, const ItemCursor& items, std::uint32_t argc,
                     ZubInterpretStack& stack, NQUserInterface* ui)
{
    // The rules set is required. It is checked before anything is resolved, so a wrong argument
    // leaves the document unchanged.
    Set* rules = nullptr;
    if (!stack.get_parameter(1, argc).as_object(rules) || !rules)
        return stack.raise_error(sec_type_error,
                                 ascii("expected FolderDocument.MergeRulesSet as parameter 1"));
    bool keep_history = false;
    // Without coordinators the third parameter is not even converted and the history is cleared at
    // the end.
    if (!document.get_coordinators().is_empty())
        if (const RuntimeError error =
                stack.get_heap()->to_boolean(stack, stack.get_parameter(2, argc), keep_history))
            return error;
    bool stored = false;
    (void)document.resolve_items(items, *rules, false, 1, 1, false, ui, stored);
    // This empties the document's whole command history, including commands stored before this
    // call, so earlier changes can no longer be undone through it.
    if (!keep_history)
        document.get_command_processor()->ClearCommands();
    return 0;
}

// "remove" (selection, side, answers).
RuntimeError remove(Document& document, ItemCursor& items, std::uint32_t argc,
                    ZubInterpretStack& stack, NQUserInterface* ui)
{
    int role = E3WayUndefined;
    if (const RuntimeError error = role_argument(stack, stack.get_parameter(1, argc), role))
        return error;
    // An absent side yields 5 from role_argument, outside the four roles. The range is tested
    // first so that has_role is asked about real roles only.
    if (role < 0 || role >= kRoleCount || !document.has_role(role))
        return stack.raise_error(sec_error,
                                 ascii("expected a role with a set base folder as parameter 1"));
    SNQUserSettings answers;
    // The answers are read after the side has been accepted and before the deletion starts, so a
    // malformed answers parameter deletes nothing.
    if (const RuntimeError error =
            Script::read_answers(stack, stack.get_parameter(2, argc), answers))
        return error;
    return raise_failure(stack, document.delete_items(items, role, ui, &answers, false));
}

// "generic_copy" (selection, source side, target side, mode, answers).
RuntimeError generic_copy(Document& document, std::uint32_t argc, ZubInterpretStack& stack,
                          NQUserInterface* ui)
{
    // The parameters are read from the second onwards and the selection last. A call with both an
    // unknown mode and a wrong selection thus reports the mode.
    SNQUserSettings answers;
    Document::SMultiPassJobCtxt context(Document::copy_kind_custom);
    int source = E3WayUndefined;
    int target = E3WayUndefined;
    if (const RuntimeError error = role_argument(stack, stack.get_parameter(1, argc), source))
        return error;
    if (const RuntimeError error = role_argument(stack, stack.get_parameter(2, argc), target))
        return error;
    context.first_role = source;
    context.second_role = target;
    ZubDescStr mode;
    const ZubVariant& mode_value = stack.get_parameter(3, argc);
    // An omitted mode leaves the text empty, which selects a plain copy below.
    if (mode_value.get_type() != zvt_undefined && mode_value.get_type() != zvt_none)
        if (const RuntimeError error = ZubInterpreter::value_text(stack, mode_value, mode))
            return error;
    if (const RuntimeError error =
            Script::read_answers(stack, stack.get_parameter(4, argc), answers))
        return error;
    const bool dry_run = answers.get_answer(q_simulate) == 1;

    // The position in this table is the copy kind passed to apply_copy_preset: "copy" is 0,
    // "update" 1, "mirror" 2. Reordering or inserting names would silently select another preset.
    static const char* const modes[] = {"copy", "update", "mirror", "custom", "binary-copy"};
    std::int32_t kind = Document::copy_kind_copy;
    if (!mode.is_empty())
    {
        // The value -1 means not found and also keeps the loop running. For "mirror" the first two
        // comparisons fail, kind becomes 2 and the loop ends; a text that matches nothing leaves
        // -1 and raises the error.
        kind = -1;
        for (std::int32_t k = 0; k < std::int32_t(std::size(modes)) && kind < 0; ++k)
            if (mode.compare(ascii(modes[k])) == 0)
                kind = k;
        if (kind < 0)
            return stack.throw_parameterized_error(sec_error, ascii("unexpected mode parameter $0"),
                                                   mode);
    }
    // The preset goes first so that the script's explicit answers, applied in the loop below, have
    // the last word on the wanted statistics.
    context.apply_copy_preset(kind);
    for (std::int32_t statistic = 0; statistic < Document::job_statistics_count; ++statistic)
    {
        const std::int32_t question = Document::get_statistic_question(statistic);
        // A negative number marks a statistic that has no question; its setting stays as it is.
        if (question < 0)
            continue;
        // The answer has three states. 1 switches the statistic on, 0 switches it off, and
        // anything else means the script gave no answer, so the current setting is kept.
        const ZubTriState answer = answers.get_answer(question);
        if (answer == 0 || answer == 1)
            context.statistics.wanted[statistic] = answer == 1;
    }

    Selection* selection = nullptr;
    if (const RuntimeError error = selection_parameter(stack, 0, argc, document, selection))
        return error;
    // The entries are walked forward and depth first, as for the other document methods that take
    // a cursor.
    const ZubSmartPtr<ItemCursor> items = selection->make_iterator(true, false);
    return raise_failure(stack, document.run_generic_copy(*items, dry_run, ui, context, &answers));
}

// The job of "get_bookmarks_selection": each marked item with its sub-items.
ZubError static_include_item(ZubSmartPtr<ZubContinuation>&, ItemCursor& items,
                             const ZubSmartPtr<ZPFolderDiffTreeObject>&, bool&, SNQUserSettings&,
                             NQUserInterface*, void* selection)
{
    // The marker walk is used merely to collect positions: nothing is done to the item itself.
    const ItemIterator position = items.get_current_item();
    if (!position.IsEnd())
        static_cast<Selection*>(selection)->set_included(position, true, true);
    return ZubError();
}

// The marks are gathered by running an ordinary item job whose data pointer is the new selection.
// The caller gets a normal selection that can be edited further.
RuntimeError bookmarks_selection(Document& document, ZubInterpretStack& stack, NQUserInterface* ui,
                                 ZubVariant& result)
{
    const ZubSmartPtr<ItemCursor> marks(
        new Document::MarkerIterator(document, true, false, ItemIterator(), ItemIterator(),
                                     Document::SVisitLimiter(), nullptr, nullptr, kRoleUndefined));
    auto* selection = new Selection(document, stack);
    // The new object is stored in the result before the job runs, so it is reachable while it is
    // being filled. If the job fails, the error is reported although the result already holds the
    // selection.
    Script::make_value(stack, selection, result);
    ItemIterator position;
    return raise_failure(stack, document.run_items_job(&static_include_item, *marks, position, ui,
                                                       nullptr, selection));
}

// "get_item" (URL, side).
RuntimeError get_item(Document& document, std::uint32_t argc, ZubInterpretStack& stack,
                      NQUserInterface* ui, ZubVariant& result)
{
    ZPUrlPtr url;
    if (const RuntimeError error =
            IZPDCVFSUrl::from_variant(stack, stack.get_parameter(0, argc), url))
        return error;
    int side = E3WayUndefined;
    const ZubVariant& side_value = stack.get_parameter(1, argc);
    // An omitted side leaves the role undefined, so the search is not tied to one side by the
    // script.
    if (side_value.get_type() != zvt_undefined && side_value.get_type() != zvt_none)
        if (const RuntimeError error = role_argument(stack, side_value, side))
            return error;
    std::int32_t role = side;
    ItemIterator node;
    // A URL without a node is not an error: the result keeps the undefined that document_method
    // put there, and the script has to test for it.
    if (!document.find_item_by_url(url, role, true, ui, node) || node.IsEnd())
        return 0;
    // The item object comes from the document's registry, so asking twice for a node whose object
    // is still alive gives the same object.
    Script::make_value(stack, document.get_item_scripter(stack.get_heap(), node), result);
    return 0;
}

// The report summary is computed over the selection's cursor instead of the whole document, then
// handed to the script as a value.
RuntimeError statistics(Document& document, const ItemCursor& items, ZubInterpretStack& stack,
                        NQUserInterface* ui, ZubVariant& result)
{
    ZubDataSet summary;
    const ZubError code = document.compute_report_statistics(summary, &items, ui, nullptr,
                                                             Document::scope_selection, false);
    // The test comes before the value is built, so a failed computation leaves the result
    // undefined and never exposes a partial summary.
    if (code.code() >= 1000)
        return raise_failure(stack, code);
    Script::make_statistics_value(stack, std::move(summary), result);
    return 0;
}

// Dispatch has two stages. Methods that do not begin by checking parameter 0 as a selection return
// from the first switch; the rest share the selection check and then use either the entry list or
// a cursor.
RuntimeError run_document_method(Document& document, std::uint32_t argc, ZubInterpretStack& stack,
                                 ZubVariant& result, std::uint32_t code)
{
    NQUserInterface* ui = Script::user_interface(stack);
    switch (code)
    {
    case ZPVindleFoldersScript::method_get_item:
        return get_item(document, argc, stack, ui, result);
    case ZPVindleFoldersScript::method_generic_copy:
        return generic_copy(document, argc, stack, ui);
    case ZPVindleFoldersScript::method_get_bookmarks_selection:
        return bookmarks_selection(document, stack, ui, result);
    default:
        break;
    }

    SNQUserSettings answers;
    Selection* selection = nullptr;
    // This check precedes the test of the code, so an unknown code called with a wrong first
    // parameter reports the parameter and not the code.
    if (const RuntimeError error = selection_parameter(stack, 0, argc, document, selection))
        return error;
    // These two work on the list of entries with their subtree flags, not on a walk over the
    // items, so they leave before a cursor is built.
    if (code == code_recompare || code == code_reset_written_state)
    {
        Entries entries;
        selection->get_selected(entries);
        if (code == code_reset_written_state)
            return raise_failure(stack, document.remove_written_state(entries, ui));
        // Questions without keyword: the answers text cannot reach them.
        answers.set_answer(q_items_resolved, 1);
        answers.set_answer(q_items_written, 1);
        if (const RuntimeError error =
                Script::read_answers(stack, stack.get_parameter(1, argc), answers))
            return error;
        (void)document.compare_again(entries, ui, answers);
        return 0;
    }
    // One cursor over a snapshot serves the remaining methods, so what they change in the tree or
    // the rules does not alter the list of entries they were given.
    const ZubSmartPtr<ItemCursor> items = selection->make_iterator(true, false);
    switch (code)
    {
    case code_merge:
    {
        if (const RuntimeError error =
                Script::read_answers(stack, stack.get_parameter(1, argc), answers))
            return error;
        const bool dry_run = answers.get_answer(q_simulate) == 1;
        return raise_failure(stack, document.write_items(*items, dry_run, ui, nullptr, &answers));
    }
    case code_compare:
    case code_compare_content:
        // Both codes share one call; the flag is true only for the content comparison.
        return raise_failure(stack,
                             document.compare_items(*items, code == code_compare_content, ui));
    case code_resolve:
        return resolve(document, *items, argc, stack, ui);
    case code_remove:
        return remove(document, *items, argc, stack, ui);
    case ZPVindleFoldersScript::method_get_statistics:
        return statistics(document, *items, stack, ui, result);
    default:
        // An unknown code is reported to the script as error 1002 instead of being ignored.
        return raise_failure(stack, ZubError(1002));
    }
}

// ---- Runtime information ----------------------------------------------------------------------

enum EInfoMember : std::int32_t
{
    // The values have to stay zero or positive, because a negative result of the table lookup
    // means that the name is not one of these members.
    info_background_content_diff = 0,
    info_visiting_sub_folders = 1
};

const SZubSOITable::SEntry info_entries[] = {
    {zub_static_str("background_content_diff"), info_background_content_diff, false, false},
    {zub_static_str("visiting_sub_folders"), info_visiting_sub_folders, false, false},
};
// One table serves the three member functions below, so a new name needs an entry here and a
// branch in get_local_state.
SZubSOIClassTable info_table(info_entries, std::uint32_t(std::size(info_entries)),
                             "FolderDocument information");
} // namespace

// ---- Selection --------------------------------------------------------------------------------

ZPVindleFolderSelectionScripter::ZPVindleFolderSelectionScripter(ZPVindleFoldersDocument& document,
                                                                 ZubInterpretStack& stack)
    : m_document(nullptr, &document),
      m_selection(std::make_unique<ObjectListDynamicSelection>(&document.object_management()))
{
    // The argument reads backwards at first sight: false takes one hold and true gives it back.
    // The call has to be matched by exactly one release, or the tree stays blocked after the
    // selection is gone.
    document.object_management().hold_updates(false);
    m_holding = true;
    Script::take_class_prototype(*this, stack, "FolderDocument.Selection");
}

// The rules are dropped before the hold is released, because they refer to nodes that may be
// removed once updates are let through. When the document is gone first, its hold is gone with it
// and nothing is released.
ZPVindleFolderSelectionScripter::~ZPVindleFolderSelectionScripter()
{
    ZPVindleFoldersDocument* owner = document();
    m_selection.reset();
    if (owner && m_holding)
        owner->object_management().hold_updates(true);
    m_holding = false;
}

ZubDescStr ZPVindleFolderSelectionScripter::get_class() const
{
    return ascii("FolderDocument.Selection");
}

void ZPVindleFolderSelectionScripter::set_included(const ItemIterator& node, bool include,
                                                   bool with_subtree)
{
    // An end position or a vanished document is ignored without an error, so a caller that has to
    // report this must check beforehand.
    if (document() && !node.IsEnd())
        m_selection->set_item_state(include, ZPGuiTemplatedObjectManagement::id_of(node),
                                    with_subtree);
}

void ZPVindleFolderSelectionScripter::assign_list(const Entries& entries)
{
    if (!document())
        return;
    // Clearing first makes this a replacement: rules from before, exclusions included, do not mix
    // with the new list.
    m_selection->clear();
    m_selection->set_from_list(entries);
}

void ZPVindleFolderSelectionScripter::get_selected(Entries& entries)
{
    // The list is emptied even without a document, so callers never see entries left from an
    // earlier use.
    entries.Empty();
    if (document())
        m_selection->get_selected(entries, true);
}

bool ZPVindleFolderSelectionScripter::is_empty()
{
    // The selected entries are computed instead of looking for stored rules, since rules that
    // merely exclude select nothing. Adding an item and then removing it again makes the selection
    // empty.
    Entries entries;
    get_selected(entries);
    return entries.is_empty();
}

void ZPVindleFolderSelectionScripter::empty()
{
    // The rules go but the hold on the tree stays until the object is destroyed, so the selection
    // can be filled again.
    m_selection->clear();
}

// The rules are resolved once into a fixed list and the iterator runs over that list. Later
// changes to the selection, such as those made by "filter", therefore do not reach a walk already
// under way.
ZubSmartPtr<ItemCursor> ZPVindleFolderSelectionScripter::make_iterator(bool forward,
                                                                       bool breadth_first)
{
    ZPVindleFoldersDocument* owner = document();
    if (!owner)
        return {};
    ZubSmartPtr<ZPVindleFoldersDocument::VisualSelection> snapshot(
        new ZPVindleFoldersDocument::VisualSelection(*owner));
    Entries entries;
    get_selected(entries);
    snapshot->add_items(entries);
    ZubSmartPtr<ItemCursor> items(new ZPVindleFoldersDocument::SelectionIterator(
        *owner, forward, snapshot, true, ZPVindleFoldersDocument::SVisitLimiter(), nullptr,
        kRoleUndefined));
    // Breadth-first order wraps the iterator just built instead of making another kind of
    // snapshot, so both orders cover the same entries.
    if (breadth_first)
        items = ZubSmartPtr<ItemCursor>(new ZPVindleFoldersDocument::BreadthFirstIterator(items));
    return items;
}

// ---- Runtime information ----------------------------------------------------------------------

bool ZPVindleFolderRuntimeInfoScripter::has_local_property(const SZubSOI& id,
                                                           ZubInterpretStack& stack,
                                                           bool& enumerable, bool& writable)
{
    // The own table is asked first and a hit ends the test, so the base cannot overwrite the two
    // flags reported for these names.
    return info_table.get().has_local_property(id, enumerable, writable) ||
           ZPVindleRuntimeInfoScripter::has_local_property(id, stack, enumerable, writable);
}

RuntimeError ZPVindleFolderRuntimeInfoScripter::fill_local_members_map(ZubInterpretStack& stack,
                                                                       CombStorage<SZubSOI>& list,
                                                                       bool all)
{
    // The own names are added before those of the base, and a failure stops the listing at once.
    if (const RuntimeError error = info_table.get().fill_members_map(list, all))
        return error;
    return ZPVindleRuntimeInfoScripter::fill_local_members_map(stack, list, all);
}

RuntimeError ZPVindleFolderRuntimeInfoScripter::get_local_state(const SZubSOI& id,
                                                                ZubInterpretStack& stack,
                                                                ZubVariant& value)
{
    // Names that are not in the table are left to the base, which answers for the role members.
    const std::int32_t uid = info_table.get().find_uid(id);
    if (uid < 0)
        return ZPVindleRuntimeInfoScripter::get_local_state(id, stack, value);
    // The cast gives null both for a document that is gone and for one that is no folder document;
    // either way the script gets the error for a vanished document.
    auto* owner = dynamic_cast<ZPVindleFoldersDocument*>(document());
    if (!owner)
        return Script::raise_document_gone(stack);
    if (uid == info_background_content_diff)
    {
        // True means that background comparison is not suspended; it does not say that a
        // comparison is running at the moment.
        value.set_boolean(!owner->background_scheduler().is_suspended());
        return 0;
    }
    const CZUBList<ZPDiffCoordinator*>& coordinators = owner->get_coordinators();
    // The list is tested before its first element is read, so a document without coordinators
    // answers false. With several coordinators the first one decides.
    value.set_boolean(!coordinators.is_empty() &&
                      (*coordinators.Begin())->is_visiting_sub_folders());
    return 0;
}

// ---- Native functions -------------------------------------------------------------------------

namespace ZPVindleFoldersScript
{
RuntimeError selection_method(ZubScriptableObject* this_object, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                              bool)
{
    // Set before any check, so the methods that return nothing, and the error paths, leave
    // undefined.
    result.set_undefined();
    ZubVariant this_value;
    // `this` is wrapped in a variant so that the same typed test applies as for parameters. A
    // method called on a foreign object ends in a TypeError.
    this_value.set_object(this_object);
    Selection* selection = nullptr;
    if (!this_value.as_object(selection) || !selection)
        return stack.raise_error(sec_type_error, ascii("expected FolderDocument.Selection object"));
    Document* document = selection->document();
    if (!document)
        return raise_selection_gone(stack);
    try
    {
        switch (selector)
        {
        case selection_add:
        case selection_remove:
        {
            // Both methods take the item and the subtree flag and differ just in whether the rule
            // includes or excludes.
            ZPVindleFolderItemScripter* item = nullptr;
            if (const RuntimeError error = stack.check_parameter_object(
                    0, argc, item, ascii("expected FolderDocument.Item as parameter 0")))
                return error;
            // An item without a tree object is refused before the documents are compared. Its
            // document may be null by then, and the message about a wrong document would mislead.
            if (!item->get_tree_object())
                return stack.raise_error(sec_reference_error, ascii("no more item/document"));
            // A node of another document's tree would outlive that document in the rules.
            if (item->document() != document)
                return stack.raise_error(sec_error, ascii("selection not for this document"));
            // An omitted flag converts to false, so add and remove touch the single item unless
            // the script asks for the subtree.
            bool with_subtree = false;
            if (const RuntimeError error =
                    stack.get_heap()->to_boolean(stack, stack.get_parameter(1, argc), with_subtree))
                return error;
            selection->set_included(item->position(), selector == selection_add, with_subtree);
            return 0;
        }
        case selection_empty:
            selection->empty();
            return 0;
        case selection_is_empty:
            result.set_boolean(selection->is_empty());
            return 0;
        case selection_for_each:
        case selection_filter:
            return enumerate(*selection, *document, selector, argc, stack);
        default:
            return raise_failure(stack, ZubError(1002));
        }
    }
    catch (const ZubError& error)
    {
        // A C++ exception must not pass into the interpreter. Unlike raise_failure, this path
        // raises the error whatever its code, because a thrown error has already broken off the
        // work.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

RuntimeError document_method(ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                             bool)
{
    result.set_undefined();
    auto* document = dynamic_cast<Document*>(this_object);
    if (!document)
        return stack.raise_error(sec_type_error, ascii("expected FolderDocument object"));
    // Converting parameters and asking the user can run other code that drops the last reference,
    // so the document is kept until the method has returned.
    const ZubSmartPtr<ZPVindleDocument> hold(document);
    try
    {
        return run_document_method(*document, argc, stack, result, selector);
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

RuntimeError make_selection(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    Document* document = nullptr;
    // The document is checked before the selection is created, since the constructor takes a
    // reference and at once places a hold on its tree.
    if (const RuntimeError error = stack.check_parameter_object(
            0, argc, document, ascii("expected FolderDocument as parameter 0")))
        return error;
    bool all = false;
    if (const RuntimeError error =
            stack.get_heap()->to_boolean(stack, stack.get_parameter(1, argc), all))
        return error;
    auto* selection = new Selection(*document, stack);
    // A single rule on the root with its subtree stands for the whole tree, so nodes that are
    // listed later are covered as well.
    if (all)
        selection->set_included(document->object_management().root(), true, true);
    Script::make_value(stack, selection, result);
    return 0;
}

RuntimeError make_rules_set(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    const ZubVariant& value = stack.get_parameter(0, argc);
    // Without a parameter the default-constructed rule is used; a text that from_text cannot read
    // raises an invalid value error instead of falling back to it.
    Set::SRule rule;
    if (value.get_type() != zvt_undefined && value.get_type() != zvt_none)
    {
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
            return error;
        if (!Set::SRule::from_text(text, rule))
            return ZubInterpreter::raise_invalid_value(stack, text);
    }
    auto* rules = new Set();
    // The set is filled from the rules built for the "always" situation with the chosen rule, so
    // one text is enough to describe a complete set.
    rules->copy_rules(Set::for_situation(Set::situation_always, rule));
    ZPConfigurationScript::make_value(stack, rules, result);
    return 0;
}
} // namespace ZPVindleFoldersScript

// The "FolderDocument" script module (its classes, methods and global object), the item,
// children and metadata objects of single items, and the document's "root" member.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentScript.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/common/src/trees/ZPRequest.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentScript.h"

#include <iterator>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;
namespace Script = ZPVindleDocumentScript;
using Document = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;

// Three script-visible wrappers around one node of the comparison tree. The item object makes its
// children and metadata objects on first read and holds plain pointers to them, while they point
// back at the item. Whichever side is destroyed first tells the other to forget it, so neither
// calls into a dead object. Child items come from the document's registry, keyed by tree node.
// Item and children look at the live tree and raise an error once the node or document is gone;
// metadata holds copies taken when it was made.
VINDLE_SCRIPT_CLASS(ZPVindleFolderItemScripter, ZubPrototypedScriptableObject,
                    "ZPVindleFoldersDocument::ItemScripter")
VINDLE_SCRIPT_CLASS(ZPVindleFolderChildrenScripter, ZubPrototypedScriptableObject,
                    "ZPVindleFoldersDocument::ChildrenScripter")
VINDLE_SCRIPT_CLASS(ZPVindleFolderItemMetadataScripter, ZubPrototypedScriptableObject,
                    "ZPVindleFoldersDocument::ItemMetadataScripter")

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The common answer when a script still holds an object whose document or tree node has gone.
// Callers reach it after get_tree_object came back empty, before they dereference the document.
RuntimeError raise_gone(ZubInterpretStack& stack)
{
    return stack.raise_error(sec_reference_error, ascii("no more item/document"));
}

// ---- Member tables ---------------------------------------------------------------------------

enum EItemMember : std::int32_t
{
    // The tables below map member names to these numbers and get_local_state switches on them.
    // Since 0 is a valid number, a failed lookup has to be tested as less than zero and not as
    // false.
    item_metadata = 0,
    item_error_state = 1,
    item_ignored = 2,
    item_ignored_by_user = 3,
    item_action_class = 4,
    item_summary_computed = 5,
    item_any_folder = 6,
    item_complete = 7,
    item_marked = 8,
    item_name = 9,
    item_children = 10,
    items_is_filled = 12,
    items_length = 13,
    document_root = 30
};

// The last flag is true for ignored_by_user and marked alone, the same two members that set_state
// acts on. A new writable member needs both the flag here and a branch there.
const SZubSOITable::SEntry item_entries[] = {
    {zub_static_str("metadata"), item_metadata, false, false},
    {zub_static_str("error_state"), item_error_state, false, false},
    {zub_static_str("ignored"), item_ignored, false, false},
    {zub_static_str("ignored_by_user"), item_ignored_by_user, false, true},
    {zub_static_str("action_class"), item_action_class, false, false},
    {zub_static_str("summary_computed"), item_summary_computed, false, false},
    {zub_static_str("any_folder"), item_any_folder, false, false},
    {zub_static_str("complete"), item_complete, false, false},
    {zub_static_str("marked"), item_marked, false, true},
    {zub_static_str("name"), item_name, false, false},
    {zub_static_str("children"), item_children, false, false},
};
SZubSOIClassTable item_table(item_entries, std::uint32_t(std::size(item_entries)),
                             "FolderDocument.Item");

// Child indexes are not listed here: the children object answers them itself, after this table has
// been tried for the name.
const SZubSOITable::SEntry items_entries[] = {
    {zub_static_str("is_filled"), items_is_filled, false, false},
    {zub_static_str("length"), items_length, false, false},
};
SZubSOIClassTable items_table(items_entries, std::uint32_t(std::size(items_entries)),
                              "FolderDocument.Items");

// The numbers are roles, used directly as indexes into m_roles by the metadata object. They must
// agree with the role numbering and stay below kRoleCount; "ancestor", for example, gives 2 and so
// reads m_roles[2].
const SZubSOITable::SEntry metadata_entries[] = {
    {zub_static_str("left"), 0, false, false},
    {zub_static_str("right"), 1, false, false},
    {zub_static_str("ancestor"), 2, false, false},
    {zub_static_str("result"), 3, false, false},
};
SZubSOIClassTable metadata_table(metadata_entries, std::uint32_t(std::size(metadata_entries)),
                                 "FolderDocument.Item metadata");

// Looked up before the base document's members, so a name added here hides one of the same name
// there. The class table below is given a literal count of 1, which has to grow with this array.
const SZubSOITable::SEntry document_entries[] = {
    {zub_static_str("root"), document_root, false, false},
};
SZubSOIClassTable document_table(document_entries, 1, "FolderDocument");

// ---- Roles -----------------------------------------------------------------------------------

bool role_from_name(const ZubDescStr& text, int& value)
{
    // On an unknown name the caller's value stays untouched, which is why role_argument sets it to
    // undefined beforehand. The local variable is needed because the lookup fills the enum type
    // while the callback hands out an int.
    E3WayDifferentiationRole role = E3WayUndefined;
    if (!fnE3WayDifferentiationRole_from_name(text, role))
        return false;
    value = role;
    return true;
}

using ZPVindleFoldersScript::role_argument;

RuntimeError raise_invalid_side(ZubInterpretStack& stack)
{
    return stack.raise_error(sec_error, ascii("invalid side parameter"));
}

// ---- Module functions ------------------------------------------------------------------------

enum EMethod : std::uint32_t
{
    // item_method handles fill and are_objects_identical by number and treats whatever else
    // arrives as get_url. A further method needs its own branch ahead of that last part.
    method_not_implemented = 0,
    method_are_objects_identical,
    method_get_url,
    method_fill
};

RuntimeError not_implemented(ZubScriptableObject*, std::uint32_t, ZubInterpretStack& stack,
                             ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    return stack.throw_error_from(ZubDescriptiveError(ZubError(1002)));
}

// Serves the methods of both the item and the children class. The script can call a method on an
// unrelated object, so the receiver is wrapped in a variant and its type is checked before use.
RuntimeError item_method(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                         bool)
{
    result.set_undefined();
    ZubVariant this_value;
    this_value.set_object(this_object);
    // Taken first because the receiver of fill is a children object; the item check further down
    // would refuse it.
    if (selector == method_fill)
    {
        ZPVindleFolderChildrenScripter* children = nullptr;
        if (!this_value.as_object(children))
            return stack.raise_error(sec_type_error, ascii("expected FolderDocument.Items object"));
        bool recursive = false;
        if (const RuntimeError error =
                stack.get_heap()->to_boolean(stack, stack.get_parameter(0, argc), recursive))
            return error;
        // fill dereferences the item and its document without testing them, so both must be known
        // to exist here. A live tree object implies a live document.
        if (!children->item() || !children->item()->get_tree_object())
            return raise_gone(stack);
        // Codes from 1000 up are failures and become script exceptions. A lower code counts as
        // success, and the result stays undefined.
        const ZubDescriptiveError failure = children->fill(recursive, Script::user_interface(stack));
        if (failure.code() >= 1000)
            return stack.throw_error_from(failure);
        return 0;
    }
    ZPVindleFolderItemScripter* item = nullptr;
    if (!this_value.as_object(item))
        return stack.raise_error(sec_type_error, ascii("expected FolderDocument.Item object"));
    // get_tree_object answers empty when the document is gone, so once this passes the document
    // can be dereferenced. The smart pointer also keeps a reference to the tree object for the
    // rest of the call.
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = item->get_tree_object();
    if (!object)
        return raise_gone(stack);
    Document& document = *item->document();
    SFolderItemDiffStatus& status = *document.get_item_status(*object, false);
    // The document's calls report failure by throwing ZubError. It is turned into a script
    // exception here so that it does not travel through the interpreter.
    try
    {
        if (selector == method_are_objects_identical)
        {
            int a = E3WayUndefined;
            int b = E3WayUndefined;
            if (const RuntimeError error = role_argument(stack, stack.get_parameter(0, argc), a))
                return error;
            if (const RuntimeError error = role_argument(stack, stack.get_parameter(1, argc), b))
                return error;
            // Both sides are bounded before they are passed on: 0 to kRoleCount - 1 is accepted,
            // and an undefined role left by role_argument must not reach the status.
            if (a < 0 || a >= kRoleCount || b < 0 || b >= kRoleCount)
                return raise_invalid_side(stack);
            // Without a computed summary the comparison has no reliable answer, so the script gets
            // an error and not a misleading false. It can read summary_computed beforehand, which
            // makes the same test.
            if (!status.is_summary_computed(document))
                return stack.raise_error(sec_error, ascii("summary not faithful"));
            result.set_boolean(status.are_items_identical(a, b));
            return 0;
        }
        int role = E3WayUndefined;
        if (const RuntimeError error = role_argument(stack, stack.get_parameter(0, argc), role))
            return error;
        if (role < 0 || role >= kRoleCount)
            return raise_invalid_side(stack);
        // No file-system object in the role: no URL (a role without base still raises
        // get_item_url's failure).
        const ZPFspTreeObject* in_role = object->get_fsp_role_item(role);
        if (document.get_role_base_url(role) && (!in_role || !in_role->is_present()))
        {
            result.set_null();
            return 0;
        }
        const ZPUrlPtr url = document.get_item_url(role, *object);
        Script::make_value(stack, url.pointer(), result);
        return 0;
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

// Describes one native method. The selector is handed back to the implementation at call time,
// which lets many names share one function. The initializer is positional, so a change in the
// order of SObjectDesc's fields has to be carried over here and to the literal rows below.
constexpr SObjectDesc function(const ZubStaticStrS& name, ZubNativeImplementation call,
                               std::uint32_t selector, std::uint32_t arity)
{
    return {name,    selector, 0, call,    nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0, nullptr, 0,       nullptr};
}

namespace Folders = ZPVindleFoldersScript;
// All rows lead to one implementation that tells them apart by selector. The literal numbers are
// therefore a contract with document_method: changing one on a single side makes a script name run
// another operation.
const SObjectDesc document_methods[] = {
    function(zub_static_str("recompare"), Folders::document_method, 16, 1),
    function(zub_static_str("reset_written_state"), Folders::document_method, 17, 1),
    function(zub_static_str("merge"), Folders::document_method, 18, 1),
    function(zub_static_str("compare"), Folders::document_method, 19, 1),
    function(zub_static_str("compare_content"), Folders::document_method, 20, 1),
    function(zub_static_str("get_item"), Folders::document_method, Folders::method_get_item, 1),
    function(zub_static_str("generic_copy"), Folders::document_method, Folders::method_generic_copy,
             3),
    function(zub_static_str("get_statistics"), Folders::document_method,
             Folders::method_get_statistics, 1),
    function(zub_static_str("get_bookmarks_selection"), Folders::document_method,
             Folders::method_get_bookmarks_selection, 0),
    function(zub_static_str("resolve"), Folders::document_method, 21, 1),
    function(zub_static_str("remove"), Folders::document_method, 22, 2),
};
const SObjectDesc item_methods[] = {
    function(zub_static_str("are_objects_identical"), item_method, method_are_objects_identical, 2),
    function(zub_static_str("get_url"), item_method, method_get_url, 1),
};
const SObjectDesc items_methods[] = {
    function(zub_static_str("fill"), item_method, method_fill, 1),
};
// "empty" and "is_empty" are those every document selection has.
const SObjectDesc selection_methods[] = {
    function(zub_static_str("add"), Folders::selection_method, 1, 2),
    function(zub_static_str("remove"), Folders::selection_method, std::uint32_t(-1), 1),
    function(zub_static_str("filter"), Folders::selection_method, 15, 1),
    function(zub_static_str("for_each"), Folders::selection_method, 14, 1),
    function(zub_static_str("empty"), Folders::selection_method, 2, 0),
    function(zub_static_str("is_empty"), Folders::selection_method, 3, 0),
};
const SObjectDesc view_methods[] = {
    function(zub_static_str("clone_selection"), not_implemented, 0, 0),
    function(zub_static_str("set_selection"), not_implemented, 0, 1),
    function(zub_static_str("navigate"), not_implemented, 0, 1),
};

// Nested under the FolderDocument global. Selection and MergeRulesSet put the same maker in both
// function slots, whereas the plain methods fill only the first; View has no maker at all. The
// class strings are spelled as in the classes table.
const SObjectDesc folder_document_members[] = {
    {zub_static_str("Selection"), 0, 0, Folders::make_selection, Folders::make_selection, 2,
     zub_static_str("FolderDocument.Selection"), nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("MergeRulesSet"), 0, 0, Folders::make_rules_set, Folders::make_rules_set, 1,
     zub_static_str("FolderDocument.MergeRulesSet"), nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("View"), 0, 0, nullptr, nullptr, 0, zub_static_str("FolderDocument.View"),
     nullptr, nullptr, 0, nullptr, 0, nullptr},
};
const SObjectDesc objects[] = {
    {zub_static_str("FolderDocument"), 0, 0, not_implemented, not_implemented, 0,
     zub_static_str("FolderDocument"), nullptr, folder_document_members,
     std::uint32_t(std::size(folder_document_members)), nullptr, 0, nullptr},
};

constexpr SClassDesc folder_class(const ZubStaticStrS& name, const ZubStaticStrS& parent,
                                  const SObjectDesc* members = nullptr, std::uint32_t count = 0)
{
    return {name, parent, wxCLASSINFO(ZubInterpretObject), members, count};
}

// The names are also the strings that the wrappers pass to take_class_prototype, for example
// "FolderDocument.Items". A name changed in one place only would leave those objects without the
// methods listed here.
const SClassDesc classes[] = {
    folder_class(zub_static_str("FolderDocument"), zub_static_str("Document"), document_methods,
                 std::uint32_t(std::size(document_methods))),
    folder_class(zub_static_str("FolderDocument.Item"), zub_static_str("Object"), item_methods,
                 std::uint32_t(std::size(item_methods))),
    folder_class(zub_static_str("FolderDocument.Items"), zub_static_str("Object"), items_methods,
                 std::uint32_t(std::size(items_methods))),
    folder_class(zub_static_str("FolderDocument.MergeRulesSet"),
                 zub_static_str("ConfigurationObject")),
    folder_class(zub_static_str("FolderDocument.Selection"), zub_static_str("Document.Selection"),
                 selection_methods, std::uint32_t(std::size(selection_methods))),
    folder_class(zub_static_str("FolderDocument.View"), zub_static_str("View"), view_methods,
                 std::uint32_t(std::size(view_methods))),
    folder_class(zub_static_str("FolderDocument.Coordinator"), zub_static_str("Coordinator")),
};

const ZubInterpreter::SModuleDesc the_module = {objects, std::uint32_t(std::size(objects)), classes,
                                                std::uint32_t(std::size(classes))};

// The key is the tree node's id in integer form. make_item casts it back to a node id to rebuild
// the iterator, so the two conversions must stay exact opposites.
ZubInterpreter::ObjectRegistry::Key key_of(const Document::ItemIterator& position)
{
    return ZubInterpreter::ObjectRegistry::Key(ZPGuiTemplatedObjectManagement::id_of(position));
}

// The registry's maker: a new item object for the node of a key (the registry's owner is
// the document).
ZubScriptableObject* make_item(ZubInterpreter::ObjectRegistry& registry,
                               ZubInterpreter::ObjectRegistry::Key key)
{
    // The cast is valid because get_item_scripter creates the registry with the document itself as
    // owner.
    auto* document = static_cast<Document*>(registry.owner());
    // There may be no scripting environment. The item is then built with a null stack and its
    // constructor leaves out the class prototype.
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    return new ZPVindleFolderItemScripter(
        document,
        document->object_management().make_iterator(reinterpret_cast<_CZUBTreeID_tag*>(key)),
        environment ? &environment->stack : nullptr);
}

// Every table interned at the first use of any (with the document's "root").
void fill_tables()
{
    item_table.get();
    items_table.get();
    metadata_table.get();
    document_table.get();
}
} // namespace

// ---- Item ------------------------------------------------------------------------------------

ZPVindleFolderItemScripter::ZPVindleFolderItemScripter(ZPVindleFoldersDocument* document,
                                                       const ItemIterator& position,
                                                       ZubInterpretStack* stack)
    : m_document(nullptr, document), m_position(position)
{
    fill_tables();
    // The destructor makes the opposite hold_updates(true) call, and m_holding records that one is
    // owed. The two calls must stay paired for each item object, or the tree's update state would
    // no longer balance.
    if (document)
    {
        document->object_management().hold_updates(false);
        m_holding = true;
    }
    if (stack)
        Script::take_class_prototype(*this, *stack, "FolderDocument.Item");
}

ZPVindleFolderItemScripter::~ZPVindleFolderItemScripter()
{
    // Both dependents are told first, so that their own destructors, which may run later, do not
    // call back into this item.
    if (m_metadata)
        m_metadata->forget_item();
    if (m_children)
        m_children->forget_item();
    // A document that went away first leaves nothing to undo: neither the registry nor the update
    // hold is touched then. While it lives, the registry entry must go, or a later lookup of the
    // same node would find a destroyed object.
    if (ZPVindleFoldersDocument* owner = document())
    {
        if (owner->script_items)
            owner->script_items->remove_item(key_of(m_position), this);
        if (m_holding)
            owner->object_management().hold_updates(true);
    }
    m_holding = false;
}

ZubDescStr ZPVindleFolderItemScripter::get_class() const
{
    return ascii("FolderDocument.Item");
}

// The liveness test the wrappers rely on: empty means that the document is gone or the position is
// at its end. The document is asked first, as the position belongs to its tree.
ZubSmartPtr<ZPFolderDiffTreeObject> ZPVindleFolderItemScripter::get_tree_object() const
{
    if (!document() || m_position.IsEnd())
        return {};
    return ZPVindleFoldersDocument::get_tree_object(m_position);
}

bool ZPVindleFolderItemScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                    bool& enumerable, bool& writable)
{
    return item_table.get().has_local_property(id, enumerable, writable);
}

RuntimeError ZPVindleFolderItemScripter::fill_local_members_map(ZubInterpretStack&,
                                                                CombStorage<SZubSOI>& list, bool all)
{
    return item_table.get().fill_members_map(list, all);
}

RuntimeError ZPVindleFolderItemScripter::get_local_state(const SZubSOI& id,
                                                         ZubInterpretStack& stack,
                                                         ZubVariant& value)
{
    const std::int32_t uid = item_table.get().find_uid(id);
    // An unknown name is answered before the liveness test, so looking up some other property on a
    // dead item does not raise the gone error; only the table's own members do.
    if (uid < 0)
        return sst_no_value;
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object();
    if (!object)
        return raise_gone(stack);
    Document& owner = *document();
    try
    {
        SFolderItemDiffStatus& status = *owner.get_item_status(*object, false);
        switch (uid)
        {
        case item_metadata:
            // Made once and reused while it lives. Its records are copied during construction, so
            // further reads through the same object show the state at the first read and not later
            // changes on disk.
            if (!m_metadata)
                m_metadata = new ZPVindleFolderItemMetadataScripter(this, stack);
            Script::make_value(stack, m_metadata, value);
            return 0;
        case item_children:
            // Cached like the metadata, but this object reads the tree at each access, so its
            // length can change while a script holds it. When it is destroyed it clears this
            // pointer, and the next read makes another.
            if (!m_children)
                m_children = new ZPVindleFolderChildrenScripter(this, stack);
            Script::make_value(stack, m_children, value);
            return 0;
        case item_error_state:
            // Code 0 yields an empty string, so a script can test the member directly; another
            // code yields the full text built from the code and its stored description.
            return ZubInterpreter::set_utf8_string(
                status.error_code == 0
                    ? ZubDescStr(ZubEnc::utf8)
                    : ZubDescriptiveError(status.error_code, status.error_description)
                          .get_full_text(),
                value);
        case item_ignored:
            // This is the display decision of the document, negated. It can differ from
            // ignored_by_user, which reports just the flag stored in the item's status.
            value.set_boolean(!owner.is_item_displayed(*object, nullptr));
            return 0;
        case item_ignored_by_user:
            value.set_boolean(status.ignored_by_user);
            return 0;
        case item_action_class:
            return ZubInterpreter::set_utf8_string(Set::situation_name(status.item_class), value);
        case item_summary_computed:
            value.set_boolean(status.is_summary_computed(owner));
            return 0;
        case item_any_folder:
            value.set_boolean(object->is_folder());
            return 0;
        case item_complete:
        {
            // A node without a request counts as complete. With one, completion must be reached
            // and its error must be below 1000: a request that finished with code 1003 reads as
            // false, one that finished with code 0 as true.
            ZPRequest* request = m_position->request.pointer();
            bool complete = true;
            if (request)
            {
                ZubDescriptiveError error;
                complete = request->is_completion_reached(&error, nullptr) && error.code() < 1000;
            }
            value.set_boolean(complete);
            return 0;
        }
        case item_marked:
            value.set_boolean(status.marked);
            return 0;
        case item_name:
            return ZubInterpreter::set_utf8_string(object->get_path().GetName(true), value);
        default:
            return sst_no_value;
        }
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

RuntimeError ZPVindleFolderItemScripter::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                   const ZubVariant& value)
{
    // The lookup result is judged only after the liveness test, so assigning to any name on a dead
    // item raises the gone error. On a live item, assignments to names other than the two writable
    // ones are accepted without effect.
    const std::int32_t uid = item_table.get().find_uid(id);
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object();
    if (!object)
        return raise_gone(stack);
    if (uid != item_ignored_by_user && uid != item_marked)
        return 0;
    bool flag = false;
    // Converted ahead of the change, so a failing conversion leaves the item as it was.
    if (const RuntimeError error = stack.get_heap()->to_boolean(stack, value, flag))
        return error;
    Document& owner = *document();
    try
    {
        if (uid == item_marked)
        {
            owner.item_tree().set_item_marked(*object, flag);
            return 0;
        }
        // Hidden: every rule none; shown again: the parent's rules (placeholder action).
        const Set rules =
            flag ? Set()
                 : Set::for_situation(Set::situation_always,
                                      Set::SRule(Document::action_parent_rules,
                                                 Set::undefined_source));
        (void)object->resolve_conflict(rules, flag, owner.document_serial, true, flag, !flag,
                                       false);
        return 0;
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

// ---- Children --------------------------------------------------------------------------------

ZPVindleFolderChildrenScripter::ZPVindleFolderChildrenScripter(ZPVindleFolderItemScripter* item,
                                                               ZubInterpretStack& stack)
    : m_item(item)
{
    Script::take_class_prototype(*this, stack, "FolderDocument.Items");
}

ZPVindleFolderChildrenScripter::~ZPVindleFolderChildrenScripter()
{
    // Clears the item's cached pointer; the item would otherwise hand a destroyed object to the
    // next script that reads children.
    if (m_item)
        m_item->forget_children();
}

ZubDescStr ZPVindleFolderChildrenScripter::get_class() const
{
    return ascii("FolderDocument.Items");
}

void ZPVindleFolderChildrenScripter::gc_mark_used(ZubInterpretHeap& heap) const
{
    // Marks the item as well, so a script that keeps just the children object keeps the item alive
    // too. Without this a collection could take the item, and the held children object would then
    // raise the gone error.
    ZubPrototypedScriptableObject::gc_mark_used(heap);
    if (m_item)
        heap.mark_used(m_item);
}

bool ZPVindleFolderChildrenScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                        bool& enumerable, bool& writable)
{
    if (items_table.get().has_local_property(id, enumerable, writable))
        return true;
    // A dead item has no indexes, while its table names are still reported as present; reading one
    // of them is what raises the error.
    if (!id.is_index() || !m_item || !m_item->get_tree_object())
        return false;
    if (id.index >= m_item->position().GetChildrenCount())
        return false;
    // Indexes appear in enumeration but cannot be assigned. With 3 children this is reached for 0,
    // 1 and 2, while 3 was refused above.
    enumerable = true;
    writable = false;
    return true;
}

RuntimeError ZPVindleFolderChildrenScripter::fill_local_members_map(ZubInterpretStack&,
                                                                    CombStorage<SZubSOI>& list,
                                                                    bool all)
{
    if (const std::int32_t error = items_table.get().fill_members_map(list, all))
        return error;
    if (!m_item || !m_item->get_tree_object())
        return 0;
    // The table's names come first, then one index per child. For a dead item the enumeration ends
    // quietly after the names.
    const std::uint32_t count = m_item->position().GetChildrenCount();
    for (std::uint32_t index = 0; index < count; ++index)
        if (list.push(SZubSOI(index)) < 0)
            return 1024;
    return 0;
}

// Finds a child by number with a remembered cursor, since siblings can only be walked one by one.
// Reading 0 to 99 in order then takes 99 steps in total, where restarting each time would take
// 4950. Going back, as from 5 to 3, starts again at the first child.
ZPVindleFolderChildrenScripter::ItemIterator
ZPVindleFolderChildrenScripter::child_at(const ItemIterator& node, std::uint32_t index,
                                         std::uint32_t count)
{
    // A cursor from an earlier count may stand anywhere among new siblings: start again.
    if (!m_has_cursor || m_cursor_count != count || index < m_cursor_index)
    {
        m_cursor = node.tree->FirstSonIterator(node);
        m_cursor_index = 0;
        m_cursor_count = count;
        m_has_cursor = true;
    }
    // Walks on from where the last read stopped: with the cursor at 2 and index 4 wanted, it takes
    // two steps. The end test stops the walk if there are fewer siblings than the count promised.
    while (m_cursor_index < index && !m_cursor.IsEnd())
    {
        ++m_cursor;
        ++m_cursor_index;
    }
    // A cursor at the end cannot serve a later read, so it is dropped and the next call starts at
    // the first child. The caller has to test for the end.
    if (m_cursor.IsEnd())
    {
        m_has_cursor = false;
        return m_cursor;
    }
    return m_cursor;
}

RuntimeError ZPVindleFolderChildrenScripter::get_local_state(const SZubSOI& id,
                                                             ZubInterpretStack& stack,
                                                             ZubVariant& value)
{
    const std::int32_t uid = items_table.get().find_uid(id);
    // Only a table name or an index gets past this point. The code after the two named members can
    // therefore use id.index without asking again.
    if (uid < 0 && !id.is_index())
        return sst_no_value;
    if (!m_item || !m_item->get_tree_object())
        return raise_gone(stack);
    Document& owner = *m_item->document();
    const ItemIterator& node = m_item->position();
    const std::uint32_t count = node.GetChildrenCount();
    if (uid == items_length)
    {
        value.set_number(double(count));
        return 0;
    }
    if (uid == items_is_filled)
    {
        ZPGuiTemplatedObjectManagement& management = owner.object_management();
        // A node with no object, or whose presentation rule is at its end, counts as filled at
        // once. Otherwise its children must have been fed and be settled, asked with the same 2
        // that fill passes to feed_node.
        value.set_boolean(!node->object || node->presentation_rule.IsEnd() ||
                          (node->children_fed && management.is_settled(node, 2, nullptr)));
        return 0;
    }
    // Reading past the last child gives no value instead of an error, as a script expects of an
    // array.
    if (id.index >= count)
        return sst_no_value;
    const ItemIterator child = child_at(node, id.index, count);
    if (child.IsEnd())
        return sst_no_value;
    Script::make_value(stack, owner.get_item_scripter(stack.get_heap(), child), value);
    return 0;
}

ZubDescriptiveError ZPVindleFolderChildrenScripter::fill(bool recursive, NQUserInterface* ui)
{
    // The caller must have checked that the item and its document are alive. Failures come by two
    // ways: the returned code for the operation, and listing_error for the listing itself; the
    // returned code is looked at first.
    Document& owner = *m_item->document();
    ZPGuiTemplatedObjectManagement& management = owner.object_management();
    const ItemIterator node = m_item->position();
    ZubDescriptiveError listing_error;
    ZubError code = management.feed_node(node, 2, ui, listing_error, nullptr);
    if (code.code() >= 1000)
        return ZubDescriptiveError(code);
    if (listing_error.code() >= 1000)
        return listing_error;
    if (!recursive)
        return ZubDescriptiveError();
    // The node's own children were fed above, so the walk over the subtree has them to start from.
    // A failure there ended the call before this step.
    code = management.apply_to_subtree(node, 2, ui, listing_error, nullptr);
    if (code.code() >= 1000)
        return ZubDescriptiveError(code);
    if (listing_error.code() >= 1000)
        return listing_error;
    return ZubDescriptiveError();
}

// ---- Metadata --------------------------------------------------------------------------------

ZPVindleFolderItemMetadataScripter::ZPVindleFolderItemMetadataScripter(
    ZPVindleFolderItemScripter* item, ZubInterpretStack& stack)
    : m_item(item)
{
    Script::take_class_prototype(*this, stack, "Object");
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = item ? item->get_tree_object() : nullptr;
    // Every role gets an object, even when the item or that side is missing, so get_local_state
    // can use m_roles without a null test.
    for (int role = 0; role < kRoleCount; ++role)
    {
        m_roles[role] = new IZPDCFileSystemItem::MetadataScripter();
        IZPDCFileSystemItem::SFileMetaData& record = m_roles[role]->record();
        const ZPFspTreeObject* in_role = object ? object->get_fsp_role_item(role) : nullptr;
        if (in_role)
            record = in_role->metadata;
        else
        {
            // A side with no file-system object gets a default record marked as deleted. The flag
            // states that the deleted field is filled in; without both, the side would read like
            // an existing file with default values.
            record = IZPDCFileSystemItem::SFileMetaData();
            record.deleted = true;
            record.flags |= IZPDCFileSystemItem::SFileMetaData::present_deleted;
        }
        // Locked last, after the record is filled: scripts may read the copy but not alter it.
        m_roles[role]->set_read_only(true, true);
    }
}

ZPVindleFolderItemMetadataScripter::~ZPVindleFolderItemMetadataScripter()
{
    if (m_item)
        m_item->forget_metadata();
}

ZubDescStr ZPVindleFolderItemMetadataScripter::get_class() const
{
    return ascii("Object");
}

void ZPVindleFolderItemMetadataScripter::gc_mark_used(ZubInterpretHeap& heap) const
{
    // The role objects are marked because scripts reach them through this one. Unlike the children
    // object it does not mark its item: the records are copies and stay readable after the item
    // has gone.
    ZubPrototypedScriptableObject::gc_mark_used(heap);
    for (const auto& role : m_roles)
        if (role)
            heap.mark_used(role.pointer());
}

bool ZPVindleFolderItemMetadataScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                            bool& enumerable, bool& writable)
{
    return metadata_table.get().has_local_property(id, enumerable, writable);
}

RuntimeError ZPVindleFolderItemMetadataScripter::fill_local_members_map(ZubInterpretStack&,
                                                                        CombStorage<SZubSOI>& list,
                                                                        bool all)
{
    return metadata_table.get().fill_members_map(list, all);
}

RuntimeError ZPVindleFolderItemMetadataScripter::get_local_state(const SZubSOI& id,
                                                                 ZubInterpretStack& stack,
                                                                 ZubVariant& value)
{
    const std::int32_t role = metadata_table.get().find_uid(id);
    if (role < 0)
        return sst_no_value;
    Script::make_value(stack, m_roles[role].pointer(), value);
    return 0;
}

// ---- The document's side ---------------------------------------------------------------------

const ZubInterpreter::SModuleDesc& ZPVindleFoldersDocument::script_module()
{
    return the_module;
}

ZubScriptableObject* ZPVindleFoldersDocument::get_item_scripter(ZubInterpretHeap* heap,
                                                                const ItemIterator& position)
{
    // An end position has no node to build a key from, so the answer is null and callers must
    // allow for it.
    if (position.IsEnd())
        return nullptr;
    if (!script_items)
        script_items = std::make_unique<ZubInterpreter::ObjectRegistry>(50000, this);
    bool created = false;
    // The registry is asked by node key, with make_item as the maker for a node that has no object
    // yet. The item's destructor removes its entry under the same key.
    ZubScriptableObject* item =
        script_items->find(key_of(position), make_item, ZubInterpreter::ObjectRegistry::identity_keyer,
                           created);
    // Found and newly made items alike are passed to the heap. Without a heap the item is returned
    // without being added to one.
    if (heap)
        heap->add_object(item);
    return item;
}

bool ZPVindleFoldersDocument::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                                 bool& enumerable, bool& writable)
{
    fill_tables();
    // The document's own table is tried first and the base class answers the rest; get_local_state
    // keeps the same order, so presence and value agree.
    return document_table.get().has_local_property(id, enumerable, writable) ||
           ZPVindleDocument::has_local_property(id, stack, enumerable, writable);
}

RuntimeError ZPVindleFoldersDocument::fill_local_members_map(ZubInterpretStack& stack,
                                                             CombStorage<SZubSOI>& list, bool all)
{
    if (const std::int32_t error = document_table.get().fill_members_map(list, all))
        return error;
    return ZPVindleDocument::fill_local_members_map(stack, list, all);
}

RuntimeError ZPVindleFoldersDocument::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                      ZubVariant& value)
{
    // All names but "root" end in the base class. "information" is prepared just before that call,
    // so the base finds the folder document's own object already set.
    if (document_table.get().find_uid(id) != document_root)
    {
        // The folder document's own information object, made once on the first read.
        if (!info_collection_scripter && id.is_named() &&
            id.get_name().compare(ascii("information")) == 0)
            info_collection_scripter = new ZPVindleFolderRuntimeInfoScripter(*this, stack);
        return ZPVindleDocument::get_local_state(id, stack, value);
    }
    const ItemIterator root = m_management.root();
    // An empty tree, or a root without a tree object, reads as null and not as an error, so a
    // script can test whether there is anything to look at.
    if (root.IsEnd() || !get_tree_object(root))
    {
        value.set_null();
        return 0;
    }
    Script::make_value(stack, get_item_scripter(stack.get_heap(), root), value);
    return 0;
}

RuntimeError ZPVindleFoldersScript::role_argument(ZubInterpretStack& stack, const ZubVariant& value,
                                                  int& role)
{
    // Set beforehand because role_from_name leaves the value alone when the name is unknown.
    // Callers still check the range afterwards.
    role = E3WayUndefined;
    return ZubInterpreter::set_enum_by_name(stack, role, value, role_from_name);
}

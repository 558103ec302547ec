// The script objects of folder comparisons: single items ("FolderDocument.Item"), the list of
// an item's children ("FolderDocument.Items") and its per-role metadata, selections
// ("FolderDocument.Selection") and the document's runtime information. An item object stands for
// one node of the document's presented tree and reads the item's record and tree object at
// every use; one node has at most one item object at a time (the document's registry).
// Main thread.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/script/ZubScriptableObject.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItemMetadataScripter.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentScript.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <cstdint>
#include <memory>

class ZPVindleFolderChildrenScripter;
class ZPVindleFolderItemMetadataScripter;

// Registered as "ZPVindleFoldersDocument::ItemScripter". While it lives it holds one update
// hold on the document's object management, so its node is not removed under it.
class ZPVindleFolderItemScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFolderItemScripter);

public:
    using ItemIterator = ZPVindleFoldersDocument::ItemIterator;

    ZPVindleFolderItemScripter(ZPVindleFoldersDocument* document, const ItemIterator& position,
                               ZubInterpretStack* stack);
    // Leaves the registry and releases the hold while the document lives.
    ~ZPVindleFolderItemScripter() override;

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    // Writes of other members are dropped: nothing is lost when the object is rebuilt.
    bool is_bearing_information() override { return false; }

    ZPVindleFoldersDocument* document() const { return m_document.get_watched_object(); }
    const ItemIterator& position() const { return m_position; }
    // The item's tree object; null when the document is gone, the position has no node or
    // its object is no folder item (the item is not alive then).
    ZubSmartPtr<ZPFolderDiffTreeObject> get_tree_object() const;

    // Links kept by the caches' own objects.
    void forget_children() { m_children = nullptr; }
    void forget_metadata() { m_metadata = nullptr; }

private:
    ZubWatcher<ZPVindleFoldersDocument> m_document;
    ItemIterator m_position;
    bool m_holding = false;
    ZPVindleFolderItemMetadataScripter* m_metadata = nullptr;
    ZPVindleFolderChildrenScripter* m_children = nullptr;
};

// Registered as "ZPVindleFoldersDocument::ChildrenScripter": the children of its item's node
// in tree order. Keeps its item alive.
class ZPVindleFolderChildrenScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFolderChildrenScripter);

public:
    ZPVindleFolderChildrenScripter(ZPVindleFolderItemScripter* item, ZubInterpretStack& stack);
    ~ZPVindleFolderChildrenScripter() override;

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    ZPVindleFolderItemScripter* item() const { return m_item; }
    void forget_item() { m_item = nullptr; }
    // Fills the node (`recursive`: its whole subtree); a code of 1000 or more on failure.
    ZubDescriptiveError fill(bool recursive, NQUserInterface* ui);

private:
    using ItemIterator = ZPVindleFolderItemScripter::ItemIterator;
    // The i-th child of the node (count children now); the end when none. Reading indexes
    // in ascending order walks each sibling once.
    ItemIterator child_at(const ItemIterator& node, std::uint32_t index, std::uint32_t count);

    ZPVindleFolderItemScripter* m_item;
    // The last child read, its index and the sibling count then.
    ItemIterator m_cursor;
    std::uint32_t m_cursor_index = 0;
    std::uint32_t m_cursor_count = 0;
    bool m_has_cursor = false;
};

// Registered as "ZPVindleFoldersDocument::ItemMetadataScripter": the four roles' metadata as
// copied when it was made, read-only.
class ZPVindleFolderItemMetadataScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFolderItemMetadataScripter);

public:
    ZPVindleFolderItemMetadataScripter(ZPVindleFolderItemScripter* item, ZubInterpretStack& stack);
    ~ZPVindleFolderItemMetadataScripter() override;

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    void forget_item() { m_item = nullptr; }

private:
    ZPVindleFolderItemScripter* m_item;
    ZubSmartPtr<IZPDCFileSystemItem::MetadataScripter> m_roles[4];
};

class ObjectListDynamicSelection;

// Registered as "ZPVindleFoldersDocument::SelectionScripter" ("FolderDocument.Selection"):
// a set of inclusion rules over the nodes of the document's presented tree (a node alone or
// with its subtree, included or excluded), so that a folder selected with its sub-items also
// covers those listed later. While the document lives the selection holds one update hold on
// its object management. The document is watched, not owned.
class ZPVindleFolderSelectionScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFolderSelectionScripter);

public:
    using ItemIterator = ZPVindleFoldersDocument::ItemIterator;
    using ItemCursor = ZPVindleFoldersDocument::ItemCursor;

    // Takes the class prototype from the environment running on `stack`.
    ZPVindleFolderSelectionScripter(ZPVindleFoldersDocument& document, ZubInterpretStack& stack);
    // Gives the hold back while the document lives.
    ~ZPVindleFolderSelectionScripter() override;

    ZubDescStr get_class() const override;
    // No members of its own.
    bool has_local_property(const SZubSOI&, ZubInterpretStack&, bool&, bool&) override
    {
        return false;
    }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>&, bool) override
    {
        return 0;
    }
    RuntimeError get_local_state(const SZubSOI&, ZubInterpretStack&, ZubVariant&) override
    {
        return sst_no_value;
    }

    ZPVindleFoldersDocument* document() const { return m_document.get_watched_object(); }
    // Includes (or excludes) the node, with its subtree when `with_subtree`.
    void set_included(const ItemIterator& node, bool include, bool with_subtree);
    // Clears the selection, then includes every entry with its subtree flag.
    void assign_list(const CZUBList<SObjectListSelectionItem>& entries);
    // The selected entries now: each node with whether it stands for its subtree.
    void get_selected(CZUBList<SObjectListSelectionItem>& entries);
    bool is_empty();
    void empty();
    // The walk of the entries as they are now (a snapshot): each entry, then its subtree for
    // an entry with its sub-items; no visit limiter, every role. Null once the document is
    // gone.
    ZubSmartPtr<ItemCursor> make_iterator(bool forward, bool breadth_first);

private:
    ZubWatcher<ZPVindleFoldersDocument> m_document;
    bool m_holding = false;
    std::unique_ptr<ObjectListDynamicSelection> m_selection;
};

// The document's "information" object: the base's role members and two of its own,
// "background_content_diff" and "visiting_sub_folders" (read-only, not enumerable).
class ZPVindleFolderRuntimeInfoScripter : public ZPVindleRuntimeInfoScripter
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFolderRuntimeInfoScripter);

public:
    using ZPVindleRuntimeInfoScripter::ZPVindleRuntimeInfoScripter;

    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
};

// The native functions of the module's selections, document methods and constructors
// (ZPVindleFoldersDocumentScriptMethods.cpp); the selector is the method's code.
namespace ZPVindleFoldersScript
{
// A side parameter as a role: "left" 0, "right" 1, "ancestor" 2, "result" 3, "undefined"
// (also an absent parameter) 5; any other text raises Error "invalid value '$0'".
RuntimeError role_argument(ZubInterpretStack& stack, const ZubVariant& value, int& role);
// "add" (1), "remove" (-1), "for_each" (14), "filter" (15), "empty" (2), "is_empty" (3).
RuntimeError selection_method(ZubScriptableObject* this_object, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                              bool as_constructor);
// Codes 16 to 22, and the other methods under the codes of EDocumentMethod.
RuntimeError document_method(ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                             bool as_constructor);
enum EDocumentMethod : std::uint32_t
{
    method_get_item = 100,
    method_generic_copy = 101,
    method_get_statistics = 102,
    method_get_bookmarks_selection = 103
};
// FolderDocument.Selection (document [, all]) and FolderDocument.MergeRulesSet ([rule]).
RuntimeError make_selection(ZubScriptableObject* this_object, std::uint32_t argc,
                            ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                            bool as_constructor);
RuntimeError make_rules_set(ZubScriptableObject* this_object, std::uint32_t argc,
                            ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                            bool as_constructor);
} // namespace ZPVindleFoldersScript

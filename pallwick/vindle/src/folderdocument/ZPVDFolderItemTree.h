// ZPVDFolderItemTree: the item tree of a folder comparison (one SFolderItemDiffStatus per known
// path, siblings sorted by NameOrdering, the root standing for the compared folders) with its
// path index, and the operations that find, add and attach records. The folder document owns
// one. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/vindle/src/folderdocument/SFolderItemDiffStatus.h"

// What the item tree needs of a live tree object of the folder comparison.
class IZPVDFolderItemObject
{
public:
    // The object as its record watches it.
    virtual ZubWatchable* item_watchable() = 0;
    // The parent item's object; null for the comparison root.
    virtual IZPVDFolderItemObject* get_parent_item_object() const = 0;
    // The item's path relative to the compared folders ("/" separators).
    virtual CZUBFileName get_relative_path() const = 0;
    // The object's own watch on its current record.
    virtual ZubWatcherBase& item_status_watcher() = 0;

protected:
    ~IZPVDFolderItemObject() = default;
};

class ZPVDFolderItemTree
{
public:
    using Tree = ZubSortedTree<SFolderItemDiffStatus, SFolderItemDiffStatus::NameOrdering>;
    using Position = Tree::Iterator;
    using PathIndex = CZUBDictionary<ZubDescStr, Position>;

    ZPVDFolderItemTree();
    ZPVDFolderItemTree(const ZPVDFolderItemTree&) = delete;
    ZPVDFolderItemTree& operator=(const ZPVDFolderItemTree&) = delete;

    Tree& tree() { return m_tree; }
    Position root() { return m_tree.Root(); }
    const PathIndex& path_index() const { return m_index; }

    // The record of a relative path: "" gives the root; with use_index the index answers
    // first and the records found or added are entered in it. Missing levels are added
    // unless find_only (then the end). skip_name_search adds without looking for a sibling
    // of that name first (an equal one is still taken). A record whose parent's serial is not
    // older takes the parent's rules and ignored flag.
    Position find_or_add_item_by_path(const ZubDescStr& path, bool use_index, bool find_only,
                                      bool skip_name_search);
    // The record of a live tree object (its parent's attached first): a detached record of
    // the same name is taken over with its children; the object then watches exactly the
    // new record.
    Position attach_item_status(IZPVDFolderItemObject& object);
    // The record the object watches, else attach_item_status.
    Position get_item_status(IZPVDFolderItemObject& object);
    // Sets the mark; a change notifies the object's watchers (1000, class 2) synchronously.
    void set_item_marked(IZPVDFolderItemObject& object, bool marked);
    // Clears the mark of every linked record.
    void clear_all_marks();

private:
    // The node of a record held by this tree.
    Position position_of(SFolderItemDiffStatus* record) { return m_tree.FromData(record); }
    // The child of `parent` that NameOrdering puts equal to `record`; the end when none.
    Position find_child(const Position& parent, const SFolderItemDiffStatus& record);
    // Gives `record` its parent's rules when the parent's serial is not older.
    static void inherit_rules(const SFolderItemDiffStatus& parent, SFolderItemDiffStatus& record);
    // Points index entries of `node` and its direct children at their current positions.
    void reindex(const Position& node);

    Tree m_tree;
    PathIndex m_index;
};

// ZPVDFolderItemTree: the item tree of a folder comparison (one SFolderItemDiffStatus per known
// path, siblings sorted by NameOrdering, the root standing for the compared folders) with its
// path index (growing with the tree), and the operations that find, add and attach records.
// The folder document owns one. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/vindle/src/folderdocument/SFolderItemDiffStatus.h"
#include "pallwick/vindle/src/folderdocument/SFolderItemReadOnlySavedState.h"

#include <cstdint>
#include <vector>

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
    // Hashes a path's bytes and encoding tag with the standard library's string hash, folded
    // to 32 bits: the foundation text hash gives paths of one shape ("d1/f2.txt") few
    // distinct values, so chains would grow with the tree whatever its bucket count.
    struct PathHash
    {
        std::uint32_t operator()(const ZubDescStr& path) const noexcept;
    };
    using PathIndex = CZUBDictionary<ZubDescStr, Position, PathHash>;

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
    // Enters a record's path in the index (or points its entry at it); the root is never
    // entered.
    void index_item(const Position& record);
    // Removes a non-root record with its subtree, and their index entries.
    void remove_item(Position record);
    // Destroys every record but a fresh root, and empties the index.
    void clear();
    // Sets the mark; a change notifies the object's watchers (1000, class 2) synchronously.
    void set_item_marked(IZPVDFolderItemObject& object, bool marked);
    // Clears the mark of every linked record.
    void clear_all_marks();
    // Increments document_serial once, then for each state in order finds or adds its
    // record (no index, no name search), offers it an empty rules set with the state's
    // ignored flag and the new serial (keeping user and result actions, allowed on ignored
    // records, not forced) and sets its mark.
    void apply_saved_rules(const std::vector<SFolderItemReadOnlySavedState>& states,
                           std::uint64_t& document_serial);
    // Unlinks every record from its tree object (both watches dropped), keeping its path,
    // marks, rules and actions; siblings sort again by name and the index is emptied. The
    // next listing takes each record over by path (attach_item_status).
    void detach_all();

    // The node of a record held by this tree: the one it recorded, else found among its
    // siblings by their order.
    Position position_of(SFolderItemDiffStatus* record)
    {
        if (record && record->own_node.node)
        {
            const Position own(&m_tree, ZubBinaryTreeIterator<void*>(
                                            static_cast<ZubBinaryTreeNode<void*>*>(record->own_node.node)));
            if (&*own == record)
                return own;
        }
        return m_tree.FromDataSearched(record);
    }

private:
    // The child of `parent` that NameOrdering puts equal to `record`; the end when none.
    Position find_child(const Position& parent, const SFolderItemDiffStatus& record);
    // find_or_add_item_by_path below the root: look_up consults the index for `path` (always
    // for parent levels); use_index, which needs look_up, stores what was found or added.
    Position find_or_add_level(const ZubDescStr& path, bool look_up, bool use_index,
                               bool find_only, bool skip_name_search);
    // Gives `record` its parent's rules when the parent's serial is not older.
    static void inherit_rules(const SFolderItemDiffStatus& parent, SFolderItemDiffStatus& record);
    // Points index entries of `node` and its direct children, and their own nodes, at their
    // current positions.
    void reindex(const Position& node);
    // The record remembers its store node.
    static void note_own_node(const Position& node)
    {
        if (!node.IsEnd())
            node->own_node.node = node.position.node();
    }

    Tree m_tree;
    PathIndex m_index;
};

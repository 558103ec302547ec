/*
 * Keeps each record of a folder comparison reachable in two ways: through the sorted tree, and
 * through a path index whose values are positions in that tree. Path lookups climb to the nearest
 * known ancestor and add missing levels on the way back down, handing rules from parent to child.
 * Live objects are tied to records by a pair of watches, one in each direction. Because the index
 * holds positions, every step that moves or removes nodes must correct the index as well, and
 * removals clear the entries before the nodes go.
 */
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemTree.h"

#include "pallwick/common/src/trees/IZPObjectEvents.h"

#include <functional>
#include <string_view>

namespace
{
// A starting size only: the constructor turns growing on, so this limits neither the tree nor the
// index.
constexpr int path_index_buckets = 50000;

// The path up to its last separator; empty for a single component.
ZubDescStr parent_path(const ZubDescStr& path)
{
    return CZUBFileName(path).GetFolder(false);
}
} // namespace

// Works on raw bytes, so two spellings of one name are hashed as different paths. The high half is
// folded into the low one, then the encoding tag is mixed in: h = 0x0000000100000003 folds to 2,
// and tag 4 makes it 6. Equal bytes under two different tags therefore never share a hash.
std::uint32_t ZPVDFolderItemTree::PathHash::operator()(const ZubDescStr& path) const noexcept
{
    const std::string_view bytes(reinterpret_cast<const char*>(path.get_data()),
                                 path.get_byte_length());
    // Widened to 64 bits so that the shift by 32 below stays defined where size_t has only 32
    // bits.
    const std::uint64_t h = std::hash<std::string_view>()(bytes);
    const auto tag = static_cast<std::uint32_t>(path.get_encoding());
    return static_cast<std::uint32_t>(h ^ (h >> 32)) ^ tag;
}

ZPVDFolderItemTree::ZPVDFolderItemTree() : m_index(Position(), path_index_buckets, 1)
{
    // Large comparisons hold millions of paths: the chains stay short at any size.
    m_index.set_growing(true);
}

// `record` serves only as a search key, so a temporary with just its path set is enough.
ZPVDFolderItemTree::Position ZPVDFolderItemTree::find_child(const Position& parent,
                                                            const SFolderItemDiffStatus& record)
{
    const auto found = parent.node()->children.find(record, m_tree.prototype());
    return Position(&m_tree, found);
}

void ZPVDFolderItemTree::inherit_rules(const SFolderItemDiffStatus& parent,
                                       SFolderItemDiffStatus& record)
{
    // Equality counts as "not older": a parent at serial 7 overrides a record at 5 or 7, while a
    // record at 8 keeps its own rules.
    if (parent.serial >= record.serial)
        record.apply_rules(parent.rules, parent.ignored_by_user, parent.serial, false, false,
                           false, false);
}

ZPVDFolderItemTree::Position ZPVDFolderItemTree::find_or_add_item_by_path(const ZubDescStr& path,
                                                                          bool use_index,
                                                                          bool find_only,
                                                                          bool skip_name_search)
{
    // The root has no index entry, so the empty path must be answered before any lookup.
    if (path.is_empty())
        return root();
    return find_or_add_level(path, use_index, use_index, find_only, skip_name_search);
}

// Each level walks its index chain once: the lookup of a parent path is the parent level's
// own lookup, and a miss is stored under the hash computed for it.
ZPVDFolderItemTree::Position ZPVDFolderItemTree::find_or_add_level(const ZubDescStr& path,
                                                                   bool look_up, bool use_index,
                                                                   bool find_only,
                                                                   bool skip_name_search)
{
    const std::uint32_t hash = m_index.hash_of(path);
    // Only the requested path can skip this; parent levels are looked up even when use_index is
    // false. A hit returns at once, so an indexed record does not pick up its parent's rules here.
    if (look_up)
    {
        if (const PathIndex::Cell* hit = m_index.FindCell(path, hash))
            return hit->value;
    }
    // For "a/b/c.txt" with only "a" indexed, the recursion misses on "a/b", hits on "a", then
    // returns downwards through "b" and "c.txt". A single component has an empty folder, which
    // ends the recursion at the root.
    const ZubDescStr folder = parent_path(path);
    const Position parent = folder.is_empty()
                                ? root()
                                : find_or_add_level(folder, true, use_index, find_only,
                                                    skip_name_search);
    // With find_only a missing ancestor stops the search here, before anything is added beneath
    // it.
    if (parent.IsEnd())
        return Position();

    SFolderItemDiffStatus record;
    record.path = path;
    Position taken;
    // With skip_name_search and find_only both set, only the index can supply a record.
    if (!skip_name_search)
        taken = find_child(parent, record);
    if (taken.IsEnd())
    {
        if (find_only)
            return Position();
        taken = m_tree.AddNode(parent, record);
        // AddNode gives the end when an equal sibling is already there, which can happen when the
        // name search was skipped; that sibling is then used.
        if (taken.IsEnd())
            taken = find_child(parent, record);
        note_own_node(taken);
    }
    // A record found by name may carry another spelling. remove_item and reindex search the index
    // by the record's own path, so it has to match the key stored below.
    taken->path = path;
    if (use_index) // then looked up above: the path is not in the index
        m_index.add_absent(path, hash, taken);
    inherit_rules(*parent, *taken);
    return taken;
}

ZPVDFolderItemTree::Position ZPVDFolderItemTree::get_item_status(IZPVDFolderItemObject& object)
{
    // The cast relies on the object's watcher being pointed at nothing but records, as
    // attach_item_status does.
    if (ZubWatchable* watched = object.item_status_watcher().get_watchable())
        return position_of(static_cast<SFolderItemDiffStatus*>(watched));
    return attach_item_status(object);
}

// Recurses through get_item_status until an ancestor already has a record or the root is reached,
// so parents are attached first. The root's record is linked in place and never replaced; any
// other object gets a node built from a local copy.
ZPVDFolderItemTree::Position ZPVDFolderItemTree::attach_item_status(IZPVDFolderItemObject& object)
{
    IZPVDFolderItemObject* parent_object = object.get_parent_item_object();
    if (!parent_object)
    {
        Position top = root();
        top->object_link.set_receiver(&*top);
        top->object_link.set_watched_object(object.item_watchable());
        object.item_status_watcher().set_watched_object(&*top);
        return top;
    }
    const Position parent = get_item_status(*parent_object);

    SFolderItemDiffStatus record;
    record.path = object.get_relative_path();
    const Position detached = find_child(parent, record);
    if (!detached.IsEnd())
    {
        record = *detached;
        // The copy above brought the old record's path along, so the object's own path is set
        // again.
        record.path = object.get_relative_path();
    }
    record.object_link.set_receiver(&record);
    record.object_link.set_watched_object(object.item_watchable());
    Position added = m_tree.AddNode(parent, record);
    if (added.IsEnd())
        added = find_child(parent, record); // the object had a record already
    note_own_node(added);
    // The local record ends with this call; from here on the object is paired with the node in the
    // tree.
    record.object_link.detach();
    object.item_status_watcher().set_watched_object(&*added);
    inherit_rules(*parent, *added);
    if (!detached.IsEnd())
    {
        // The children must move before the old node is taken out, since Substract removes a node
        // together with its subtree.
        m_tree.MoveNodes(detached, added, false);
        Position old = detached;
        m_tree.Substract(old);
    }
    // The index follows the new node and the children that changed store.
    reindex(added);
    return added;
}

void ZPVDFolderItemTree::index_item(const Position& record)
{
    if (record.IsEnd() || record->path.is_empty())
        return;
    const ZubDescStr path = record->path;
    const std::uint32_t hash = m_index.hash_of(path);
    // An existing entry is repointed, because add_absent is only for paths not yet in the index.
    if (PathIndex::Cell* hit = m_index.FindCell(path, hash))
        hit->value = record;
    else
        m_index.add_absent(path, hash, record);
}

void ZPVDFolderItemTree::remove_item(Position record)
{
    if (record.IsEnd() || record.node() == root().node())
        return;
    // Keeps the depth walk inside the subtree of the record being removed.
    const Position limit = record;
    Position p = record;
    for (bool on = true; on; on = p.DepthMove(true, &limit))
    {
        // Only entries that point at this subtree go: a path may have been taken over.
        const auto hit = m_index.Find(p->path);
        if (hit != m_index.m_end && (*hit).node() == p.node())
            m_index.Remove(p->path);
    }
    // Comes last because the walk above reads paths from these nodes.
    m_tree.Substract(record);
}

void ZPVDFolderItemTree::clear()
{
    m_index.Empty();
    m_tree.empty();
}

void ZPVDFolderItemTree::reindex(const Position& node)
{
    auto update = [this](const Position& p) {
        note_own_node(p);
        if (p->path.is_empty())
            return;
        const auto hit = m_index.Find(p->path);
        // Entries are repointed but never created, so attaching an object does not fill the index.
        if (hit != m_index.m_end)
            *hit = p;
    };
    update(node);
    for (Position child = m_tree.FirstSonIterator(node); !child.IsEnd(); ++child)
        update(child);
}

void ZPVDFolderItemTree::set_item_marked(IZPVDFolderItemObject& object, bool marked)
{
    Position p = get_item_status(object);
    if (p->marked == marked)
        return;
    // Set before notifying, because watchers run synchronously and may read the mark. An unchanged
    // mark returns earlier without notifying, though the object has been attached by then.
    p->marked = marked;
    object.item_watchable()->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
}

void ZPVDFolderItemTree::clear_all_marks()
{
    Position p = root();
    const Position limit = p;
    for (bool on = true; on; on = p.DepthMove(true, &limit))
    {
        ZubWatchable* object = p->object_link.get_watchable();
        if (object && p->marked)
        {
            p->marked = false;
            // Watchers run in the middle of the walk, which continues from p, so p's node must
            // survive the call.
            object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
        }
    }
}

void ZPVDFolderItemTree::apply_saved_rules(
    const std::vector<SFolderItemReadOnlySavedState>& states, std::uint64_t& document_serial)
{
    // One serial serves the whole batch: a document serial of 4 becomes 5, and every state is
    // applied with 5.
    const std::uint64_t serial = ++document_serial;
    const SZPVindleRulesSet no_rules;
    for (const SFolderItemReadOnlySavedState& state : states)
    {
        Position p = find_or_add_item_by_path(state.path, false, false, true);
        // The result needs no end check because missing levels are added. A child listed after its
        // parent first inherits the parent's rules, then is offered its own state.
        p->apply_rules(no_rules, state.ignored, serial, true, true, true, false);
        p->marked = state.marked;
    }
}

void ZPVDFolderItemTree::detach_all()
{
    Position p = root();
    const Position limit = p;
    bool more = true;
    while (more)
    {
        if (ZubWatchable* watched = p->object_link.get_watchable())
        {
            // The object's watch goes first, while the record's link still leads to the object.
            if (auto* object = dynamic_cast<IZPVDFolderItemObject*>(watched))
                object->item_status_watcher().detach();
            p->object_link.detach();
        }
        more = p.DepthMove(true, &limit);
    }
    m_tree.SortAgain(root(), true);
    // Later lookups that use the index find the records by name and enter them again.
    m_index.Empty();
}

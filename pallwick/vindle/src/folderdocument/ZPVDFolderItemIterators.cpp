// The item iterators of the folder document, its visit limiters and job-end tests, the
// factory by scope, the several-items test and the search for the next marked item.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

using Document = ZPVindleFoldersDocument;
using ItemIterator = Document::ItemIterator;
using ItemCursor = Document::ItemCursor;

namespace
{
// Walks the item tree of a folder document for the jobs, in the scopes whole document, marked
// items and visual selection. make_item_iterator builds the cursor, and the caller pulls items
// with next_item until the position is empty or the code reaches 1000. DocIterator does the actual
// stepping; the selection and marker cursors choose a top item and run an inner DocIterator over
// its subtree. BreadthFirstIterator turns clones of another cursor into a level-by-level walk. The
// visit limiters decide whether a node's children are entered, not whether the node itself is
// returned. A cursor keeps its position, so clone it to walk independently.
ZubError stopped()
{
    ZubError::clear_thread_description();
    return ZubError(1004);
}

bool yields(NQUserInterface* ui)
{
    // Without a user interface nobody can stop the walk, so it goes on.
    return !ui || ui->vrb_yield();
}

ZPObjectPtr request_context(std::int32_t role)
{
    return ZPObjectPtr(new ZPDiffRequestContext(role == kRoleUndefined ? -1 : role));
}
} // namespace

// ---- ItemCursor -------------------------------------------------------------------------------

void ItemCursor::set_scope(const ItemIterator&, bool, const ItemIterator&)
{
    // Default for cursors whose range is fixed when they are made; DocIterator and MarkerIterator
    // override it.
    throw ZubError(1091, "setting scope on this kind of iterator is not supported");
}

// ---- DocIterator ------------------------------------------------------------------------------

Document::DocIterator::DocIterator(Document& document, bool forward, bool include_start,
                                   const ItemIterator& start, const ItemIterator& top,
                                   const SVisitLimiter& limiter, PositionTest job_end,
                                   void* job_end_data, std::int32_t role, const ItemIterator& end)
    : m_document(&document), m_forward(forward), m_top(top)
{
    // The limiter and the context must be in place before set_scope, which copies the first into
    // the visit state and carries the second over.
    m_limiter = limiter;
    set_job_end(job_end, job_end_data);
    m_state.context = request_context(role);
    set_scope(start, include_start, end);
}

ZubSmartPtr<ItemCursor> Document::DocIterator::clone() const
{
    return ZubSmartPtr<ItemCursor>(new DocIterator(*this));
}

bool Document::DocIterator::is_top_item() const
{
    if (m_state.current.IsEnd())
        return false;
    // Without an explicit top the root of the tree is the top item.
    return m_top.IsEnd() ? m_state.current == m_document->object_management().root()
                         : m_state.current == m_top;
}

void Document::DocIterator::set_scope(const ItemIterator& start, bool include_start,
                                      const ItemIterator& end)
{
    // The visit state is rebuilt from scratch, which also forgets the current position. The
    // request context is the one thing carried over from the old state.
    ZPObjectPtr context = m_state.context;
    m_state = ZPGuiTemplatedObjectManagement::SVisitState();
    m_state.manager = &m_document->object_management();
    m_state.context = context;
    // Direction changes only the order among siblings. Parents come first both ways, and
    // BreadthFirstIterator depends on that.
    m_state.parents_first = true;
    m_state.last_child_first = !m_forward;
    m_state.include_start = include_start;
    m_state.feed_mode = 2;
    m_state.filter = m_limiter.function;
    m_state.filter_data = m_limiter.data;
    m_state.start = start;
    m_state.limit = m_top;
    m_state.stop = ZPGuiTemplatedObjectManagement::SVisitLimiter(end);
}

void Document::DocIterator::set_visit_limit(const SVisitLimiter& limiter)
{
    // Stored twice: in the state for the walk in progress, and in m_limiter so that a later
    // set_scope applies it again.
    m_limiter = limiter;
    m_state.filter = limiter.function;
    m_state.filter_data = limiter.data;
}

ZubError Document::DocIterator::next_item(NQUserInterface* ui, ItemIterator& position)
{
    if (!yields(ui))
        return stopped();
    // The step works on a copy, and a failing step gives the caller an empty position instead of a
    // half-moved one.
    ItemIterator at = m_state.current;
    const ZubError code = m_state.step(at, ui);
    position = code.code() >= 1000 ? ItemIterator() : at;
    return code;
}

// ---- VisualSelection --------------------------------------------------------------------------

Document::VisualSelection::VisualSelection(Document& document) : document(document)
{
    document.object_management().hold_updates(false);
}

Document::VisualSelection::~VisualSelection()
{
    document.object_management().hold_updates(true);
}

void Document::VisualSelection::add_items(const CZUBList<SObjectListSelectionItem>& items)
{
    ZPGuiTemplatedObjectManagement& management = document.object_management();
    for (auto it = items.Begin(); it != items.End(); ++it)
    {
        const ItemIterator node = management.make_iterator(it->node);
        // Nodes no longer found in the tree are left out without an error, so `entries` may be
        // shorter than the list passed in.
        if (!node.IsEnd())
            entries.push_back({node, std::uint8_t(it->with_subtree ? flag_subtree : 0)});
    }
}

// ---- SubtreeCursor ----------------------------------------------------------------------------

Document::SubtreeCursor::SubtreeCursor(Document& document, bool forward, bool recursive,
                                       std::int32_t role, const SVisitLimiter& limiter)
    : m_document(&document), m_forward(forward), m_recursive(recursive), m_role(role)
{
    m_limiter = limiter;
}

Document::SubtreeCursor::SubtreeCursor(const SubtreeCursor& other)
    : ItemCursor(other), m_document(other.m_document), m_forward(other.m_forward),
      m_recursive(other.m_recursive), m_role(other.m_role)
{
    // The inner walk is cloned, not shared, or advancing one copy would move the other. The cast
    // holds because DocIterator::clone makes a DocIterator.
    if (other.m_inner)
        m_inner = ZubSmartPtr<DocIterator>(static_cast<DocIterator*>(other.m_inner->clone().pointer()));
}

void Document::SubtreeCursor::set_visit_limit(const SVisitLimiter& limiter)
{
    m_limiter = limiter;
    if (m_inner)
        m_inner->set_visit_limit(limiter);
}

ZubError Document::SubtreeCursor::walk_subtree(const ItemIterator& item, NQUserInterface* ui,
                                               ItemIterator& position)
{
    // The item is both start and top, with the start included: the item itself comes first, then
    // what the limiter lets through below it, and nothing outside its subtree.
    m_inner = ZubSmartPtr<DocIterator>(new DocIterator(*m_document, m_forward, true, item, item,
                                                       m_limiter, m_job_end, m_job_end_data,
                                                       m_role, ItemIterator()));
    return m_inner->next_item(ui, position);
}

ZubError Document::SubtreeCursor::continue_subtree(NQUserInterface* ui, ItemIterator& position)
{
    // An empty position with a code below 1000 means that this subtree is used up, and the derived
    // cursor then moves to its next entry.
    position = ItemIterator();
    if (!m_inner || m_inner->get_current_item().IsEnd())
        return ZubError();
    return m_inner->next_item(ui, position);
}

// ---- SelectionIterator ------------------------------------------------------------------------

Document::SelectionIterator::SelectionIterator(Document& document, bool forward,
                                               const ZubSmartPtr<VisualSelection>& selection,
                                               bool recursive, const SVisitLimiter& limiter,
                                               void* job_end_data, std::int32_t role)
    : SubtreeCursor(document, forward, recursive, role, limiter), m_selection(selection)
{
    m_job_end_data = job_end_data;
}

ZubSmartPtr<ItemCursor> Document::SelectionIterator::clone() const
{
    return ZubSmartPtr<ItemCursor>(new SelectionIterator(*this));
}

ZubError Document::SelectionIterator::next_item(NQUserInterface* ui, ItemIterator& position)
{
    if (!yields(ui))
        return stopped();
    position = ItemIterator();
    const std::int64_t count = m_selection ? std::int64_t(m_selection->entries.size()) : 0;
    // Children follow an entry only when the cursor is recursive and the entry was selected with
    // its subtree. Otherwise the entry gives its own item and the next call moves on.
    if (m_recursive && m_cursor >= 0 && m_cursor < count &&
        (m_selection->entries[std::size_t(m_cursor)].flags & VisualSelection::flag_subtree))
    {
        const ZubError code = continue_subtree(ui, position);
        if (code.code() >= 1000 || !position.IsEnd())
            return code;
    }
    // A negative cursor means not started. With 3 entries a forward walk visits 0, 1, 2 and ends
    // at 3; a backward one visits 2, 1, 0 and ends at -1. With no entries both are over at once.
    if (m_cursor < 0)
        m_cursor = m_forward ? 0 : count - 1;
    else
        m_cursor += m_forward ? 1 : -1;
    if (m_cursor < 0 || m_cursor >= count)
    {
        // Over: the next call starts again.
        m_cursor = -1;
        m_inner = ZubSmartPtr<DocIterator>();
        return ZubError();
    }
    return walk_subtree(m_selection->entries[std::size_t(m_cursor)].item, ui, position);
}

// ---- MarkerIterator ---------------------------------------------------------------------------

Document::MarkerIterator::MarkerIterator(Document& document, bool forward, bool recursive,
                                         const ItemIterator& start, const ItemIterator& end,
                                         const SVisitLimiter& limiter, PositionTest job_end,
                                         void* job_end_data, std::int32_t role)
    : SubtreeCursor(document, forward, recursive, role, limiter)
{
    // Without recursion and without a limiter of the caller, nothing below a marked item is
    // entered, so walk_subtree gives just the item itself.
    if (!recursive && !limiter.function)
        m_limiter = {&visit_recursive_limit_none, nullptr};
    set_job_end(job_end, job_end_data);
    set_scope(start, false, end);
}

ZubSmartPtr<ItemCursor> Document::MarkerIterator::clone() const
{
    return ZubSmartPtr<ItemCursor>(new MarkerIterator(*this));
}

void Document::MarkerIterator::set_scope(const ItemIterator& start, bool, const ItemIterator& end)
{
    // The search leaves its starting node before it tests anything, so the start itself is not
    // returned. That is why the include flag is ignored here.
    m_scope_start = start.IsEnd() ? m_document->object_management().root() : start;
    m_scope_end = end;
    m_marked = m_scope_start;
    m_scope_over = false;
    m_inner = ZubSmartPtr<DocIterator>();
}

ZubError Document::MarkerIterator::next_item(NQUserInterface* ui, ItemIterator& position)
{
    if (!yields(ui))
        return stopped();
    // What remains below the last marked item comes first; the search for the next mark starts
    // only when that is used up.
    const ZubError inner = continue_subtree(ui, position);
    if (inner.code() >= 1000 || !position.IsEnd())
        return inner;
    m_inner = ZubSmartPtr<DocIterator>();
    while (!m_scope_over)
    {
        ItemIterator found;
        const ZubError code = m_document->find_next_marked_item(ui, m_marked, m_scope_end,
                                                                m_forward, found);
        if (code.code() >= 1000)
            return code;
        if (found.IsEnd())
            break;
        // Moved before the tests below, so that an item skipped by them is not found again in an
        // endless loop.
        m_marked = found;
        ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(found);
        // The end of the scope is walked only when it is marked itself; nothing follows it.
        if (!m_scope_end.IsEnd() && found == m_scope_end)
        {
            // The search returns the end of the scope whether it is marked or not, so the mark has
            // to be tested here. The flag also keeps the next call from searching past the end.
            m_scope_over = true;
            SFolderItemDiffStatus* status = object ? object->get_item_status() : nullptr;
            if (!status || !status->marked)
                break;
        }
        if (!object || !m_document->is_item_displayed(*object, nullptr))
            continue;
        return walk_subtree(found, ui, position);
    }
    // Over: the next call starts again.
    m_marked = m_scope_start;
    m_scope_over = false;
    return ZubError();
}

// ---- BreadthFirstIterator ---------------------------------------------------------------------

Document::BreadthFirstIterator::BreadthFirstIterator(const ZubSmartPtr<ItemCursor>& prototype)
    : m_prototype(prototype)
{
    // The prototype must be a valid cursor: it is dereferenced here and cloned for the first
    // entry.
    m_limiter = prototype->get_visit_limit();
}

Document::BreadthFirstIterator::BreadthFirstIterator(const BreadthFirstIterator& other)
    : ItemCursor(other), m_prototype(other.m_prototype), m_level(other.m_level),
      m_next_level(other.m_next_level), m_first_call(other.m_first_call)
{
    if (other.m_sub)
    {
        m_sub = other.m_sub->clone();
        // The limiter of a cloned sub-cursor still carries the address of the other iterator, and
        // must be pointed at this one.
        m_sub->set_visit_limit({&static_visit_once, this});
    }
}

ZubSmartPtr<ItemCursor> Document::BreadthFirstIterator::clone() const
{
    return ZubSmartPtr<ItemCursor>(new BreadthFirstIterator(*this));
}

void Document::BreadthFirstIterator::set_visit_limit(const SVisitLimiter& limiter)
{
    m_limiter = limiter;
    // The prototype holds the limit that static_visit_once and start_next_entry consult. The
    // sub-cursor keeps static_visit_once as its own limiter and needs no change.
    m_prototype->set_visit_limit(limiter);
}

bool Document::BreadthFirstIterator::static_visit_once(const ItemIterator& position, void* iterator)
{
    auto* self = static_cast<BreadthFirstIterator*>(iterator);
    // Opens one node per entry: the item the entry stands on. Its children are returned but not
    // entered, since their turn comes in the next level. The real limiter still has the last word
    // on that one node.
    const ItemCursor& first = self->m_level.empty() ? *self->m_prototype : *self->m_level.front();
    if (first.get_current_item() != position)
        return false;
    return self->m_prototype->get_visit_limit().allows(position);
}

// Drops the finished entry and takes the next one of this level, or swaps in the next level once
// this one is empty. False means the walk is over.
bool Document::BreadthFirstIterator::start_next_entry()
{
    for (;;)
    {
        m_sub = ZubSmartPtr<ItemCursor>();
        if (!m_level.empty())
            m_level.pop_front();
        if (m_level.empty())
            m_level.swap(m_next_level);
        const bool first_call = m_first_call;
        if (m_level.empty())
        {
            // Both levels are empty at the first call too. The prototype itself then becomes the
            // first entry; it stands on no item yet and supplies the top items.
            if (!first_call)
                return false;
            m_level.push_back(m_prototype);
        }
        m_first_call = false;
        m_sub = m_level.front()->clone();
        m_sub->set_visit_limit({&static_visit_once, this});
        // The limit is asked again because the item may have been hidden, filtered or removed
        // since it was queued. The first entry is exempt: its position is empty, which the default
        // limiter refuses.
        if (first_call || m_prototype->get_visit_limit().allows(m_sub->get_current_item()))
            return true;
    }
}

// Example: root R with children A and B, A holding A1 and B holding B1. The first entry gives R,
// the entry of R gives A and B, then the entry of A gives A1 and that of B gives B1. The order is
// R, A, B, A1, B1.
ZubError Document::BreadthFirstIterator::next_item(NQUserInterface* ui, ItemIterator& position)
{
    position = ItemIterator();
    if (!m_sub && !start_next_entry())
        return ZubError();
    for (;;)
    {
        ItemIterator item;
        const ZubError code = m_sub->next_item(ui, item);
        if (code.code() >= 1000)
            return code;
        if (item.IsEnd())
        {
            if (!start_next_entry())
                return ZubError();
            continue;
        }
        const ItemIterator first = m_level.front()->get_current_item();
        // An entry without an item accepts top items, any other entry only direct children of its
        // item. This keeps a sub-cursor that runs on past its node from returning items of other
        // levels.
        const bool accepted =
            first.IsEnd() ? m_sub->is_top_item()
                          : item.tree->FatherIterator(item) == first;
        if (!accepted)
        {
            // Past the children of the entry's item: a pre-order walk never comes back to
            // them, so the entry is done (and no walk goes on over the rest of the tree).
            if (!first.IsEnd() && !start_next_entry())
                return ZubError();
            continue;
        }
        // The clone stands on the item just returned, so it can later continue into that item's
        // children. Items that may not be entered are not queued and cost no cursor.
        if (m_prototype->get_visit_limit().allows(item))
            m_next_level.push_back(m_sub->clone());
        position = item;
        return code;
    }
}

// ---- Limiters and job-end tests -----------------------------------------------------------------

bool Document::visit_recursive_limit_none(const ItemIterator&, void*)
{
    return false;
}

bool Document::visit_recursive_limit_all(const ItemIterator&, void*)
{
    return true;
}

bool Document::job_always_end(const ItemIterator&, void*)
{
    return true;
}

// The basis of the other document limiters; `data` must be the document. An empty position is
// refused, as is a node that is about to be removed, filtered out or hidden.
bool Document::static_default_visit_limit(const ItemIterator& position, void* data)
{
    if (position.IsEnd() || !position->object || position->pending_removal)
        return false;
    auto* document = static_cast<Document*>(data);
    ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(position->object.pointer());
    if (!object)
        return false;
    if (document->is_filtered_out(*object))
        return false;
    const ItemPosition record = document->get_item_status(*object, false);
    if (!record.IsEnd() && record->is_hidden(*document))
        return false;
    // Whether an item is a folder is read from its role objects, so the answer is not final before
    // the request is complete. Until then, or when the request failed, the item may be entered.
    return object->is_folder() || !object->is_request_complete();
}

bool Document::static_merge_visit_limit(const ItemIterator& position, void* data)
{
    if (!static_default_visit_limit(position, data))
        return false;
    auto* document = static_cast<Document*>(data);
    ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(position->object.pointer());
    const ItemPosition record = document->get_item_status(*object, false);
    if (record.IsEnd())
        return true;
    // The result action decides. Only when there is none is the record asked for its action, and
    // with neither the folder is entered. A folder to be deleted is not entered, so its contents
    // are not visited one by one.
    SZPVindleRulesSet::SRule action = record->result_action;
    if (action.action == SZPVindleRulesSet::action_none && !record->get_action(*document, action))
        return true;
    return action.action != SZPVindleRulesSet::action_delete;
}

bool Document::static_automatic_visit_limit(const ItemIterator& position, void* data)
{
    if (!static_default_visit_limit(position, data))
        return false;
    auto* document = static_cast<Document*>(data);
    if (document->compares_single_files() ||
        document->folders_options_ro().display.enter_orphaned_folders)
        return true;
    ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(position->object.pointer());
    // Counts the compared roles, result excluded, in which the item is a folder. A folder present
    // in roles 0 and 1 gives 2 and is entered; one present in role 1 alone gives 1 and is not. A
    // count of 0 passes, which covers items whose listing is not complete.
    int folders = 0;
    for (std::int32_t role = 0; role < kRoleResult; ++role)
    {
        const ZPFspTreeObject* side = object->get_fsp_role_item(role);
        folders += side && side->is_folder() == 1;
    }
    return folders != 1;
}

// ---- Factory and tests ------------------------------------------------------------------------

ZubSmartPtr<ItemCursor> Document::make_item_iterator(Document& document, std::int32_t scope)
{
    const SVisitLimiter limiter = document.get_default_visit_limiter();
    switch (scope)
    {
    case scope_document:
        return ZubSmartPtr<ItemCursor>(new DocIterator(document, true, true, ItemIterator(),
                                                       ItemIterator(), limiter, nullptr, nullptr,
                                                       kRoleUndefined, ItemIterator()));
    case scope_marked:
        return ZubSmartPtr<ItemCursor>(new MarkerIterator(document, true, true, ItemIterator(),
                                                          ItemIterator(), limiter, nullptr,
                                                          nullptr, kRoleUndefined));
    case scope_selection:
    {
        const CZUBList<ZPDiffCoordinator*>& coordinators = document.get_coordinators();
        if (coordinators.is_empty())
            return ZubSmartPtr<ItemCursor>();
        ZubSmartPtr<VisualSelection> selection(new VisualSelection(document));
        CZUBList<SObjectListSelectionItem> items;
        (*coordinators.Begin())->get_current_selection(items);
        selection->add_items(items);
        return ZubSmartPtr<ItemCursor>(new SelectionIterator(document, true, selection, true,
                                                             limiter, nullptr, kRoleUndefined));
    }
    default:
        return ZubSmartPtr<ItemCursor>();
    }
}

ZubError Document::has_several_items(const ItemCursor& items, NQUserInterface* ui, bool& several)
{
    several = false;
    // Works on a clone, so the caller's position does not move. The limiter that enters nothing
    // keeps children from being counted: a single selected folder is one item, however much it
    // contains.
    ZubSmartPtr<ItemCursor> walk = items.clone();
    walk->set_visit_limit({&visit_recursive_limit_none, nullptr});
    ZubError code;
    for (int call = 0; call < 3; ++call)
    {
        ItemIterator position;
        code = walk->next_item(ui, position);
        if (code.code() >= 1000)
            break;
        // The second call decides: an item there means there are at least two.
        if (call == 1)
            several = !position.IsEnd();
    }
    return code;
}

ZubSmartPtr<ZPFolderDiffTreeObject> Document::get_tree_object(const ItemIterator& position)
{
    // An empty position, a node without object and an object of another class all give null, so
    // callers need a single test.
    if (position.IsEnd() || !position->object)
        return ZubSmartPtr<ZPFolderDiffTreeObject>();
    return ZubSmartPtr<ZPFolderDiffTreeObject>(fnAsFolderDiffTreeObject(position->object.pointer()));
}

// ---- The next marked item ---------------------------------------------------------------------

namespace
{
// Whether the record of the node's item, or one below it, is marked.
bool holds_mark(Document& document, const ItemIterator& node, bool below_only)
{
    ZPFolderDiffTreeObject* object =
        node->object ? fnAsFolderDiffTreeObject(node->object.pointer()) : nullptr;
    if (!object)
        return false;
    const Document::ItemPosition record = document.get_item_status(*object, false);
    if (record.IsEnd())
        return false;
    // With `below_only` the item's own mark does not count: the question is then whether filling
    // the node can lead to a marked item. The walk stays inside the record's subtree and stops at
    // the first mark.
    if (!below_only)
        return record->marked;
    Document::ItemPosition walk = record;
    while (walk.DepthMove(true, &record))
        if (walk->marked)
            return true;
    return false;
}
} // namespace

// Walks the tree in pre-order, or in its reverse, from the node next to `start` to the first
// marked one, and lists folders on the way only when their records hold a mark below. Example:
// root with A and B, A holding a1 and a2, marks on a2 and B. Forward from the root finds a2, then
// B from there; backward from the root finds B, then a2.
ZubError Document::find_next_marked_item(NQUserInterface* ui, const ItemIterator& start,
                                         const ItemIterator& end, bool forward,
                                         ItemIterator& found)
{
    ZPGuiTemplatedObjectManagement& management = m_management;
    // Keeps the code of the last listing, so that a search that finds nothing can still report a
    // result below 1000 from it.
    ZubError last_fill;
    // Fills a node that is not filled and whose records hold a mark below it; false when its
    // children stay out of the walk. A failing fill is returned through `failure`.
    auto open = [&](const ItemIterator& node, ZubError& failure) {
        if (!node->object || node->presentation_rule.IsEnd())
            return true;
        // Already filled and settled: the children can be walked without a new listing.
        if (node->children_fed && management.is_settled(node, 2, nullptr))
            return true;
        // The records know of marks in folders whose nodes are not filled yet. Without one below,
        // the listing is spared and the walk passes the node by.
        if (!holds_mark(*this, node, true))
            return false;
        ZubDescriptiveError listing_error;
        last_fill = management.feed_node(node, 2, ui, listing_error, nullptr);
        // True is returned even then, so callers must look at `failure` before they use the node's
        // children.
        if (last_fill.code() >= 1000)
            failure = last_fill;
        return true;
    };
    auto is_candidate = [&](const ItemIterator& node) {
        return node->object && holds_mark(*this, node, false);
    };
    // The last node of a subtree in pre-order: goes down through last children until a node has
    // none, may not be opened or fails to fill.
    auto last_descendant = [&](ItemIterator node, ZubError& failure) {
        for (;;)
        {
            if (!open(node, failure) || failure.code() >= 1000)
                return node;
            const ItemIterator child = management.root().tree->LastSonIterator(node);
            if (child.IsEnd())
                return node;
            node = child;
        }
    };

    ItemIterator node = start.IsEnd() ? management.root() : start;
    // The root has no previous sibling and no parent, so the ordinary backward step would end the
    // search at once.
    ZubError failure;
    // Backward from the root the root's last descendant is the first node reached.
    bool from_root_backward = !forward && node == management.root();
    for (;;)
    {
        if (from_root_backward)
        {
            from_root_backward = false;
            node = last_descendant(node, failure);
        }
        else if (forward)
        {
            const bool descend = open(node, failure);
            // After a failed fill the node is not moved, and the error is returned below. When
            // `descend` is false the move skips the children. The loop ends when the tree has no
            // further node.
            if (failure.code() < 1000 && !node.DepthMove(descend))
                break;
        }
        else
        {
            // Reverse pre-order: the node before this one is the last descendant of the previous
            // sibling or, for a first child, the parent.
            ItemIterator previous = node;
            --previous;
            node = previous.IsEnd() ? node.tree->FatherIterator(node)
                                    : last_descendant(previous, failure);
            if (node.IsEnd())
                break;
        }
        if (failure.code() >= 1000)
            return failure;
        // The end is returned whether marked or not, and before the mark is tested; the caller
        // tells the two cases apart. MarkerIterator does so with its own test of the record.
        if (!end.IsEnd() && node == end)
        {
            found = end;
            return last_fill;
        }
        if (is_candidate(node))
        {
            found = node;
            return ZubError();
        }
    }
    // An empty position with a code below 1000 means that no marked item is left in this
    // direction.
    found = ItemIterator();
    return last_fill;
}

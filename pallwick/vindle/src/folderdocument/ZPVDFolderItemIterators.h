// The cursors over the items of a folder comparison that every item job walks: the whole
// tree or a subtree (DocIterator), a selection (SelectionIterator over a VisualSelection),
// the marked items (MarkerIterator) and breadth first over any of them
// (BreadthFirstIterator). Each lists folders on demand (listing mode 2) and asks its visit
// limiter whether to go down into an item.
//
// Positions are nodes of the document's presented tree; a null node is no position. Every
// `next_item` yields to the user interface first (1004 when it refuses), so main-thread
// runnables run between steps: hold the object management's updates (a VisualSelection does)
// to keep a position across steps. Iterators are counted (ZubSmartPtr); clones are
// independent walks from the same point. They keep a raw pointer to the document, which
// must outlive them. Main thread only.
#pragma once

#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <cstdint>
#include <deque>
#include <vector>

class ZPVindleFoldersDocument::ItemCursor : public ZubRefCounted
{
public:
    ~ItemCursor() override = default;

    // A new iterator of the same kind in the same state (position, limiter, job-end test).
    virtual ZubSmartPtr<ItemCursor> clone() const = 0;
    // The current position is the walk's top position.
    virtual bool is_top_item() const = 0;
    // Null node when there is none.
    virtual ItemIterator get_current_item() const = 0;
    // Advances and writes the new position; at the end 0 with a null position (the call
    // after that starts again).
    virtual ZubError next_item(NQUserInterface* ui, ItemIterator& position) = 0;
    // Whole-tree and marker iterators only; the others throw 1091 "setting scope on this
    // kind of iterator is not supported".
    virtual void set_scope(const ItemIterator& start, bool include_start, const ItemIterator& end);
    virtual void set_visit_limit(const SVisitLimiter& limiter) { m_limiter = limiter; }
    SVisitLimiter get_visit_limit() const { return m_limiter; }

    // The job-end test applied to the position; false without a test.
    bool is_job_end(const ItemIterator& position) const
    {
        return m_job_end && m_job_end(position, m_job_end_data);
    }
    void set_job_end(PositionTest test, void* data)
    {
        m_job_end = test;
        m_job_end_data = data;
    }

protected:
    ItemCursor() = default;
    ItemCursor(const ItemCursor&) = default;

    SVisitLimiter m_limiter;
    PositionTest m_job_end = nullptr;
    void* m_job_end_data = nullptr;
};

// The subtree of the top position (the whole tree when null), depth first: forward the
// pre-order in the presented order, backward its mirror (a node, then its children last to
// first). A walk from `start` (the root when null) that returns `end`, when it meets it, as
// its last item.
class ZPVindleFoldersDocument::DocIterator : public ItemCursor
{
public:
    // `role` 5 lists every role, another one that role only.
    DocIterator(ZPVindleFoldersDocument& document, bool forward, bool include_start,
                const ItemIterator& start, const ItemIterator& top, const SVisitLimiter& limiter,
                PositionTest job_end, void* job_end_data, std::int32_t role,
                const ItemIterator& end);

    ZubSmartPtr<ItemCursor> clone() const override;
    bool is_top_item() const override;
    ItemIterator get_current_item() const override { return m_state.current; }
    ZubError next_item(NQUserInterface* ui, ItemIterator& position) override;
    // Starts the walk anew over the given scope.
    void set_scope(const ItemIterator& start, bool include_start, const ItemIterator& end) override;
    void set_visit_limit(const SVisitLimiter& limiter) override;

private:
    DocIterator(const DocIterator&) = default;

    ZPVindleFoldersDocument* m_document;
    bool m_forward;
    ItemIterator m_top;
    ZPGuiTemplatedObjectManagement::SVisitState m_state;
};

// What the selection and marker kinds share: a subtree walk rebuilt at every selected or
// marked item, which answers for the position and takes the limiter.
class ZPVindleFoldersDocument::SubtreeCursor : public ItemCursor
{
public:
    bool is_top_item() const override { return m_inner && m_inner->is_top_item(); }
    ItemIterator get_current_item() const override
    {
        return m_inner ? m_inner->get_current_item() : ItemIterator();
    }
    void set_visit_limit(const SVisitLimiter& limiter) override;

protected:
    SubtreeCursor(ZPVindleFoldersDocument& document, bool forward, bool recursive,
                  std::int32_t role, const SVisitLimiter& limiter);
    // A copy walking on its own (the inner walk cloned).
    SubtreeCursor(const SubtreeCursor& other);
    // The inner walk restarts at `item` (its top) and gives `item` first.
    ZubError walk_subtree(const ItemIterator& item, NQUserInterface* ui, ItemIterator& position);
    // The inner walk's next item; null when it has none left.
    ZubError continue_subtree(NQUserInterface* ui, ItemIterator& position);

    ZPVindleFoldersDocument* m_document;
    bool m_forward;
    bool m_recursive;
    std::int32_t m_role;
    ZubSmartPtr<DocIterator> m_inner;
};

// The selected rows of a folder view, in display order, each a presented node with the
// row's flag byte (bit 0: the row stands for its subtree). Holds one update hold of the
// document's object management from construction to destruction, so its nodes stay valid
// while it lives. Counted (ZubSmartPtr).
class ZPVindleFoldersDocument::VisualSelection : public ZubRefCounted
{
public:
    struct SEntry
    {
        ItemIterator item;
        std::uint8_t flags = 0;
    };
    static constexpr std::uint8_t flag_subtree = 1;

    explicit VisualSelection(ZPVindleFoldersDocument& document);
    // Gives the hold back, then frees the list.
    ~VisualSelection() override;
    VisualSelection(const VisualSelection&) = delete;
    VisualSelection& operator=(const VisualSelection&) = delete;

    // One entry per item, its subtree flag from `with_subtree`; unknown nodes are left out.
    void add_items(const CZUBList<SObjectListSelectionItem>& items);

    ZPVindleFoldersDocument& document;
    std::vector<SEntry> entries;
};

// The selected items in selection order (reversed backward), each followed, when recursive
// and its row flag is set, by its subtree as far as the limiter allows.
class ZPVindleFoldersDocument::SelectionIterator : public SubtreeCursor
{
public:
    SelectionIterator(ZPVindleFoldersDocument& document, bool forward,
                      const ZubSmartPtr<VisualSelection>& selection, bool recursive,
                      const SVisitLimiter& limiter, void* job_end_data, std::int32_t role);

    ZubSmartPtr<ItemCursor> clone() const override;
    ZubError next_item(NQUserInterface* ui, ItemIterator& position) override;

private:
    SelectionIterator(const SelectionIterator& other) = default;

    ZubSmartPtr<VisualSelection> m_selection;
    // The entry being walked; -1 before the first call.
    std::int64_t m_cursor = -1;
};

// The marked items of a scope, each followed by its subtree as far as the limiter allows
// (a non-recursive iterator built without limiter never goes below a marked item). Marked
// items are found through `find_next_marked_item`, which fills unexpanded folders holding
// marks; items without tree object or rejected by the display filter are passed over.
class ZPVindleFoldersDocument::MarkerIterator : public SubtreeCursor
{
public:
    MarkerIterator(ZPVindleFoldersDocument& document, bool forward, bool recursive,
                   const ItemIterator& start, const ItemIterator& end,
                   const SVisitLimiter& limiter, PositionTest job_end, void* job_end_data,
                   std::int32_t role);

    ZubSmartPtr<ItemCursor> clone() const override;
    ZubError next_item(NQUserInterface* ui, ItemIterator& position) override;
    // The scope runs from `start` (the root when null; never itself a candidate) to `end`;
    // the flag is not used.
    void set_scope(const ItemIterator& start, bool include_start, const ItemIterator& end) override;

private:
    MarkerIterator(const MarkerIterator& other) = default;

    ItemIterator m_scope_start;
    ItemIterator m_scope_end;
    ItemIterator m_marked;
    // The search met the end of the scope: the walk ends with the current subtree.
    bool m_scope_over = false;
};

// The items the prototype visits, level by level, each level in the prototype's order.
class ZPVindleFoldersDocument::BreadthFirstIterator : public ItemCursor
{
public:
    explicit BreadthFirstIterator(const ZubSmartPtr<ItemCursor>& prototype);

    ZubSmartPtr<ItemCursor> clone() const override;
    bool is_top_item() const override { return m_sub && m_sub->is_top_item(); }
    ItemIterator get_current_item() const override
    {
        return m_sub ? m_sub->get_current_item() : ItemIterator();
    }
    ZubError next_item(NQUserInterface* ui, ItemIterator& position) override;
    void set_visit_limit(const SVisitLimiter& limiter) override;

    // The limiter of the sub-iterators: down only into the item of the level's first entry
    // (the prototype when the level is empty), as far as the prototype's limiter allows.
    static bool static_visit_once(const ItemIterator& position, void* iterator);

private:
    BreadthFirstIterator(const BreadthFirstIterator& other);
    // Takes the next entry of the levels into `m_sub`; false when the walk is over.
    bool start_next_entry();

    ZubSmartPtr<ItemCursor> m_prototype;
    std::deque<ZubSmartPtr<ItemCursor>> m_level;
    std::deque<ZubSmartPtr<ItemCursor>> m_next_level;
    ZubSmartPtr<ItemCursor> m_sub;
    bool m_first_call = true;
};

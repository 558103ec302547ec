// Zub::Compiler::LALR::GeneralizedParser<T>: a generalized LR parser over LALR tables with
// several actions per cell. Its heads share one reference-counted stack graph; a cell with
// several actions forks the head, a head that cannot take the token is blocked, and heads
// whose stacks have become equal are merged (check_for_reconciliation). Every stack node
// carries a value of type T: the token's value for a shift, the reduction handler's value
// for a reduction.
//
// Tokens are unsigned 32-bit numbers, 0 the end of the input. Rule 0 is the start rule: a
// reduction by it pushes the accept node (state -1) and sets accepted().
//
// Ownership: the tables are borrowed through the descriptor and must outlive the parse.
// Failure: exhausted memory raises ZubError 1024; the parser must then be reset (init or
// setup) before it is used again. Threads: a parser belongs to one thread at a time.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDAG.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/grammar/ZubParserDescriptor.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Zub::Compiler::LALR
{

enum ETokenImpact
{
    ETokenTaken = 0,   // shifted by at least one head, or accepted at the end of the input
    ETokenRejected = 1 // every head rejected it
};

template <class T>
class GeneralizedParser
{
public:
    struct StackEntry
    {
        std::int32_t state = 0; // -1: the accept node
        std::uint32_t hash = 0;
        T value{};
    };
    using Node = ZubDAGNode<StackEntry>;
    using NodePtr = ZubSmartPtr<Node>;

    // One head: a pending reduction (rule, -1 none), whether it is blocked, and its top.
    struct TOneParserState
    {
        std::int32_t pending_rule = -1;
        bool blocked = false;
        NodePtr top;
    };

    // The reduction handler that gives every reduced node one value.
    struct DoNothingOnReduction
    {
        T value{};

        void on_reduction(GeneralizedParser&, std::uint32_t, std::int32_t, std::uint32_t,
                          const T&, T& reduced)
        {
            reduced = value;
        }
    };

    // The reconciliation policy that keeps the earlier of two heads with equal stacks.
    struct ReconcileWithFirst
    {
    };

    // A pushed node's hash: its state XOR (the parent's hash × -9), 32-bit two's complement.
    static std::uint32_t push_hash(std::int32_t state, std::uint32_t parent_hash)
    {
        return std::uint32_t(state) ^ (parent_hash * std::uint32_t(-9));
    }
    // The accept node's hash: the parent's hash × 9 - 1.
    static std::uint32_t accept_hash(std::uint32_t parent_hash) { return parent_hash * 9u - 1u; }

    GeneralizedParser() { init(); }
    GeneralizedParser(const GeneralizedParser&) = delete;
    GeneralizedParser& operator=(const GeneralizedParser&) = delete;
    ~GeneralizedParser()
    {
        m_turn_tops.clear();
        m_heads.empty();
        m_root.empty();
    }

    // Binds the tables (borrowed) and the maximum number of heads (at least 1), then resets.
    void setup(const SParserInitialization::SDescriptor& tables, std::uint32_t maximum_heads)
    {
        m_tables = tables;
        m_maximum_heads = maximum_heads ? maximum_heads : 1;
        init();
    }

    // Releases every head and starts again with one head on a new root (state 0).
    void init()
    {
        m_heads.empty();
        m_root = new_node({0, 0, T{}}, nullptr);
        m_accepted = false;
        if (m_heads.nb_elem() < m_maximum_heads)
            add_head()->top = m_root;
    }

    // Offers `token` (0: end of the input) with `value` to every head. `handler` gives each
    // reduced node its value: on_reduction(parser, head index, rule, token, token value,
    // value out), called before the reduction with the head's stack intact. `reduced` tells
    // whether any head reduced.
    template <class Handler>
    ETokenImpact handle_token(std::uint32_t token, const T& value, Handler& handler,
                              bool& reduced);

    // Reduces head `head` by its pending rule, the new node taking `value`. A head whose
    // rule, stack or goto does not fit the tables is blocked instead.
    void make_reduction(std::uint32_t head, const T& value);

    // Blocks every head whose stack equals that of an earlier head, then compacts the heads.
    void check_for_reconciliation(ReconcileWithFirst policy = {});

    bool accepted() const { return m_accepted; }
    std::uint32_t head_count() const { return m_heads.nb_elem(); }
    TOneParserState& head(std::uint32_t i) { return m_heads[i]; }
    const TOneParserState& head(std::uint32_t i) const { return m_heads[i]; }
    const Node* root() const { return m_root.pointer(); }
    const ZubDAG<StackEntry>& graph() const { return m_graph; }
    const SParserInitialization::SDescriptor& tables() const { return m_tables; }
    std::uint32_t maximum_heads() const { return m_maximum_heads; }

    // The reconciliation table's slot count and its used and used-or-deleted slots.
    std::uint32_t reconciliation_slots() const { return std::uint32_t(m_slots.size()); }
    std::uint32_t reconciliation_used() const { return m_used; }
    std::uint32_t reconciliation_occupied() const { return m_occupied; }

private:
    enum ESlot : std::uint8_t
    {
        ESlotFree = 0,
        ESlotUsed = 1,
        ESlotDeleted = 2
    };
    struct SSlot
    {
        const Node* node = nullptr;
        std::uint32_t head = 0;
        ESlot state = ESlotFree;
    };

    Node* new_node(const StackEntry& entry, Node* parent)
    {
        Node* node = m_graph.make_node(entry, parent);
        if (!node)
            throw ZubError(1024);
        return node;
    }
    TOneParserState* add_head()
    {
        TOneParserState* head = m_heads.new_top();
        if (!head)
            throw ZubError(1024);
        return head;
    }
    void push(TOneParserState& head, std::int32_t state, const T& value)
    {
        Node* top = head.top.pointer();
        head.top = new_node({state, push_hash(state, top->entry.hash), value}, top);
    }
    void compact();
    // Whether an earlier top of the current head's turn holds a stack equal to `top`'s.
    bool seen_in_turn(const Node* top) const
    {
        for (const NodePtr& earlier : m_turn_tops)
        {
            if (earlier->entry.hash == top->entry.hash && same_stack(earlier.pointer(), top))
                return true;
        }
        return false;
    }

    static bool same_stack(const Node* a, const Node* b);
    // The slot of `node`: the used slot holding an equal stack, else the free slot ending
    // its probe.
    std::uint32_t probe(const Node* node) const;
    // Rebuilds the table keeping its used slots, twice as large when they fill a quarter.
    void rehash();

    SParserInitialization::SDescriptor m_tables;
    ZubDAG<StackEntry> m_graph;
    NodePtr m_root;
    CombStorage<TOneParserState> m_heads;
    std::uint32_t m_maximum_heads = 1;
    std::vector<SSlot> m_slots = std::vector<SSlot>(200);
    std::vector<SSlot> m_moved; // the used slots while the table is rebuilt
    std::uint32_t m_occupied = 0; // used or deleted
    std::uint32_t m_used = 0;
    bool m_accepted = false;
    // The tops a head reached by reductions in its turn since its lowest point (held, so
    // that no freed node is compared).
    std::vector<NodePtr> m_turn_tops;
};

template <class T>
template <class Handler>
ETokenImpact GeneralizedParser<T>::handle_token(std::uint32_t token, const T& value,
                                                Handler& handler, bool& reduced)
{
    reduced = false;
    ETokenImpact result = ETokenRejected;
    const std::uint32_t entry_heads = m_heads.nb_elem();
    // On a cyclic grammar a head can reduce without end. Within one head's turn, a stack
    // equal to one it had since its lowest point means a cycle (its forks already took the
    // other actions); the limits catch the rest: a finite run of reductions never rises more
    // than the state count above its lowest point, nor reduces more than (states + 1) ×
    // (rules + 1) times without reaching a new lowest point.
    const std::uint64_t rise_limit = std::uint64_t(m_tables.state_count) + 1;
    const std::uint64_t run_limit = rise_limit * (std::uint64_t(m_tables.rule_length_count) + 1);
    for (std::uint32_t i = 0; i < m_heads.nb_elem(); ++i)
    {
        TOneParserState& current = m_heads[i];
        bool done = i >= entry_heads && current.pending_rule < 0;
        std::int64_t height = 0;
        std::int64_t lowest = 0;
        std::uint64_t since_lowest = 0;
        m_turn_tops.clear();
        m_turn_tops.push_back(current.top);
        for (;;)
        {
            if (current.blocked)
                break;
            if (current.pending_rule >= 0)
            {
                const std::int32_t rule = current.pending_rule;
                T reduced_value{};
                handler.on_reduction(*this, i, rule, token, value, reduced_value);
                make_reduction(i, reduced_value);
                reduced = true;
                if (std::uint32_t(rule) < m_tables.rule_length_count)
                    height += 1 - std::int64_t(m_tables.rule_lengths[rule]);
                if (current.blocked)
                    continue;
                if (height < lowest)
                {
                    lowest = height;
                    since_lowest = 0;
                    m_turn_tops.clear();
                }
                else if (std::uint64_t(height - lowest) > rise_limit ||
                         ++since_lowest > run_limit || seen_in_turn(current.top.pointer()))
                {
                    current.blocked = true;
                    continue;
                }
                m_turn_tops.push_back(current.top);
                continue;
            }
            if (done)
                break;
            const std::int32_t state = current.top->entry.state;
            if (state == -1)
            {
                if (token == 0)
                {
                    result = ETokenTaken;
                    done = true;
                }
                else
                {
                    current.blocked = true;
                }
                continue;
            }
            const SActionRun actions = find_actions(m_tables, std::uint32_t(state), token);
            if (actions.count == 0)
            {
                current.blocked = true;
                continue;
            }
            for (std::uint32_t k = 1; k < actions.count && m_heads.nb_elem() < m_maximum_heads;
                 ++k)
            {
                TOneParserState& fork = *add_head();
                fork.top = current.top;
                const std::uint32_t action = actions.first[k].value;
                if (action & STableEntry::k_reduce)
                {
                    fork.pending_rule = std::int32_t(action & ~STableEntry::k_reduce);
                }
                else
                {
                    push(fork, std::int32_t(action), value);
                    result = ETokenTaken;
                }
            }
            // The head's own first action applies even when a fork shifted the token.
            const std::uint32_t first = actions.first[0].value;
            if (first & STableEntry::k_reduce)
            {
                current.pending_rule = std::int32_t(first & ~STableEntry::k_reduce);
                continue;
            }
            push(current, std::int32_t(first), value);
            ++height;
            result = ETokenTaken;
            done = true;
        }
    }
    m_turn_tops.clear();
    compact();
    return result;
}

template <class T>
void GeneralizedParser<T>::make_reduction(std::uint32_t head, const T& value)
{
    TOneParserState& reducing = m_heads[head];
    const std::int32_t rule = reducing.pending_rule;
    reducing.pending_rule = -1;
    if (rule < 0 || std::uint32_t(rule) >= m_tables.rule_length_count)
    {
        reducing.blocked = true;
        return;
    }
    Node* top = reducing.top.pointer();
    for (std::uint32_t n = m_tables.rule_lengths[rule]; n != 0 && top; --n)
        top = top->parent();
    if (!top)
    {
        reducing.blocked = true;
        return;
    }
    if (rule == 0)
    {
        reducing.top = new_node({-1, accept_hash(top->entry.hash), value}, top);
        m_accepted = true;
        return;
    }
    std::uint32_t target = 0;
    if (std::uint32_t(rule) >= m_tables.rule_left_side_count || top->entry.state < 0 ||
        !find_goto(m_tables, m_tables.rule_left_sides[rule], std::uint32_t(top->entry.state),
                   target) ||
        target > 0x7FFFFFFFu)
    {
        reducing.blocked = true;
        return;
    }
    const std::int32_t state = std::int32_t(target);
    reducing.top = new_node({state, push_hash(state, top->entry.hash), value}, top);
}

template <class T>
void GeneralizedParser<T>::compact()
{
    const std::uint32_t count = m_heads.nb_elem();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (m_heads[i].blocked)
            continue;
        if (i != kept)
            m_heads[kept] = std::move(m_heads[i]);
        ++kept;
    }
    if (kept == 0 && count != 0)
        kept = 1;
    for (std::uint32_t i = kept; i < count; ++i)
        m_heads[i] = TOneParserState();
    m_heads.set_nb_elem(kept);
}

template <class T>
bool GeneralizedParser<T>::same_stack(const Node* a, const Node* b)
{
    while (a != b)
    {
        if (!a || !b || a->entry.state != b->entry.state)
            return false;
        a = a->parent();
        b = b->parent();
    }
    return true;
}

template <class T>
std::uint32_t GeneralizedParser<T>::probe(const Node* node) const
{
    const std::uint32_t size = std::uint32_t(m_slots.size());
    std::uint32_t at = node->entry.hash % size;
    for (;;)
    {
        const SSlot& slot = m_slots[at];
        if (slot.state == ESlotFree)
            return at;
        if (slot.state == ESlotUsed && slot.node->entry.hash == node->entry.hash &&
            same_stack(slot.node, node))
            return at;
        at = at + 1 == size ? 0 : at + 1;
    }
}

template <class T>
void GeneralizedParser<T>::rehash()
{
    // Deleted slots are what every pass leaves behind: only a table whose used slots fill a
    // quarter grows, so a long parse does not make it grow without end.
    const std::size_t size = m_used * 4 > m_slots.size() ? m_slots.size() * 2 : m_slots.size();
    m_moved.clear();
    for (const SSlot& slot : m_slots)
    {
        if (slot.state == ESlotUsed)
            m_moved.push_back(slot);
    }
    m_slots.assign(size, SSlot());
    m_occupied = m_used;
    for (const SSlot& slot : m_moved)
        m_slots[probe(slot.node)] = slot;
}

template <class T>
void GeneralizedParser<T>::check_for_reconciliation(ReconcileWithFirst)
{
    const std::uint32_t count = m_heads.nb_elem();
    // A single head has nothing to merge with (and handle_token left it compacted).
    if (count < 2)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        TOneParserState& current = m_heads[i];
        if (current.blocked)
            continue;
        if (std::uint64_t(m_occupied) * 2 > m_slots.size())
            rehash();
        const Node* top = current.top.pointer();
        SSlot& slot = m_slots[probe(top)];
        if (slot.state == ESlotUsed)
        {
            current.blocked = true;
            continue;
        }
        slot = {top, i, ESlotUsed};
        ++m_occupied;
        ++m_used;
    }
    // Leave no used slot: the next pass sees other nodes. A head whose node is not there
    // (blocked before, or merged into an earlier head) has nothing to delete.
    for (std::uint32_t i = 0; i < count && m_used != 0; ++i)
    {
        SSlot& slot = m_slots[probe(m_heads[i].top.pointer())];
        if (slot.state == ESlotUsed)
        {
            slot.state = ESlotDeleted;
            slot.node = nullptr;
            --m_used;
        }
    }
    compact();
}

extern template class GeneralizedParser<unsigned long long>;

} // namespace Zub::Compiler::LALR

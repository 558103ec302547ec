// Automaton generation by the position (followpos) method: tree preparation, node
// properties, accept resolution, subset construction, the acceptation pass and the two
// minimisation passes. Position sets are sorted identifier vectors, and every order comes
// from identifiers, classes and state numbers, never from addresses.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace Zub::Compiler::RegExpr::AFD
{
namespace
{
using Positions = std::vector<std::int32_t>;

// An accept code is handled in two parts: the low 22 bits are the token, the bits above them a
// group. Bits 22 and 23 of the group part are free in a checked code, so the flags can be added to
// it later.
constexpr std::uint32_t k_token_mask = 0x3FFFFF;

bool is_accept(std::int32_t kind)
{
    return kind == nk_accept || kind == nk_accept_recorded || kind == nk_accept_immediate;
}

// Both arguments must be sorted and free of duplicates, and the result is too. The empty cases
// come first because they are a plain return or a copy, with no merge buffer.
void unite(Positions& target, const Positions& source)
{
    if (source.empty())
        return;
    if (target.empty())
    {
        target = source;
        return;
    }
    Positions out;
    out.reserve(target.size() + source.size());
    std::set_union(target.begin(), target.end(), source.begin(), source.end(), std::back_inserter(out));
    target.swap(out);
}

// Refuses marker codes that would read back as flags or as a negative action.
void check_codes(const Node* root)
{
    detail::for_each_node(root,
                          [](const Node& node)
                          {
                              // The mask is bits 31, 23 and 22 together. The test is made on the
                              // unsigned value so that bit 31 is tested like the other two.
                              if (is_accept(node.kind) && (static_cast<std::uint32_t>(node.code) & 0x80C00000u) != 0)
                                  throw ZubError(1023, "in RegExpr::AFD::TableGenerator, accept code uses bit 22, 23 or 31");
                          });
}

struct STransition
{
    std::int32_t from;
    std::int32_t class_number;
    // Uses the encoding of the tables from the start: a state number, or -code - 2 for an
    // immediate accept. Pairs without a move get no record at all.
    std::int32_t target;
};

// What a position set means once its markers are weighed. A final set gets no state of its own
// when a transition reaches it; code is -1 when the set holds no marker and can still go on.
struct SResolved
{
    bool final;
    bool recorded;
    std::int32_t code;
};

// The canonical tree numbered in post-order with its position properties.
class Positioned
{
public:
    explicit Positioned(const Node* root)
    {
        // Numbering has to come first because the other vectors are sized from the node count.
        // Post-order gives children smaller identifiers than their parent, so the ascending loop
        // below finds both operands already computed.
        number(root);
        const std::size_t n = nodes.size();
        nullable.assign(n, false);
        firsts.resize(n);
        lasts.resize(n);
        followers.resize(n);
        accepts.resize(n);
        acceptation.resize(n);
        for (std::size_t id = 0; id < n; ++id)
            compute(static_cast<std::int32_t>(id));
        // compute only appends to the follower lists, so they may be unordered and hold repeats.
        // With a = 0 in (a*)*, both stars append 0 to followers[0], giving {0, 0}, which becomes
        // {0} here. unite and the state index depend on this sorted form.
        for (Positions& f : followers)
        {
            std::sort(f.begin(), f.end());
            f.erase(std::unique(f.begin(), f.end()), f.end());
        }
        // Needs the accepts sets of the loop above, since it copies them down the tree.
        propagate_acceptations();
    }

    std::vector<const Node*> nodes;
    std::vector<bool> nullable;
    std::vector<Positions> firsts, lasts, followers, accepts, acceptation;
    // The root is numbered last. An empty tree gives -1, so callers test nodes.empty() before
    // using the result as an index.
    std::int32_t root_id() const { return static_cast<std::int32_t>(nodes.size()) - 1; }

private:
    // Child identifiers by side, first then second, with -1 where a node has no such child.
    std::vector<std::int32_t> m_children[2];

    // Post-order numbering, first child before second, with an explicit stack.
    void number(const Node* root)
    {
        struct Frame
        {
            const Node* node;
            // Number of children already pushed for this node; the node gets its identifier once
            // this reaches the count its kind uses.
            int next;
        };
        std::vector<Frame> stack;
        if (!root)
            return;
        stack.push_back({root, 0});
        std::vector<std::int32_t> child_ids;
        while (!stack.empty())
        {
            Frame& top = stack.back();
            // The node pointer is copied out and top.next is advanced before the push below,
            // because push_back may reallocate the stack and leave top dangling.
            const Node* node = top.node;
            const int used = node->kind == nk_star ? 1 : (node->kind == nk_concat || node->kind == nk_alternative) ? 2 : 0;
            if (top.next < used)
            {
                const Node* child = node->child(top.next++);
                if (!child)
                    throw ZubError(1128, "RegExpr node without its child in the automaton compiler");
                stack.push_back({child, 0});
                continue;
            }
            // The check comes before an identifier is given. A kind outside this list has been
            // treated as a leaf above, so without the throw its children would be silently
            // ignored.
            switch (node->kind)
            {
            case nk_star:
            case nk_concat:
            case nk_alternative:
            case nk_empty:
            case nk_char:
            case nk_accept:
            case nk_accept_recorded:
            case nk_accept_immediate:
                break;
            default:
                throw ZubError(1128, "unexpected RegExpr node type in the automaton compiler");
            }
            const std::int32_t id = static_cast<std::int32_t>(nodes.size());
            nodes.push_back(node);
            m_children[0].push_back(-1);
            m_children[1].push_back(-1);
            // The second child finished last, so its identifier is on top and the loop runs
            // backwards. For a concatenation of a and b, child_ids is {0, 1}: side 1 takes 1, side
            // 0 takes 0, then the parent pushes its own identifier 2.
            for (int i = used - 1; i >= 0; --i)
            {
                m_children[i][id] = child_ids.back();
                child_ids.pop_back();
            }
            child_ids.push_back(id);
            stack.pop_back();
        }
    }

    // Fills the properties of one node from those of its children, which must be done already.
    // nullable says whether it matches empty text, firsts and lasts hold the leaves that can begin
    // and end a match, and accepts holds the markers in the subtree.
    void compute(std::int32_t id)
    {
        const Node* node = nodes[id];
        const std::int32_t a = m_children[0][id], b = m_children[1][id];
        switch (node->kind)
        {
        case nk_star:
            nullable[id] = true;
            firsts[id] = firsts[a];
            lasts[id] = lasts[a];
            // Repetition: after a leaf that can end one round, any leaf that can begin a round may
            // come next.
            for (std::int32_t p : lasts[a])
                followers[p].insert(followers[p].end(), firsts[a].begin(), firsts[a].end());
            accepts[id] = accepts[a];
            break;
        case nk_concat:
            nullable[id] = nullable[a] && nullable[b];
            firsts[id] = firsts[a];
            // When the first operand can be empty, a match may begin in the second. For a*
            // followed by a marker, a is 0, the star 1 and the marker 2, so the concatenation has
            // firsts {0, 2}.
            if (nullable[a])
                unite(firsts[id], firsts[b]);
            lasts[id] = lasts[b];
            if (nullable[b])
                unite(lasts[id], lasts[a]);
            // Joins the operands: what ends the first is followed by what begins the second. In
            // the a* example followers[0] gets 0 from the star and 2 from here, so after an a the
            // automaton may read another or accept.
            for (std::int32_t p : lasts[a])
                followers[p].insert(followers[p].end(), firsts[b].begin(), firsts[b].end());
            accepts[id] = accepts[a];
            unite(accepts[id], accepts[b]);
            break;
        case nk_alternative:
            nullable[id] = nullable[a] || nullable[b];
            firsts[id] = firsts[a];
            unite(firsts[id], firsts[b]);
            lasts[id] = lasts[a];
            unite(lasts[id], lasts[b]);
            accepts[id] = accepts[a];
            unite(accepts[id], accepts[b]);
            break;
        case nk_empty:
            nullable[id] = true;
            break;
        // Characters and markers are both positions, so a state's set shows directly whether it
        // accepts. nullable keeps its initial false, and followers are filled in by the enclosing
        // nodes.
        default:
            firsts[id] = {id};
            lasts[id] = {id};
            if (is_accept(node->kind))
                accepts[id] = {id};
            break;
        }
    }

    // From the root through stars and alternations; the first concatenation on each path
    // gives its acceptation set to every node of its first child.
    void propagate_acceptations()
    {
        std::vector<std::int32_t> stack;
        if (!nodes.empty())
            stack.push_back(root_id());
        while (!stack.empty())
        {
            const std::int32_t id = stack.back();
            stack.pop_back();
            switch (nodes[id]->kind)
            {
            case nk_star:
                stack.push_back(m_children[0][id]);
                break;
            case nk_alternative:
                stack.push_back(m_children[1][id]);
                stack.push_back(m_children[0][id]);
                break;
            case nk_concat:
            {
                // Identifiers of the first child's whole subtree, inner nodes included. The second
                // child is not entered, so its nodes keep an empty acceptation set and add nothing
                // when the states are examined.
                std::vector<std::int32_t> subtree{m_children[0][id]};
                while (!subtree.empty())
                {
                    const std::int32_t n = subtree.back();
                    subtree.pop_back();
                    acceptation[n] = accepts[id];
                    for (int i = 0; i < 2; ++i)
                    {
                        if (m_children[i][n] >= 0)
                            subtree.push_back(m_children[i][n]);
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    }
};

class Generator
{
public:
    // Keeps a reference to the tree and the observer pointer, so both must outlive the generator.
    Generator(const Positioned& tree, AutomatonDump* dump) : m_tree(tree), m_dump(dump) {}

    std::vector<STransition> transitions;
    // One action word per state, pushed together with the state's set so that the two vectors
    // share their index.
    std::vector<std::int32_t> actions;

    // Subset construction: a state is a set of positions that may come next, numbered in order of
    // discovery, with 0 for the start. Equal sets share a state and there are finitely many
    // subsets, so the loop ends. An empty tree, or one without first positions, leaves both result
    // vectors empty.
    void build()
    {
        if (m_tree.nodes.empty())
            return;
        const Positions& start = m_tree.firsts[m_tree.root_id()];
        if (start.empty())
            return;
        m_states.push_back(start);
        m_index.emplace(start, 0);
        // State 0 is created whatever resolve says about being final, as no transition leads to it
        // yet. The two -1 arguments tell the conflict callback that there is no source state and
        // no class.
        actions.push_back(resolve(start, -1, -1).code);
        std::vector<std::int32_t> work{0};
        while (!work.empty())
        {
            const std::int32_t s = work.back();
            work.pop_back();
            // The ordered map makes new states come in ascending class order, which keeps the
            // numbering reproducible. All targets are gathered before a state is added, because
            // growing m_states could move the set being read.
            std::map<std::int32_t, Positions> targets;
            for (std::int32_t p : m_states[s])
            {
                const Node* node = m_tree.nodes[p];
                // Positions of the same class pool their followers, which is what makes the
                // automaton deterministic. Markers consume nothing and so give no transition.
                if (node->kind == nk_char)
                    unite(targets[node->character], m_tree.followers[p]);
            }
            for (const auto& [class_number, set] : targets)
            {
                const SResolved r = resolve(set, s, class_number);
                std::int32_t target;
                // A final target becomes a code instead of a state: code 0 gives -2 and code 5
                // gives -7, leaving -1 to mean no transition. Bit 31 of a code is clear, so the
                // negation cannot overflow.
                if (r.final)
                    target = -r.code - 2;
                else
                {
                    auto found = m_index.find(set);
                    if (found != m_index.end())
                        target = found->second;
                    else
                    {
                        target = static_cast<std::int32_t>(m_states.size());
                        m_states.push_back(set);
                        m_index.emplace(set, target);
                        // recorded implies a winning marker, so the flag is never merged into the
                        // -1 of a state that does not accept.
                        actions.push_back(r.recorded ? (r.code | k_recorded_bit) : r.code);
                        work.push_back(target);
                    }
                }
                transitions.push_back({s, class_number, target});
                if (m_dump && m_dump->wants_dump(1))
                    m_dump->on_build_transition(s, class_number, target <= -2, target <= -2 ? -target - 2 : target);
            }
        }
        // The work list is taken from its end, so source states are not expanded in ascending
        // order. A state is expanded once with one entry per class, so no two keys tie and the
        // result is unique.
        std::sort(transitions.begin(), transitions.end(), [](const STransition& x, const STransition& y)
                  { return std::tie(x.from, x.class_number) < std::tie(y.from, y.class_number); });
        acceptation_pass();
    }

private:
    // Chooses the marker with the smallest unsigned code; among equal codes the lowest position
    // wins, and its kind decides. An empty set, reached from a character that nothing follows,
    // counts as final with code 0.
    SResolved resolve(const Positions& set, std::int32_t from, std::int32_t class_number)
    {
        const Node* winner = nullptr;
        bool only_markers = true;
        const bool report = m_dump && m_dump->wants_dump(3);
        for (std::int32_t p : set)
        {
            const Node* node = m_tree.nodes[p];
            if (!is_accept(node->kind))
            {
                only_markers = false;
                continue;
            }
            if (!winner)
                winner = node;
            else if (node->code != winner->code)
            {
                const bool smaller = static_cast<std::uint32_t>(node->code) < static_cast<std::uint32_t>(winner->code);
                // After the swap node is the loser in both cases, so the report gives winner then
                // loser. With codes 7 then 3, the winner becomes 3 and 7 is reported.
                if (smaller)
                    std::swap(winner, node);
                if (report)
                    m_dump->on_accept_conflict(from, class_number, winner->code, node->code);
            }
        }
        SResolved r;
        // Matching can stop here if the winner asks for it or if no character position is left to
        // extend the match.
        r.final = (winner && winner->kind == nk_accept_immediate) || only_markers;
        r.recorded = winner && winner->kind == nk_accept_recorded;
        r.code = winner ? winner->code : r.final ? 0 : -1;
        return r;
    }

    // Unites the acceptation sets of a state's positions to learn which tokens can still be
    // reached from it. A state that does not accept may then be marked as inside a token, and an
    // accepting one as certain.
    void acceptation_pass()
    {
        for (std::size_t s = 0; s < m_states.size(); ++s)
        {
            Positions markers;
            for (std::int32_t p : m_states[s])
                unite(markers, m_tree.acceptation[p]);
            // Common code of the markers seen so far, or -1 for none. It is 64 bits wide so that
            // no 32-bit code can be confused with -1.
            std::int64_t l = -1;
            for (std::size_t i = 0; i < markers.size(); ++i)
            {
                const std::uint32_t code = static_cast<std::uint32_t>(m_tree.nodes[markers[i]]->code);
                // Equal tokens keep the first code. Different tokens of one group leave the group
                // with all token bits set: 0x1000005 and 0x1000009 give 0x13FFFFF. Different
                // groups as well as tokens leave nothing in common, and the scan ends.
                if (i == 0)
                    l = code;
                else if ((static_cast<std::uint32_t>(l) & k_token_mask) == (code & k_token_mask))
                    continue;
                else if ((static_cast<std::uint32_t>(l) >> 22) == (code >> 22))
                    l = ((static_cast<std::uint32_t>(l) >> 22) << 22) | k_token_mask;
                else
                {
                    l = -1;
                    break;
                }
            }
            // True when no single token is known: either nothing is common, or only the group is.
            const bool wildcard = l == -1 || (static_cast<std::uint32_t>(l) & k_token_mask) == k_token_mask;
            std::int32_t& action = actions[s];
            // A lone code 0x1000005 gives token 5 and the word -7; the group value 0x13FFFFF gives
            // 4 after the shift and the word -6. For a state that accepts, flags are masked off
            // before comparing: 0x400005 with common code 5 becomes 0xC00005, but with 9 it stays
            // as it is.
            if (action == -1 && l != -1)
                action = -static_cast<std::int32_t>(wildcard ? static_cast<std::uint32_t>(l) >> 22
                                                             : static_cast<std::uint32_t>(l) & k_token_mask) -
                         2;
            else if (action != -1 && !wildcard &&
                     static_cast<std::uint32_t>(l) == (static_cast<std::uint32_t>(action) & ~0xC00000u))
                // Only when the reachable tokens are this state's own: a rollback point of
                // another token is not certain of what follows.
                action |= k_certain_bit;
        }
    }

    const Positioned& m_tree;
    AutomatonDump* m_dump;
    std::vector<Positions> m_states;
    // Inverse of m_states, from position set to state number; both must be extended together.
    std::map<Positions, std::int32_t> m_index;
};

// Blocks of keys with equal signatures, numbered by first occurrence in key order (so key
// 0 is the first member of block 0); keep marks each block's first member.
template <class Signature>
std::int32_t partition_keys(std::int32_t key_count, const Signature& signature, std::vector<std::int32_t>& block,
                            std::vector<bool>& keep)
{
    // Gives each distinct signature its block number. Signatures x, y, x produce blocks 0, 1, 0
    // and keep true, true, false.
    std::map<decltype(signature(0)), std::int32_t> seen;
    block.assign(key_count, 0);
    keep.assign(key_count, false);
    for (std::int32_t k = 0; k < key_count; ++k)
    {
        // The size is read before the insertion, so a new signature gets the next free number,
        // while a known one returns its existing entry.
        auto [it, added] = seen.emplace(signature(k), static_cast<std::int32_t>(seen.size()));
        block[k] = it->second;
        keep[k] = added;
    }
    return static_cast<std::int32_t>(seen.size());
}

// The class pass: classes whose columns are equal (raw targets) merge.
std::int32_t merge_classes(std::vector<STransition>& transitions, std::int32_t class_count,
                           std::vector<std::int32_t>& class_map, std::vector<bool>& keep)
{
    // One column per class, as pairs of source state and target. The transitions arrive sorted by
    // source, so equal behaviour gives equal vectors. Classes without a transition have empty
    // columns and fall into one block.
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> columns(class_count);
    for (const STransition& t : transitions)
        columns[t.class_number].emplace_back(t.from, t.target);
    const std::int32_t blocks = partition_keys(
        class_count, [&](std::int32_t k) { return columns[k]; }, class_map, keep);
    std::vector<STransition> merged;
    for (const STransition& t : transitions)
    {
        // The first member of a block speaks for it; the transitions of the others are identical
        // apart from the class and are dropped.
        if (keep[t.class_number])
            merged.push_back({t.from, class_map[t.class_number], t.target});
    }
    std::sort(merged.begin(), merged.end(), [](const STransition& x, const STransition& y)
              { return std::tie(x.from, x.class_number) < std::tie(y.from, y.class_number); });
    transitions.swap(merged);
    return blocks;
}

// The row pass: Moore refinement over actions and targets seen through the block map.
void merge_states(std::vector<STransition>& transitions, std::vector<std::int32_t>& actions)
{
    const std::int32_t state_count = static_cast<std::int32_t>(actions.size());
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> rows(state_count);
    for (const STransition& t : transitions)
        rows[t.from].emplace_back(t.class_number, t.target);
    // Starts with every state in one block and splits until nothing changes, so states end up
    // together only if no input tells them apart.
    std::vector<std::int32_t> block(state_count, 0);
    std::vector<bool> keep;
    std::int32_t count = 1;
    for (;;)
    {
        using Signature = std::tuple<std::int32_t, std::int32_t, std::vector<std::pair<std::int32_t, std::int32_t>>>;
        std::vector<std::int32_t> next;
        const std::int32_t next_count = partition_keys(
            state_count,
            [&](std::int32_t s)
            {
                // The previous block is part of the signature, so a round can split blocks but not
                // rejoin them. The action word keeps states with different results apart.
                Signature sig{block[s], actions[s], {}};
                // State targets are compared by block, since two states may lead to different but
                // equivalent ones. Negative targets are accept codes and are compared as they are.
                for (auto [c, target] : rows[s])
                    std::get<2>(sig).emplace_back(c, target >= 0 ? block[target] : target);
                return sig;
            },
            next, keep);
        block.swap(next);
        // As rounds only split, an unchanged count means an unchanged partition. The swap comes
        // first so that block and keep both describe the same, final round.
        if (next_count == count)
            break;
        count = next_count;
    }
    std::vector<STransition> merged;
    std::vector<std::int32_t> merged_actions(count, -1);
    for (const STransition& t : transitions)
    {
        // Copies the row of a block's first member with its targets renumbered. State 0 is in
        // block 0, so the start state keeps the number from which matching begins.
        if (keep[t.from])
            merged.push_back({block[t.from], t.class_number, t.target >= 0 ? block[t.target] : t.target});
    }
    for (std::int32_t s = 0; s < state_count; ++s)
    {
        if (keep[s])
            merged_actions[block[s]] = actions[s];
    }
    std::sort(merged.begin(), merged.end(), [](const STransition& x, const STransition& y)
              { return std::tie(x.from, x.class_number) < std::tie(y.from, y.class_number); });
    transitions.swap(merged);
    actions.swap(merged_actions);
}

// Leaves of the canonical tree hold classes; a character the partition left without a
// class lies outside the universe.
void check_classes(const Node* root)
{
    // Must run before the class pass, which uses this number as an index into its columns.
    detail::for_each_node(root,
                          [](const Node& node)
                          {
                              if (node.kind == nk_char && node.character < 0)
                                  throw ZubError(1023, "in RegExpr::AFD::TableGenerator, character outside the alphabet");
                          });
}
} // namespace

void TableGenerator::generate_tables(const NodePtr& root, std::int32_t alphabet, AutomatonTables& tables,
                                     AutomatonDump* dump)
{
    check_codes(root.pointer());
    detail::out_of_memory_as_error(
        "in RegExpr::AFD::TableGenerator::generate_tables",
        [&]
        {
            // The partition must have seen the whole tree and been finalised before the leaves can
            // be rewritten from characters to class numbers.
            CharSetMap partition(alphabet);
            partition.register_tree(root.pointer());
            partition.finalize_classes();
            NodePtr canonical = canonicalize(rewrite_classes(root, partition));
            check_classes(canonical.pointer());
            // Holds plain pointers into the canonical tree, and the generator refers to it in
            // turn, so canonical, tree and generator are declared in that order.
            const Positioned tree(canonical.pointer());
            Generator generator(tree, dump);
            generator.build();
            std::vector<STransition>& transitions = generator.transitions;
            std::vector<std::int32_t>& actions = generator.actions;

            std::vector<std::int32_t> class_map;
            std::vector<bool> keep;
            std::int32_t classes = partition.class_count();
            // Classes go first, which shortens the rows that the state pass compares. Without
            // transitions neither pass runs and class_map stays empty, which is passed on below as
            // null pointers.
            if (!transitions.empty())
            {
                classes = merge_classes(transitions, partition.class_count(), class_map, keep);
                merge_states(transitions, actions);
            }
            // The number of classes itself serves as the default class, so it too must fit a
            // signed 16-bit value.
            if (classes > 32767)
                throw ZubError(1023, "in RegExpr::AFD::TableGenerator, more than 32767 character classes");

            if (dump && dump->wants_dump(2))
            {
                for (const STransition& t : transitions)
                    dump->on_final_transition(t.from, t.class_number, t.target <= -2,
                                              t.target <= -2 ? -t.target - 2 : t.target);
            }
            if (dump && dump->wants_dump(4))
            {
                for (std::size_t s = 0; s < actions.size(); ++s)
                    dump->on_state(static_cast<std::int32_t>(s), actions[s] <= -2 ? -1 : actions[s],
                                   actions[s] <= -2 ? -actions[s] - 2 : -1);
            }

            // Built aside and moved at the end, so an exception before that leaves the caller's
            // tables as they were.
            AutomatonTables result;
            build_charsets_table(partition, class_map.empty() ? nullptr : &class_map,
                                 class_map.empty() ? nullptr : &keep, result, dump);
            std::int32_t largest_class = 0, largest_from = 0;
            for (const STransition& t : transitions)
            {
                largest_class = std::max(largest_class, t.class_number);
                largest_from = std::max(largest_from, t.from);
            }
            // Room for the classes plus the default one. With 3 classes, columns is 4: indices 0
            // to 2 are classes, 3 is the default, and the action word sits at index 4 of a row of
            // 5.
            const std::int32_t columns = std::max(largest_class + 2, classes + 1);
            const std::int32_t rows = std::max<std::int32_t>(largest_from + 1, static_cast<std::int32_t>(actions.size()));
            result.transitions.columns = columns;
            // Filled with -1, so pairs without a transition and the default column need no further
            // writing. An automaton without states still gets one row, which has no way out and
            // does not accept.
            result.transitions.entries.assign(std::size_t(columns + 1) * std::max(rows, 1), -1);
            for (const STransition& t : transitions)
                result.transitions.entries[std::size_t(t.from) * (columns + 1) + t.class_number] = t.target;
            for (std::size_t s = 0; s < actions.size(); ++s)
                result.transitions.entries[s * (columns + 1) + columns] = actions[s];
            tables = std::move(result);
        });
}
} // namespace Zub::Compiler::RegExpr::AFD

// Dynamic selections over a fed managed tree: the rule cases as one table, clearing, lists,
// resets of the management, and python3 as the model of random selections.
#include "pallwick/common/src/trees/ObjectListDynamicSelection.h"

#include "tests/pallwick/common/src/trees/ManagedTreeTestSupport.h"
#include "tests/support/PythonPeer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace managed_test;

namespace
{
// Fixture that runs selections as short operation strings and reads them back as strings. A test
// grows objects with child() below top, feeds them into the management, changes a selection
// through apply() and compares what listed() returns. Both helpers go through the management:
// apply() turns names into node ids, and listed() turns the listed ids back into objects and
// names. So the nodes must be in the managed tree before a selection names them, and a test that
// feeds a second tree takes the listener off the management before feed_all() configures again.
class SelectionTree : public ManagedTree
{
public:
    // Feeds the whole tree.
    void feed_all()
    {
        configure();
        ZubDescriptiveError listing;
        // A fatal assertion leaves feed_all() but not the calling test, which would go on with a
        // tree that is not fully fed.
        ASSERT_EQ(0, management.apply_to_subtree(management.root(), 1, &ui, listing, nullptr).code());
    }
    // Applies "+name" (select) or "-name" (deselect), a trailing "*" recursive, in order.
    void apply(ObjectListDynamicSelection& selection, const std::string& operations)
    {
        // Extraction splits at white space and skips leading blanks, so an empty string applies
        // nothing and " +F" works like "+F".
        std::istringstream words(operations);
        for (std::string word; words >> word;)
        {
            // Extraction yields no empty words, so back() has a character to read.
            const bool recursive = word.back() == '*';
            // The sign and the star are cut off: "+F*" has size 3 and gives substr(1, 1), "F";
            // "-c1" gives substr(1, 2), "c1".
            const std::string name = word.substr(1, word.size() - 1 - (recursive ? 1 : 0));
            const Iterator it = node(name);
            // An unknown name ends apply() with the earlier operations already in the selection;
            // the calling test still runs on and reports its own mismatch as well.
            ASSERT_FALSE(it.IsEnd()) << name;
            selection.set_item_state(word[0] == '+', Management::id_of(it), recursive);
        }
    }
    // The listed nodes by name, "*" after one listed with its subtree.
    std::string listed(ObjectListDynamicSelection& selection)
    {
        ObjectListDynamicSelection::Selection out;
        // The list starts with an item of no node. get_selected() is asked to clear first, so this
        // item must be gone, or it would show up in the text.
        out.AddTail(SObjectListSelectionItem{nullptr, false});
        selection.get_selected(out, true);
        std::string text;
        for (auto it = out.Begin(); it != out.End(); ++it)
            text += (text.empty() ? "" : " ") + name_of(management.get_object(it->node)) +
                    (it->with_subtree ? "*" : "");
        return text;
    }
};
} // namespace

TEST_F(SelectionTree, RulesSelectNodesAndSubtreesWithExceptions)
{
    // The tree is top(F(C(c1), D, E), G). Listings come in the order of this tree, not of the
    // operations, as "+G +D" giving "D G" shows.
    SideObject* f = child(top, "F");
    SideObject* c = child(f, "C");
    child(c, "c1");
    child(f, "D", false);
    child(f, "E", false);
    child(top, "G", false);
    feed_all();

    struct SCase
    {
        const char* operations;
        const char* listed;
    };
    // A deselection works differently on a node with a rule of its own. In "+F* -C" C merely
    // inherits from F, so its exception takes c1 out too and D and E remain. In "+F* -F" the rule
    // sits on F itself, so F alone goes while its subtree stays selected. "-F*" after "+C" leaves
    // C, since the subtree of F was not selected as a whole; after "+F* -C" it turns that subtree
    // off and nothing is left.
    const SCase cases[] = {
        {"+F*", "F*"},
        {"+F* -C", "F D* E*"},
        {"+F* -F", "C* D* E*"},
        // Deselecting what no rule selects changes nothing.
        {"-F", ""},
        {"-F*", ""},
        {"+C -F", "C"},
        {"+C -F*", "C"},
        {"+C +C", "C"},
        {"+F* +F*", "F*"},
        // Selecting the subtree again keeps the exceptions below.
        {"+F* -C +F*", "F D* E*"},
        {"+F* -C +c1", "F c1 D* E*"},
        {"+F* -C -F*", ""},
        {"+top* -G", "top F*"},
        {"+top", "top"},
        {"+G +D", "D G"},
        {"+c1 -c1", ""},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.operations);
        // A new selection per row keeps the rules of one row out of the next, while the tree is
        // shared by all rows.
        ObjectListDynamicSelection selection(&management);
        EXPECT_TRUE(selection.is_empty());
        apply(selection, row.operations);
        EXPECT_EQ(row.listed, listed(selection));
        selection.clear();
        EXPECT_TRUE(selection.is_empty());
        EXPECT_EQ("", listed(selection));
    }
}

TEST_F(SelectionTree, ListsFillAndNodesNotFedOrHiddenAreNotListed)
{
    SideObject* f = child(top, "F");
    child(f, "D", false);
    child(f, "hidden", false);
    SideObject* g = child(top, "G");
    child(g, "g1", false);
    configure(true);
    feed("F", 1);

    ObjectListDynamicSelection selection(&management);
    selection.set_from_list(ObjectListDynamicSelection::Selection());
    EXPECT_TRUE(selection.is_empty());
    EXPECT_EQ("", listed(selection));

    // G is never fed: selecting it with its subtree lists G alone; F's hidden child is left out.
    ObjectListDynamicSelection::Selection items;
    // G is put in before F, yet the listing below names F first: the order comes from the tree,
    // not from the list.
    items.AddTail(SObjectListSelectionItem{Management::id_of(node("G")), true});
    items.AddTail(SObjectListSelectionItem{Management::id_of(node("F")), true});
    selection.set_from_list(items);
    EXPECT_EQ("F* G*", listed(selection));
    // No rule selects top, so this takes nothing away from F and G. Deselecting D then costs F its
    // star, because its subtree is no longer selected as a whole.
    apply(selection, "-top");
    apply(selection, "-D");
    EXPECT_EQ("F G*", listed(selection));

    // Without clearing first, the items are appended.
    ObjectListDynamicSelection::Selection out;
    out.AddTail(SObjectListSelectionItem{nullptr, false});
    selection.get_selected(out, false);
    // The item put in beforehand, F, and G with its subtree.
    EXPECT_EQ(3, out.Count());
}

TEST_F(SelectionTree, ASelectionMadeBeforeAResetIsEmptyAtItsNextUse)
{
    SideObject* f = child(top, "F");
    child(f, "D", false);
    feed_all();
    ObjectListDynamicSelection selection(&management);
    apply(selection, "+F* -D");
    // D was the only child of F, so F remains, without a star.
    EXPECT_EQ("F", listed(selection));
    management.empty();
    // Nothing tells the selection about the reset here; its rules are dropped when it is asked
    // again, first by is_empty() and then by the listing.
    EXPECT_TRUE(selection.is_empty());
    EXPECT_EQ("", listed(selection));

    // The same after the tree is grown again from a rebuilt root.
    apply(selection, "");
    top = new NamedObject("top");
    f = child(top, "F");
    child(f, "D", false);
    // feed_all() runs configure() a second time on the same management, so the listener is taken
    // off before that.
    management.remove_events_listener(&listener);
    feed_all();
    ObjectListDynamicSelection kept(&management);
    apply(kept, "+F*");
    ObjectListDynamicSelection stale(&management);
    apply(stale, "+D");
    // Two selections on one management keep separate rules: the D selected in the other one does
    // not show here.
    EXPECT_EQ("F*", listed(kept));
    management.empty();
    top = new NamedObject("top");
    child(top, "F");
    management.remove_events_listener(&listener);
    feed_all();
    // Here the listing is the first use after the reset, while for the other selection it is
    // is_empty(). Both ways in must notice the reset.
    EXPECT_EQ("", listed(stale));
    EXPECT_TRUE(kept.is_empty());
    // After the reset the selection can be used again, now with the nodes of the new tree.
    apply(kept, "+F");
    EXPECT_EQ("F", listed(kept));
}

namespace
{
// Reads cases of lines "tree <name>:<parent> ...", "ops <+|-><name>[*] ...", "listed
// <name>[*] ..." and checks the listing against the rules' meaning, computed by brute force.
const char* model_script = R"PY(
import sys
lines = open(sys.argv[1]).read().split('\n')
case = 0
i = 0
while i + 2 < len(lines) and lines[i].startswith('tree'):
    tree = [w.split(':') for w in lines[i].split()[1:]]
    ops = lines[i + 1].split()[1:]
    listed = lines[i + 2].split()[1:]
    i += 3
    order = [n for n, p in tree]
    parent = {n: (p if p != '-' else None) for n, p in tree}
    def ancestors(n):
        out = []
        n = parent[n]
        while n is not None:
            out.append(n)
            n = parent[n]
        return out
    # node -> (included, subtree included)
    rules = {}
    def inherited(n):
        for a in ancestors(n):
            if a in rules:
                return rules[a][1]
        return False
    def state(n):
        return rules[n][0] if n in rules else inherited(n)
    for op in ops:
        sel = op[0] == '+'
        rec = op.endswith('*')
        n = op[1:-1] if rec else op[1:]
        if n in rules:
            inc, sub = rules[n]
            if rec and sel != sub:
                for m in [m for m in rules if n in ancestors(m)]:
                    del rules[m]
                sub = sel
            rules[n] = (sel, sub)
            continue
        i_sub = inherited(n)
        if sel == i_sub:
            continue
        for a in ancestors(n):
            if a in rules:
                break
            rules[a] = (i_sub, i_sub)
        rules[n] = (sel, sel and rec)
    selected = [m for m in order if state(m)]
    expanded = []
    covered = set()
    bad = ''
    for w in listed:
        sub = w.endswith('*')
        n = w[:-1] if sub else w
        if n in covered:
            bad = 'covered ' + n
        expanded.append(n)
        if sub:
            for m in order:
                if n in ancestors(m):
                    expanded.append(m)
                    covered.add(m)
    names = [w.rstrip('*') for w in listed]
    if not bad and names != sorted(names, key=order.index):
        bad = 'not in tree order'
    expanded.sort(key=order.index)
    if not bad and expanded != selected:
        bad = 'expected ' + ' '.join(selected)
    print('case %d %s' % (case, bad or 'ok'))
    case += 1
)PY";
} // namespace

TEST_F(SelectionTree, RandomSelectionsMatchThePythonModel)
{
    // The fixed seed makes the engine produce the same sequence in each run, so a failing round
    // can be repeated.
    std::mt19937 random(118);
    // One managed tree per case, each with its own fixture state: build them here.
    std::string input;
    std::vector<std::string> expected;
    for (int round = 0; round < 60; ++round)
    {
        top = new NamedObject("n");
        int count = 0;
        // A stack of objects still to be given children, with their depth; the root has depth 0.
        std::vector<std::pair<SideObject*, int>> pending{{top, 0}};
        while (!pending.empty())
        {
            // The structured binding holds a copy, so it stays valid after pop_back() removes the
            // element.
            auto [parent, depth] = pending.back();
            pending.pop_back();
            // Objects at depth 4 stay leaves. With at most 5 children each, a tree has no more
            // than 1 + 5 + 25 + 125 + 625 = 781 nodes, which four digits can number.
            if (depth == 4)
                continue;
            const int fan = std::uniform_int_distribution<int>(0, 5)(random);
            for (int k = 0; k < fan; ++k)
            {
                char name[16];
                // The rising count makes names unique within a tree, which the model needs because
                // it keys its nodes by name. They also contain none of the separators ":", "*" and
                // blank.
                std::snprintf(name, sizeof name, "n%04d", ++count);
                pending.push_back({child(parent, name), depth + 1});
            }
        }
        management.remove_events_listener(&listener);
        feed_all();
        std::vector<std::string> names;
        std::string tree = "tree";
        // The walk starts on the root, hence do-while. Its order is what the model takes as tree
        // order when it checks the listing, and the root gets "-" as its parent.
        Iterator it = management.root();
        do
        {
            const Iterator up = management.make_iterator(
                management.get_parent({}, Management::id_of(it)));
            names.push_back(name_of(it->object));
            tree += " " + names.back() + ":" + (up.IsEnd() ? "-" : name_of(up->object));
        } while (it.DepthMove(true));
        std::string operations = "ops";
        const int steps = std::uniform_int_distribution<int>(1, 8)(random);
        for (int k = 0; k < steps; ++k)
        {
            // The same node can be drawn more than once, so operations also meet nodes that
            // already have a rule.
            const std::string& name =
                names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
            operations += std::string(" ") + (random() % 2 ? "+" : "-") + name +
                          (random() % 2 ? "*" : "");
        }
        ObjectListDynamicSelection selection(&management);
        // substr(3) cuts off "ops"; the selection and the model thus run the same operations.
        apply(selection, operations.substr(3));
        input += tree + "\n" + operations + "\nlisted " + listed(selection) + "\n";
        expected.push_back("case " + std::to_string(round) + " ok");
        // Empties the management so that the next round feeds its own tree.
        management.empty();
    }
    // The model does not compare texts. It expands the starred names and demands that the result
    // equals its own selected nodes, that no listed node is already covered by an earlier star,
    // and that the names come in tree order.
    const std::vector<std::string> verdicts = vindle_test::run_python(model_script, input);
    EXPECT_EQ(expected, verdicts) << input;
}

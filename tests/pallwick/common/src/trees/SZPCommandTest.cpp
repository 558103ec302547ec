// Menu commands: their order, sorted command trees, python3's sorted as a peer.
#include "pallwick/common/src/trees/SZPCommand.h"

#include "Zub/zublib/core/ZubTree.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using CommandTree = ZubSortedTree<SZPCommand, SZPCommand::Comparator>;

// Builds a command from plain text; the fields not given here keep their defaults.
SZPCommand command(int id, double order, const std::string& label)
{
    SZPCommand c(id, order);
    c.label = vindle_test::utf8(label);
    return c;
}

// "label/id" of each child of the node, in order.
std::vector<std::string> children_of(CommandTree& tree, const CommandTree::Iterator& node)
{
    // The id is printed too, because several children may have labels that differ only in case.
    std::vector<std::string> out;
    for (auto child = tree.FirstSonIterator(node); !child.IsEnd(); ++child)
        out.push_back(vindle_test::utf8_of(child->label) + "/" + std::to_string(child->id));
    return out;
}
} // namespace

TEST(SZPCommand, Defaults)
{
    const SZPCommand c;
    EXPECT_EQ(-1, c.id);
    EXPECT_TRUE(c.label.is_empty());
    EXPECT_TRUE(c.selection_label.is_empty());
    EXPECT_TRUE(c.bitmap.is_empty());
    EXPECT_TRUE(c.enabled);
    EXPECT_FALSE(c.check_mark);
    EXPECT_FALSE(c.check_entry);
    EXPECT_FALSE(c.radio_entry);
    EXPECT_EQ(0.0, c.order);
    const SZPCommand made(5038, 2.5);
    EXPECT_EQ(5038, made.id);
    EXPECT_EQ(2.5, made.order);
    EXPECT_TRUE(made.enabled);
}

TEST(SZPCommand, ComparatorTable)
{
    struct Row
    {
        SZPCommand a;
        SZPCommand b;
        int sign;
    };
    // The rows go down the order of precedence: order, label, id. Apple before Banana with ids 9
    // and 1 shows that the label is asked before the id, and also that case is ignored, since by
    // character code "B" (66) would come before "a" (97).
    const Row rows[] = {
        // Order first, whatever the labels.
        {command(1, 0, "zebra"), command(2, 10, "apple"), -1},
        {command(2, 10, "apple"), command(1, 0, "zebra"), 1},
        {command(1, -0.5, "b"), command(1, 0, "a"), -1},
        // Equal orders: labels without regard to case.
        {command(9, 3, "apple"), command(1, 3, "Banana"), -1},
        {command(1, 3, "Banana"), command(9, 3, "apple"), 1},
        // Equal order and labels up to case: by id.
        {command(1, 3, "Copy"), command(2, 3, "copy"), -1},
        {command(2, 3, "copy"), command(1, 3, "Copy"), 1},
        {command(4, 3, "COPY"), command(4, 3, "copy"), 0},
        // An empty label (a separator) comes before any text.
        {command(7, 1, ""), command(1, 1, "a"), -1},
    };
    const SZPCommand::Comparator compare;
    for (const Row& row : rows)
    {
        const int answer = compare(row.a, row.b);
        // Reduces the answer to -1, 0 or 1, as the sign alone is fixed: an answer of 7 would count
        // as 1.
        EXPECT_EQ(row.sign, (answer > 0) - (answer < 0))
            << vindle_test::utf8_of(row.a.label) << " vs " << vindle_test::utf8_of(row.b.label);
    }
}

// An equal command adds nothing and yields no node; a subtree is not copied into itself.
TEST(SZPCommand, SortedCommandTrees)
{
    CommandTree tree;
    auto copy_entry = tree.AddNode(tree.Root(), command(10, 1, "Copy"));
    ASSERT_FALSE(copy_entry.IsEnd());
    tree.AddNode(tree.Root(), command(11, 0, "paste"));
    tree.AddNode(tree.Root(), command(12, 1, "copy"));
    // Order 1, id 10 and the label up to case equal the first entry, so it is refused, while
    // "copy" with id 12 was accepted as a command of its own.
    EXPECT_TRUE(tree.AddNode(tree.Root(), command(10, 1, "COPY")).IsEnd());
    EXPECT_EQ((std::vector<std::string>{"paste/11", "Copy/10", "copy/12"}),
              children_of(tree, tree.Root()));

    auto sub = tree.AddNode(copy_entry, command(20, 0, "to left"));
    tree.AddNode(copy_entry, command(21, 0, "to right"));
    // The target is a child of the node being copied. The copy throws an int, and the checks below
    // show that the tree is left as it was.
    EXPECT_THROW(tree.CopyNodes(copy_entry, sub, true, true, true), int);
    EXPECT_EQ((std::vector<std::string>{"to left/20", "to right/21"}),
              children_of(tree, copy_entry));
    EXPECT_EQ(0u, sub.GetChildrenCount());

    // Copying elsewhere copies node by node at the sorted places.
    CommandTree other;
    // Has order 5, so the copied entry with order 1 must be placed before it, and its submenu
    // comes along.
    other.AddNode(other.Root(), command(30, 5, "last"));
    other.CopyNodes(copy_entry, other.Root(), true, true, true);
    auto copied = other.FirstSonIterator(other.Root());
    ASSERT_FALSE(copied.IsEnd());
    EXPECT_EQ(10, copied->id);
    EXPECT_EQ((std::vector<std::string>{"to left/20", "to right/21"}), children_of(other, copied));
}

// Random command sets of ASCII labels: the in-order walk of the command tree is python3's
// sorted with the key (order, label.lower(), id), without duplicates.
TEST(SZPCommand, TreeOrderAgreesWithPythonSorted)
{
    std::mt19937 random(1219);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Letters in both cases make labels that are equal up to case likely. "_" lies between "Z" and
    // "a", so folding to upper instead of lower case would change the order. Tab and line break
    // are missing because they separate the fields for python3.
    const std::string letters = "aAbBcC_-09zZ ";
    std::vector<std::vector<SZPCommand>> sets;
    std::string input;
    for (int s = 0; s < 200; ++s)
    {
        std::vector<SZPCommand> set;
        // From 0 to 14 commands. An empty set becomes an empty line, for which the script prints
        // an empty line.
        const int size = pick(15);
        for (int i = 0; i < size; ++i)
        {
            std::string label;
            for (int n = pick(4); n > 0; --n)
                label += letters[pick(int(letters.size()))];
            // Four ids, three orders (0, 0.5 and 1) and labels of at most three characters make
            // duplicates frequent. Multiples of 0.5 also survive the way through decimal text
            // exactly.
            set.push_back(command(pick(4), pick(3) * 0.5, label));
            // A tab follows each field, the last one too, so the split leaves one empty field at
            // the end, which the script drops.
            input += std::to_string(set.back().order) + "\t" + label + "\t" +
                     std::to_string(set.back().id) + "\t";
        }
        input += "\n";
        sets.push_back(set);
    }
    const std::string script = R"(
import sys
for line in open(sys.argv[1], encoding='ascii'):
    fields = line.rstrip('\n').split('\t')[:-1]
    commands = [(float(fields[i]), fields[i + 1], int(fields[i + 2]))
                for i in range(0, len(fields), 3)]
    seen, out = set(), []
    for order, label, ident in sorted(commands, key=lambda c: (c[0], c[1].lower(), c[2])):
        if (order, label.lower(), ident) not in seen:
            seen.add((order, label.lower(), ident))
            out.append('%s/%d' % (label.lower(), ident))
    print('|'.join(out))
)";
    const std::vector<std::string> expected = vindle_test::run_python(script, input);
    // Has to stop the test, since the loop below indexes the answers by set.
    ASSERT_EQ(sets.size(), expected.size()) << "python3 did not answer";
    for (std::size_t s = 0; s < sets.size(); ++s)
    {
        // The commands go in as they were drawn. The tree has to sort them and refuse equal ones,
        // which the script does with sorted() and its set of seen keys.
        CommandTree tree;
        for (const SZPCommand& c : sets[s])
            tree.AddNode(tree.Root(), c);
        std::string walked;
        for (auto child = tree.FirstSonIterator(tree.Root()); !child.IsEnd(); ++child)
        {
            std::string label = vindle_test::utf8_of(child->label);
            // The script prints labels in lower case, so it does not matter which spelling of two
            // equal commands was kept. The cast is needed because tolower() is undefined for
            // negative characters.
            for (char& ch : label)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            walked += (walked.empty() ? "" : "|") + label + "/" + std::to_string(child->id);
        }
        EXPECT_EQ(expected[s], walked) << "set " << s;
    }
}

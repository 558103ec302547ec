// Merging the command trees of several selected items.
#include "pallwick/common/src/trees/SCommandCollector.h"

#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Commands = SCommandCollector::Commands;

// Adds one command below the parent and returns its node, which the tests pass back in as the
// parent of a submenu.
Commands::Iterator add(Commands& tree, const Commands::Iterator& parent, int id, double order,
                       const char* label)
{
    SZPCommand command(id, order);
    command.label = ZubDescStr(label);
    return tree.AddNode(parent, command);
}

// "label(children) ..." in the tree's order.
std::string describe(Commands& tree, const Commands::Iterator& parent)
{
    // Recurses into nodes with children, so "copy(left right)" is a submenu and a bare label is a
    // leaf.
    std::string out;
    for (Commands::Iterator it = tree.FirstSonIterator(parent); !it.IsEnd(); ++it)
    {
        out += (out.empty() ? "" : " ") + vindle_test::utf8_of(it->label);
        if (!tree.FirstSonIterator(it).IsEnd())
            out += "(" + describe(tree, it) + ")";
    }
    return out;
}
} // namespace

TEST(SCommandCollector, EqualCommandsAppearOnceWithTheirSubmenusMerged)
{
    Commands first, second;
    add(first, first.Root(), 1, 1, "open");
    // Both trees have this entry with the same id, order and label, so their submenus are merged
    // under one node.
    const auto copy = add(first, first.Root(), -1, 2, "copy");
    add(first, copy, 3, 1, "left");
    add(second, second.Root(), 1, 1, "open");
    // Same label and id, another order: another command.
    add(second, second.Root(), 1, 5, "open");
    const auto copy2 = add(second, second.Root(), -1, 2, "copy");
    add(second, copy2, 4, 2, "right");
    add(second, copy2, 3, 1, "left");
    add(second, second.Root(), 6, 0, "delete");

    SCommandCollector collector;
    collector.add(first);
    // Adding takes the commands out of the contributed tree and leaves it empty.
    EXPECT_EQ("", describe(first, first.Root()));
    collector.add(second);
    Commands result;
    // This entry must vanish: take() replaces what the result held.
    add(result, result.Root(), 9, 0, "stale");
    bool several = false;
    collector.take(result, several);
    EXPECT_TRUE(several);
    // By order: delete 0, open 1, copy 2, open 5; within copy, left 1 comes before right 2
    // although right was added first.
    EXPECT_EQ("delete open copy(left right) open", describe(result, result.Root()));
    // take() also resets the collector, so the next round starts counting at zero.
    EXPECT_EQ(0, collector.contributions);
    EXPECT_EQ("", describe(collector.commands, collector.commands.Root()));

    // One contribution: not several.
    Commands only;
    add(only, only.Root(), 1, 1, "open");
    collector.add(only);
    collector.take(result, several);
    EXPECT_FALSE(several);
    EXPECT_EQ("open", describe(result, result.Root()));
}

// Merging command trees.
#include "pallwick/common/src/trees/SCommandCollector.h"

void SCommandCollector::add(Commands& tree)
{
    if (contributions == 0)
    {
        // Only the first tree can be moved, since nothing has to be compared yet. Later trees are
        // copied from, so they keep their content.
        commands.empty();
        commands.MoveNodes(tree.Root(), commands.Root(), false);
        tree.empty();
    }
    else
        merge(tree.Root(), commands.Root());
    ++contributions;
}

// Both levels come in the same order: one pass over each.
void SCommandCollector::merge(const Commands::Iterator& from, const Commands::Iterator& into)
{
    const SZPCommand::Comparator compare;
    Commands::Iterator existing = commands.FirstSonIterator(into);
    for (Commands::Iterator command = from.tree->FirstSonIterator(from); !command.IsEnd();
         ++command)
    {
        // For 10, 30 in the target and 20, 30 coming in, the scan stops at 30, copies 20, then
        // finds 30 equal and merges its submenu. The position is not moved back, which relies on
        // the shared sort order.
        int order = -1;
        while (!existing.IsEnd() && (order = compare(*existing, *command)) < 0)
            ++existing;
        if (!existing.IsEnd() && order == 0)
            merge(command, existing);
        else
            commands.CopyNodes(command, into, true, true, false);
    }
}

void SCommandCollector::take(Commands& result, bool& several)
{
    // Read before the count is reset below.
    several = contributions > 1;
    result.empty();
    result.MoveNodes(commands.Root(), result.Root(), false);
    commands.empty();
    contributions = 0;
}

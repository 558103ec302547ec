// SCommandCollector: merges the command trees offered for the items of a selection into
// one, equal commands (same order, label and id) once with their submenus merged.
#pragma once

#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/common/src/trees/SZPCommand.h"

struct SCommandCollector
{
    using Commands = ZubSortedTree<SZPCommand, SZPCommand::Comparator>;

    // Takes the commands of `tree` in (the first contribution moves them, leaving `tree`
    // empty; later ones are merged level by level) and counts the contribution.
    void add(Commands& tree);
    // Moves the merged commands into `result` (its previous content dropped); `several`
    // tells whether more than one tree was added. Starts again empty.
    void take(Commands& result, bool& several);

    Commands commands;
    int contributions = 0;

private:
    void merge(const Commands::Iterator& from, const Commands::Iterator& into);
};

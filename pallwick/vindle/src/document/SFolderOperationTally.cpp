// The folder-operation tally: counts, allowed flags and folder states.
#include "pallwick/vindle/src/document/SFolderOperationTally.h"

namespace
{
const char* const kind_labels[SFolderOperationTally::kind_count] = {
    "Folder creations",
    "File creations",
    "Overwriting older files",
    "Overwriting newer files",
    "Overwriting files with same date",
    "Overwriting files (no date available)",
    "Folder deletions",
    "File deletions",
    "Folder unlocks",
    "File unlocks",
    "Access errors",
    "Plain text file recognitions and conversions",
    "Content comparisons",
    "Metadata comparisons",
    "Text conversions",
    "Merge result writes",
    "Operations on masked items",
    "Unresolved items",
    "Comparison errors",
    "Report generations",
};

bool valid(int kind)
{
    return kind >= 0 && kind < SFolderOperationTally::kind_count;
}
} // namespace

bool SFolderOperationTally::is_allowed(int kind) const
{
    return !valid(kind) || kinds[kind].allowed;
}

void SFolderOperationTally::add(int kind, std::uint64_t bytes)
{
    if (!valid(kind))
        return;
    ++kinds[kind].count;
    kinds[kind].bytes += bytes;
}

std::uint32_t SFolderOperationTally::get_folder_state(const ZPUrlPtr& folder) const
{
    const auto it = folder_states.find(folder);
    return it == folder_states.end() ? default_folder_state : it->second;
}

void SFolderOperationTally::set_folder_created(const ZPUrlPtr& folder, bool created)
{
    std::uint32_t state = get_folder_state(folder) & ~std::uint32_t(folder_created | folder_not_created);
    folder_states[folder] = state | (created ? folder_created : folder_not_created);
}

void SFolderOperationTally::set_folder_locked(const ZPUrlPtr& folder, bool locked)
{
    std::uint32_t state = get_folder_state(folder) & ~std::uint32_t(folder_locked | folder_not_locked);
    folder_states[folder] = state | (locked ? folder_locked : folder_not_locked);
}

const char* SFolderOperationTally::get_kind_label(int kind)
{
    return valid(kind) ? kind_labels[kind] : "";
}

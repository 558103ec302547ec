// SFolderOperationTally: the running account of a folder-comparison operation: per kind of
// operation whether it is allowed, how often it was done and how many bytes it moved, and
// the state of every output folder met (created, locked), so that a refused or failed folder
// is not tried again for each item below it.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>
#include <unordered_map>

// One thread at a time: the operation that owns the tally serialises its users.
struct SFolderOperationTally
{
    // Operation kinds, by index.
    enum EKind : int
    {
        folder_creations = 0,
        file_creations = 1,
        overwriting_older_files = 2,
        overwriting_newer_files = 3,
        overwriting_same_date_files = 4,
        overwriting_undated_files = 5,
        folder_deletions = 6,
        file_deletions = 7,
        folder_unlocks = 8,
        file_unlocks = 9,
        access_errors = 10,
        text_recognitions = 11,
        content_comparisons = 12,
        metadata_comparisons = 13,
        text_conversions = 14,
        merge_result_writes = 15,
        masked_item_operations = 16,
        unresolved_items = 17,
        comparison_errors = 18,
        report_generations = 19,
        kind_count = 20
    };

    struct SKind
    {
        bool allowed = true;
        std::uint32_t count = 0;
        std::uint64_t bytes = 0;
    };

    // Folder state: two three-valued facts in one word; neither bit of a pair: undetermined.
    enum EFolderState : std::uint32_t
    {
        folder_created = 0x1,
        folder_not_created = 0x2,
        folder_not_locked = 0x4,
        folder_locked = 0x8
    };

    SKind kinds[kind_count];
    // The state of folders not listed in `folder_states`.
    std::uint32_t default_folder_state = 0;
    std::unordered_map<ZPUrlPtr, std::uint32_t, IZPDCVFSUrl::Hash, IZPDCVFSUrl::Equal>
        folder_states;

    // Kinds outside 0 to 19 are allowed and count nothing.
    bool is_allowed(int kind) const;
    void add(int kind, std::uint64_t bytes = 0);
    // The state of `folder`, or the default word when it is not listed.
    std::uint32_t get_folder_state(const ZPUrlPtr& folder) const;
    // Sets the created pair of `folder`'s state (the lock pair is kept).
    void set_folder_created(const ZPUrlPtr& folder, bool created);
    // Sets the locked pair of `folder`'s state (the created pair is kept).
    void set_folder_locked(const ZPUrlPtr& folder, bool locked);

    // The kind's label as the program shows it ("Folder creations" ...), untranslated
    // (US-ASCII); empty outside 0 to 19.
    static const char* get_kind_label(int kind);
};

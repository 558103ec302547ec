// How the roles of one folder item compare: the pairwise equality blocks (from metadata and
// from a content comparison), the record that holds them, the metadata pair test of folder
// items with its date rule, the settling of the result role, and the small per-role helpers.
// Plain values, no input or output; main thread (the tests and tasks may use copies anywhere).
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

#include <cstdint>

struct SZPVindleFolderComparisonOptions;

// Roles: left 0, right 1, ancestor 2, result 3; 5 is no role.
inline constexpr int folder_role_count = 4;
inline constexpr std::int32_t folder_no_role = 5;

// Sets the four entries of a per-role array to 5.
void fnInitSidesStatus(std::int32_t (&roles)[4]);

// The pairwise equality of the four roles. Both orders of a pair are always written alike.
struct SSidesEqualityMatrix
{
    bool equal[4][4] = {};  // roles r and c hold identical content
    bool known[4][4] = {};  // the pair r, c is decided
    bool complete = false;  // every pair of present roles is decided

    // Compares `complete` and the pairs above the diagonal only.
    bool operator==(const SSidesEqualityMatrix& other) const;
    // Writes (a, b) and (b, a).
    void set_pair(int a, int b, bool is_known, bool is_equal)
    {
        known[a][b] = known[b][a] = is_known;
        equal[a][b] = equal[b][a] = is_equal;
    }
};

// The identity record of a folder item.
struct SFolderItemComparisonState
{
    enum EFlags : std::uint32_t
    {
        flag_presence = 0x1,
        flag_kinds = 0x2,
        flag_metadata = 0x4,      // metadata_block computed
        flag_content = 0x8,       // content_block from a content comparison
        flag_merge_outcome = 0x10 // merge_outcome recorded
    };

    std::uint32_t flags = 0;
    bool present[4] = {};
    bool kinds[4] = {}; // a folder in that role
    SSidesEqualityMatrix metadata_block;
    SSidesEqualityMatrix content_block;
    // With flag_merge_outcome: the three-way merge of the item left conflicts.
    bool merge_outcome = false;

    bool operator==(const SFolderItemComparisonState& other) const;

    // The content block when complete, else the metadata block when complete, else null (the
    // item is not compared yet).
    const SSidesEqualityMatrix* block_in_force() const;
};

// The block as fnGet3WayDifferenceType reads it (cell a * 4 + b): each pair equal and
// decided, the diagonal true for a present role, so that the ancestor is changed only when
// left and right are equal and differ from it.
void fnSidesEqualityCells(const SSidesEqualityMatrix& block, const bool (&present)[4],
                          bool (&cells)[16]);

// The pair test of fnComputeSidesEquality: true when it decided, with the answer in `equal`;
// false leaves `equal` alone.
using FSidesPairTest = bool (*)(const IZPDCFileSystemItem::SFileMetaData& a,
                                const IZPDCFileSystemItem::SFileMetaData& b, bool folder_a,
                                bool folder_b, int role_a, int role_b, bool& equal,
                                const SZPVindleFolderComparisonOptions& criteria);

// Fills `matrix` pair by pair: an absent role is decided unequal to every role (itself
// included), a present one equal to itself, and each later present role takes `test`'s
// answer. Returns (and stores) whether every pair of present roles was decided.
bool fnComputeSidesEquality(SSidesEqualityMatrix& matrix, const bool (&present)[4],
                            const IZPDCFileSystemItem::SFileMetaData (&items)[4],
                            const bool (&folder)[4],
                            const SZPVindleFolderComparisonOptions& criteria, FSidesPairTest test);

// The metadata pair test of folder items: kinds, then the size rules, then the date rules.
bool compare_metadata_pair(const IZPDCFileSystemItem::SFileMetaData& a,
                           const IZPDCFileSystemItem::SFileMetaData& b, bool folder_a,
                           bool folder_b, int role_a, int role_b, bool& equal,
                           const SZPVindleFolderComparisonOptions& criteria);

// ZubCompareDates with the criteria's method, difference and the two roles' time shifts; 0
// when the dates match.
int compare_item_dates(const ZubDate& a, const ZubDate& b, int role_a, int role_b,
                       const SZPVindleFolderComparisonOptions& criteria);

// With a present result role, its undecided pairs with the present sources become decided
// unequal. Returns the block's recomputed `complete`.
bool settle_result_identities(SSidesEqualityMatrix& block, const bool (&present)[4]);

// Fills the metadata block of `state` (settling the result role when it stays incomplete)
// and sets flag_metadata.
void fnComputeMetadataIdentities(SFolderItemComparisonState& state,
                                 const IZPDCFileSystemItem::SFileMetaData (&metadata)[4],
                                 const SZPVindleFolderComparisonOptions& criteria);

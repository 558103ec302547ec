/*
 * Works out which of the four sides of a folder item are equal, holding for each pair whether the
 * answer is known and whether it is equal. The metadata pass runs a pair test over the present
 * sides, using kinds, sizes and dates, and then settles open pairs with the result side if
 * anything stayed undecided. Readers take the content matrix when it is complete, else a complete
 * metadata matrix. An equal flag has meaning only together with its known flag.
 */
#include "pallwick/vindle/src/folderdocument/SFolderItemComparisonState.h"

#include "Zub/zublin/platform/ZubFileCopy.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

using SMeta = IZPDCFileSystemItem::SFileMetaData;

void fnInitSidesStatus(std::int32_t (&roles)[4])
{
    for (std::int32_t& r : roles)
        r = folder_no_role;
}

bool SSidesEqualityMatrix::operator==(const SSidesEqualityMatrix& other) const
{
    if (complete != other.complete)
        return false;
    // Compares the six pairs above the diagonal; the diagonal and the mirrored half are not looked
    // at.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (equal[i][j] != other.equal[i][j] || known[i][j] != other.known[i][j])
                return false;
    return true;
}

bool SFolderItemComparisonState::operator==(const SFolderItemComparisonState& other) const
{
    if (flags != other.flags || merge_outcome != other.merge_outcome)
        return false;
    for (int r = 0; r < 4; ++r)
        if (present[r] != other.present[r] || kinds[r] != other.kinds[r])
            return false;
    return metadata_block == other.metadata_block && content_block == other.content_block;
}

const SSidesEqualityMatrix* SFolderItemComparisonState::block_in_force() const
{
    if (content_block.complete)
        return &content_block;
    if (metadata_block.complete)
        return &metadata_block;
    return nullptr;
}

bool fnComputeSidesEquality(SSidesEqualityMatrix& matrix, const bool (&present)[4],
                            const SMeta (&items)[4], const bool (&folder)[4],
                            const SZPVindleFolderComparisonOptions& criteria, FSidesPairTest test)
{
    bool undecided = false;
    for (int r = 0; r < 4; ++r)
    {
        if (!present[r])
        {
            // An absent side is known to differ from every side, itself included, so it never
            // keeps the matrix from being complete.
            for (int k = 0; k < 4; ++k)
                matrix.set_pair(r, k, true, false);
            continue;
        }
        matrix.set_pair(r, r, true, true);
        for (int c = r + 1; c < 4; ++c)
        {
            // The row of the absent side settles this pair.
            if (!present[c])
                continue;
            // Starts from the earlier value, since a test that cannot decide may leave it
            // untouched. That value is then stored as not known.
            bool eq = matrix.equal[r][c];
            const bool decided = test(items[r], items[c], folder[r], folder[c], r, c, eq, criteria);
            matrix.set_pair(r, c, decided, eq);
            // The loop goes on after an open pair so that the remaining pairs still get their
            // answers.
            undecided = undecided || !decided;
        }
    }
    matrix.complete = !undecided;
    return matrix.complete;
}

int compare_item_dates(const ZubDate& a, const ZubDate& b, int role_a, int role_b,
                       const SZPVindleFolderComparisonOptions& criteria)
{
    const SZPDateComparison c = criteria.get_date_comparison(role_a, role_b);
    return ZubCompareDates(a, b, c.method, c.n_seconds, c.shift_a, c.shift_b, c.coarse);
}

// Returns whether the pair is decided and sets equal only then. Two folders are equal whatever
// their dates, and a folder never equals a file.
bool compare_metadata_pair(const SMeta& a, const SMeta& b, bool folder_a, bool folder_b,
                           int role_a, int role_b, bool& equal,
                           const SZPVindleFolderComparisonOptions& criteria)
{
    if (folder_a || folder_b)
    {
        equal = folder_a && folder_b;
        return true;
    }
    const bool sizes_known = a.has(SMeta::present_size) && b.has(SMeta::present_size);
    const bool sizes_equal = sizes_known && a.size == b.size;
    if ((criteria.use_size || criteria.equal_size_mean_equal_files) && sizes_known)
    {
        // With use_size, sizes 100 and 120 settle the pair as different. Sizes 100 and 100 settle
        // it only if equal size is enough; otherwise the dates decide.
        if (!sizes_equal && criteria.use_size)
        {
            equal = false;
            return true;
        }
        if (sizes_equal && criteria.equal_size_mean_equal_files)
        {
            equal = true;
            return true;
        }
    }
    if (!a.has(SMeta::present_modification_date) || !b.has(SMeta::present_modification_date) ||
        !(criteria.equal_date_mean_equal_files || criteria.different_date_mean_different_files))
        return false;
    if (compare_item_dates(a.modification_date, b.modification_date, role_a, role_b, criteria) != 0)
    {
        if (!criteria.different_date_mean_different_files)
            return false;
        equal = false;
        return true;
    }
    if (!criteria.equal_date_mean_equal_files)
        return false;
    // Unknown sizes count as not equal here, so equal dates alone leave the pair open.
    if (criteria.equal_date_and_size_mean_equal_files && !sizes_equal)
        return false;
    equal = true;
    return true;
}

namespace
{
bool present_pairs_known(const SSidesEqualityMatrix& block, const bool (&present)[4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            if (present[r] && present[c] && !block.known[r][c])
                return false;
    return true;
}
} // namespace

bool settle_result_identities(SSidesEqualityMatrix& block, const bool (&present)[4])
{
    constexpr int result = 3;
    if (!present[result])
        return block.complete;
    // Open pairs with the result become known and different; other open pairs stay. With sides 0,
    // 1 and 3 present and just 0-3 open, the matrix becomes complete; if 0-1 is open too, it does
    // not.
    for (int r = 0; r < result; ++r)
        if (present[r] && !block.known[r][result])
            block.set_pair(r, result, true, false);
    block.complete = present_pairs_known(block, present);
    return block.complete;
}

void fnComputeMetadataIdentities(SFolderItemComparisonState& state, const SMeta (&metadata)[4],
                                 const SZPVindleFolderComparisonOptions& criteria)
{
    if (!fnComputeSidesEquality(state.metadata_block, state.present, metadata, state.kinds,
                                criteria, &compare_metadata_pair))
        settle_result_identities(state.metadata_block, state.present);
    // Set even when pairs remain open, so check the matrix's complete flag as well.
    state.flags |= SFolderItemComparisonState::flag_metadata;
}

void fnSidesEqualityCells(const SSidesEqualityMatrix& block, const bool (&present)[4],
                          bool (&cells)[16])
{
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            cells[a * 4 + b] = a == b ? present[a] : block.equal[a][b] && block.known[a][b];
}

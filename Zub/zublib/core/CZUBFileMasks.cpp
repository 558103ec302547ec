/*
 * Sorts typed mask texts into eight lists and tests paths against them. AddMasks cuts a text into
 * pieces and lets the separators in each piece choose the row (files or folders) and the column
 * (name or path) of m_lists, while the caller chooses include or exclude. Accepts reads one row
 * back, excludes before includes. The setters and Clear run over one row or both, so settings can
 * change at any point between adding masks and matching. JoinMasks with its default separator
 * builds texts that AddMasks can split again.
 */
#include "Zub/zublib/core/CZUBFileMasks.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStrWalk.h"
#include "Zub/zublib/core/ZubError.h"

namespace
{
constexpr std::uint32_t kPieceBreaks[] = {';', '\n', '\r'};
constexpr std::uint32_t kSeparators[] = {'/', '\\'};
constexpr std::size_t kSeparatorCount = sizeof kSeparators / sizeof kSeparators[0];
} // namespace

CZUBFileMasks::CZUBFileMasks(int comparison_mode, bool anchored)
{
    for (ZubMaskList& list : m_lists[EFiles])
    {
        list.set_comparison_mode(comparison_mode);
        list.set_anchored(anchored);
    }
    for (ZubMaskList& list : m_lists[EFolders])
    {
        // These values hold only until a setter is called for folders; SetComparisonMode and
        // SetAnchored default to both groups and then overwrite them.
        list.set_comparison_mode(3);
        list.set_anchored(true);
    }
}

void CZUBFileMasks::AddMasks(const ZubDescStr& text, bool include)
{
    // Works on a copy because the conversion below changes the text in place.
    ZubDescStr walkable = text;
    // Text of an encoding without a decoder is walked as UTF-8 (masks are matched as Unicode
    // anyway); text that does not convert holds no usable mask.
    if (!zub_str_walk::is_decodable(walkable.get_table()) &&
        walkable.convert_to(ZubEnc::utf8, true) >= 1000)
        return;
    CZUBList<ZubDescStr> pieces;
    walkable.split_on_chars(pieces, kPieceBreaks, sizeof kPieceBreaks / sizeof kPieceBreaks[0]);
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
    {
        ZubDescStr piece = *it;
        // A piece that is not valid text of its encoding could never be matched: skipped.
        if (!piece.check_encoding())
            continue;
        // Trimming comes before the separator test, so "build/ " with a trailing space still
        // counts as a folder mask.
        piece.trim_spaces(true, true);
        if (piece.is_empty())
            continue;

        EGroup group = EFiles;
        std::uint64_t position = 0;
        if (piece.find_last_of(kSeparators, kSeparatorCount, position))
        {
            std::int32_t width = 0;
            piece.get_char_at(position, &width);
            // The last separator must end exactly at the end of the piece. For "build/" the
            // position is 5, the width 1 and the length 6, so the piece becomes the folder mask
            // "build".
            if (width > 0 && position + std::uint64_t(width) == piece.get_length())
            {
                // Nothing after the last separator: a folder mask, without that separator.
                group = EFolders;
                piece.assign_left(piece, position);
            }
        }
        // Searched again after the cut, so the removed separator does not count: "build/" goes to
        // the name list, while "src/gen/" becomes "src/gen" and goes to the path list.
        const bool by_path = piece.find_first_of(kSeparators, kSeparatorCount, position);
        const EList list = by_path ? (include ? EIncludeByPath : EExcludeByPath)
                                   : (include ? EIncludeByName : EExcludeByName);
        m_lists[group][list].add(piece);
    }
}

void CZUBFileMasks::Clear(EGroup group)
{
    // The range is half-open: files give 0 to 1, folders 1 to 2, both 0 to 2.
    for (int g = FirstGroup(group); g < EndGroup(group); ++g)
        for (ZubMaskList& list : m_lists[g])
            list.clear();
}

void CZUBFileMasks::SetComparisonMode(int mode, EGroup group)
{
    for (int g = FirstGroup(group); g < EndGroup(group); ++g)
        for (ZubMaskList& list : m_lists[g])
            list.set_comparison_mode(mode);
}

void CZUBFileMasks::SetAnchored(bool anchored, EGroup group)
{
    for (int g = FirstGroup(group); g < EndGroup(group); ++g)
        for (ZubMaskList& list : m_lists[g])
            list.set_anchored(anchored);
}

bool CZUBFileMasks::IsEmpty(EGroup group, int* first_not_empty) const
{
    const int g = group == EFolders ? 1 : 0;
    for (int i = 0; i < kListCount; ++i)
    {
        if (!m_lists[g][i].is_empty())
        {
            // Written only when a list holds masks; for an empty group the caller's variable keeps
            // its old value.
            if (first_not_empty)
                *first_not_empty = i;
            return false;
        }
    }
    return true;
}

bool CZUBFileMasks::Accepts(EGroup group, const ZubDescStr& path)
{
    if (IsEmpty(group))
        return true;
    ZubMaskList* lists = m_lists[group == EFolders ? 1 : 0];
    // For "src/gen/a.txt" the name is "a.txt". A path that ends in a separator has an empty name,
    // so pass folders without it if name masks are to apply.
    const ZubDescStr name = CZUBFileName(path).GetName(true);

    // An empty list would match everything: each list is tried only when it holds masks.
    auto matches = [](ZubMaskList& list, const ZubDescStr& text)
    { return !list.is_empty() && list.matches(text); };

    // Excludes are tried first and end the test, so a path matched by both an exclude and an
    // include is rejected.
    if (matches(lists[EExcludeByName], name) || matches(lists[EExcludeByPath], path))
        return false;
    if (lists[EIncludeByName].is_empty() && lists[EIncludeByPath].is_empty())
        return true;
    return matches(lists[EIncludeByName], name) || matches(lists[EIncludeByPath], path);
}

ZubDescStr CZUBFileMasks::JoinMasks(const ZubDescStr& a, const ZubDescStr& b,
                                    std::uint32_t separator)
{
    if (b.is_empty())
        return a;
    if (a.is_empty())
        return b;
    ZubDescStr joined(a);
    // Only the local copy grows, so a failure in either step leaves both arguments as they were.
    if (!joined.concatc_char(separator, ZubEnc::wide) || !joined.concatc(b))
        throw ZubError(1001, "in CZUBFileMasks::JoinMasks, cannot join mask texts");
    return joined;
}

CZUBPair<ZubDescStr, ZubDescStr>
CZUBFileMasks::JoinMaskPairs(const CZUBPair<ZubDescStr, ZubDescStr>& pair,
                             const CZUBPair<ZubDescStr, ZubDescStr>& other)
{
    // The two halves never mix: ("*.c", "*.o") with ("*.h", "") gives ("*.c;*.h", "*.o").
    return CZUBPair<ZubDescStr, ZubDescStr>(JoinMasks(pair.first, other.first, ';'),
                                            JoinMasks(pair.second, other.second, ';'));
}

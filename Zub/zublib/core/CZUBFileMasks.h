// CZUBFileMasks: the file and folder masks a user types (for example "*.txt;build/;
// src/gen/"), sorted into include and exclude, by-name and by-path lists, and the test
// of a path against them.
#pragma once

#include "Zub/zublib/core/CZUBPair.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/grammar/ZubMaskList.h"

#include <cstdint>

// Two groups, files first and folders second, each of four mask lists in the order of
// EList. The file lists take the comparison mode and anchoring given at construction; the
// folder lists the platform's file-name mode (3), anchored. No list is verbatim.
//
// A mask is a folder mask when it ends with a separator ("/" or "\"; that one is
// removed), else a file mask; it is a path mask when it (still) holds a separator, else a
// name mask. See ZubMaskList for the mask syntax.
//
// Threads: no locking. `Accepts` compiles the lists on first use, so one object is used
// by one thread at a time.
//
// Failure: `AddMasks` reports nothing and skips a piece that is not valid text of its
// encoding (such as Latin-1 bytes in a UTF-8 text); a text in an encoding without a
// decoder is converted to UTF-8 first, and skipped whole when it does not convert; a mask
// that does not compile surfaces when its list is first matched, as the ZubError thrown
// out of `Accepts`.
class CZUBFileMasks
{
public:
    enum EGroup
    {
        EFiles = 0,
        EFolders = 1,
        // Setters and `Clear` only: both groups.
        EBothGroups = 2
    };
    enum EList
    {
        EExcludeByName = 0,
        EIncludeByName = 1,
        EExcludeByPath = 2,
        EIncludeByPath = 3
    };
    static constexpr int kListCount = 4;

    explicit CZUBFileMasks(int comparison_mode = 3, bool anchored = true);

    // Splits `text` at ";", LF and CR, trims spaces at both ends of each piece, skips the
    // empty ones and puts each mask in the include or exclude list (by `include`) of its
    // group and kind.
    void AddMasks(const ZubDescStr& text, bool include);
    // Empties the lists of one group or of both.
    void Clear(EGroup group = EBothGroups);
    // Sets the comparison mode (as ZubMaskList) or the anchoring on the four lists of one
    // group or of both.
    void SetComparisonMode(int mode, EGroup group = EBothGroups);
    void SetAnchored(bool anchored, EGroup group = EBothGroups);

    // True when the four lists of `group` (EFiles or EFolders) are empty; otherwise
    // `first_not_empty` (optional) receives the EList index of the first list that is not.
    bool IsEmpty(EGroup group, int* first_not_empty = nullptr) const;
    // Whether `path` passes the masks of `group` (EFiles or EFolders): an empty group
    // accepts everything; the excludes reject by the path's last component (with its
    // extension) or by the whole path; then the path passes when the group has no include
    // mask or an include matches the name or the path. Throws the ZubError of a list that
    // cannot be compiled.
    bool Accepts(EGroup group, const ZubDescStr& path);

    // One list, for reading or for direct changes.
    ZubMaskList& GetList(EGroup group, EList list) { return m_lists[group][list]; }
    const ZubMaskList& GetList(EGroup group, EList list) const { return m_lists[group][list]; }

    // `a` when `b` is empty, `b` when `a` is empty, else `a`, the separator (a Unicode code
    // point) and `b`, in a's encoding. Throws ZubError 1001 when `b` or the separator
    // cannot be written in that encoding or memory runs out.
    static ZubDescStr JoinMasks(const ZubDescStr& a, const ZubDescStr& b,
                                std::uint32_t separator = ';');
    // JoinMasks with ";" of the first texts and of the second texts of the two pairs.
    static CZUBPair<ZubDescStr, ZubDescStr>
    JoinMaskPairs(const CZUBPair<ZubDescStr, ZubDescStr>& pair,
                  const CZUBPair<ZubDescStr, ZubDescStr>& other);

private:
    // The groups (files, folders) that `group` names.
    static int FirstGroup(EGroup group) { return group == EFolders ? 1 : 0; }
    static int EndGroup(EGroup group) { return group == EFiles ? 1 : 2; }

    ZubMaskList m_lists[2][kListCount];
};

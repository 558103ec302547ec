// CZUBSearchFile: a cursor over the entries of one local folder that match a file
// mask, each described by its metadata record.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublin/platform/ALFindFileData.h"

#include <dirent.h>
#include <string>

// Listing: every entry of the folder except "." and ".." (hidden entries, files, folders,
// links and special files alike) whose name matches the mask with "*" and "?"
// (fnmatch, no special rule for a leading "."; an empty mask matches every
// entry), in the order in which the system enumerates the folder.
//
// Names: entry names are the system's bytes, kept unchanged and tagged 65001 even when
// they are not valid UTF-8, so a listed name always reaches its item.
//
// Threads: no locks; one search object is used by one thread at a time. Searches on
// different objects are independent.
//
// Failure: the operations return ZubError codes: 0 an entry was returned; 1123 no further
// entry (the normal end of a listing, pending description cleared); others as stated.
// wxWidgets' logging is off for the calling thread while FindFirst and FindNext run.
class CZUBSearchFile
{
public:
    // A search with no folder open.
    CZUBSearchFile() noexcept = default;
    // Closes the folder handle, if any.
    ~CZUBSearchFile();
    CZUBSearchFile(const CZUBSearchFile&) = delete;
    CZUBSearchFile& operator=(const CZUBSearchFile&) = delete;
    // Takes over the other search's folder handle; the other is left with none.
    CZUBSearchFile(CZUBSearchFile&& other) noexcept;
    CZUBSearchFile& operator=(CZUBSearchFile&& other) noexcept;

    // Opens the folder part of `pattern` (everything up to its last "/"; none: the working
    // directory) and gives its first entry matching the last component of `pattern`. A
    // folder already open is closed first.
    // 0: `record` is the entry's ZubFileSystem::get_item_metadata (links followed); an
    // entry that vanished before it could be inspected still gives 0 with the name,
    // attributes 0, size 0 and dates of day 25569.
    // 1123: no matching entry; `record` unchanged.
    // Failures: a folder that cannot be opened or read gives the mapped system error
    // described for `pattern` (1064 for a missing folder); a metadata failure other than
    // "not found" is returned (`record` unchanged) and FindNext may continue the listing.
    ZubError FindFirst(const CZUBFileName& pattern, ALFindFileData& record);
    // The next matching entry of the folder opened by FindFirst, with FindFirst's codes.
    // 1038 when no folder is open (pending description cleared).
    ZubError FindNext(ALFindFileData& record);
    // Not supported: always throws ZubError 1091 described "CZUBSearchFile::FindClose". A
    // search is closed by destroying it.
    [[noreturn]] void FindClose();
    // Entries are described with every symbolic link marked (ZubFileSystem's `mark_links`).
    void set_mark_links(bool mark) { m_mark_links = mark; }

private:
    // Reads entries until one matches and fills `record` from it.
    ZubError read_next(ALFindFileData& record);
    void close() noexcept;

    // The open folder; null when none is open.
    DIR* m_folder = nullptr;
    // The folder part of the pattern in UTF-8 bytes with its trailing "/" (empty for the
    // working directory): the prefix of each entry's path.
    std::string m_prefix;
    // The file mask (last component of the pattern) in UTF-8 bytes.
    std::string m_mask;
    // The mask matches every name: no fnmatch call.
    bool m_match_all = true;
    bool m_mark_links = false;
    // The pattern as given: the item of folder failures.
    CZUBFileName m_pattern;
};

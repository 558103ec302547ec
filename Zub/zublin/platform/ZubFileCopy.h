// Copying files and folder trees with their modification dates, setting an item's dates,
// comparing two item dates with the tolerances of folder comparisons, and two small path
// queries. Shared by the local file system, the folder comparison, the copy dialogs and
// the installer of the Finder helpers.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>

class ZubRunnableBreaker;

// How two item dates are compared; options store the values by name.
enum EDateComparisonMethod : std::int32_t
{
    date_comparison_default = 0,      // "": the base tolerance only
    date_comparison_exact = 1,        // "exact": same as 0
    date_comparison_fixed_diff = 2,   // "fixed-diff": also equal N seconds apart
    date_comparison_any_multiple = 3, // "any-multiple-diff": also a multiple of N s apart,
                                      // up to about one day
};

// Copies `source` to `destination`: kind 0 a file, 1 a folder tree, 2 decided by the
// source (links followed). Folders: with `overwrite` an existing destination is removed
// first, unless it is a folder and `merge_folders` is set; then every entry is copied by
// the same rules, the breaker (optional) asked before each one (false ends with 1004).
// Files (ZubFileSystem::copy_file): replaced only with `overwrite`, and then only by a
// complete copy, so a failed or killed copy never loses an existing destination; the copy
// gets the source's permission bits and modification date. The first failure stops the
// copy and is returned (what was copied stays); a file copy that fails gives 1001
// described by the system's words for the item that failed. A destination that is the
// source, lies inside it or contains it (absolute paths, links of their existing parts
// resolved) is refused with 1014 before anything is removed. May run on a worker thread.
ZubError ZubCopyFileSystemItem(const ZubDescStr& source, const ZubDescStr& destination,
                               bool overwrite, bool merge_folders, int kind,
                               ZubRunnableBreaker* breaker);

// Applies the dates given (null pointers and null dates leave that date unchanged); the
// failure is the system error for the path.
ZubError ZubSetFileDates(const ZubDescStr& path, const ZubDate* creation,
                         const ZubDate* modification, const ZubDate* access);
ZubError ZubSetModificationDate(const ZubDescStr& path, const ZubDate& date);

// −1, 0 or 1: a (shifted by offset_a seconds) against b (shifted by offset_b seconds).
// Equal within 1e-11 days, or 2 s when `coarse`; methods 2 and 3 add the N-second rules
// (N 0 leaves only the base tolerance).
int ZubCompareDates(const ZubDate& a, const ZubDate& b, EDateComparisonMethod method,
                    std::uint32_t n_seconds, std::int32_t offset_a, std::int32_t offset_b,
                    bool coarse);

// The stored names of the methods: false (value unchanged) for an unknown name; the
// empty name for a value outside the table.
bool fnEDateComparisonMethod_from_name(const ZubDescStr& name, EDateComparisonMethod& value);
ZubDescStr fnEDateComparisonMethod_to_name(std::int32_t value);

// The running program's path (UTF-8); 0.
ZubError ZubGetExecutablePath(ZubDescStr& path);
// The process's private temporary folder (ZubFileSystem::get_private_temporary_folder),
// without a trailing separator (UTF-8). Throws when it cannot be made.
ZubDescStr ZubGetTemporaryFolder();

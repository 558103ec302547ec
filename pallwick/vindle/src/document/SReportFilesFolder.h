// SReportFilesFolder: where the side files of a report go (the pictures of an image report,
// the item reports of a folder report), the one creation of that folder, and a name for
// every side file that is unique within it.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

class NQUserInterface;

// A plain record owned by the export in progress; one thread at a time.
struct SReportFilesFolder
{
    // The side-files folder.
    ZPUrlPtr folder_url;
    // From the report's folder to the side-files folder: ".." or "../<prefix>".
    ZubDescStr relative_path;
    // "<report name without extension>_files" when the report has a folder of its own.
    ZubDescStr folder_name_prefix;
    // The folder exists (set by `ensure_created`).
    bool created = false;
    // The report's URL has no path: the side files go to a temporary folder.
    bool temporary = false;
    // Kept for the export; nothing here reads it.
    ZPUrlPtr second_url;
    // Requested name (exact text) -> its counter; -1: not given yet.
    CZUBDictionary<ZubDescStr, std::int32_t> names{-1, 50000, 1};
    // File name folded to lower case -> the next counter to give.
    CZUBDictionary<ZubDescStr, std::int32_t> counters{0, 50000, 1};

    SReportFilesFolder() = default;
    SReportFilesFolder(const SReportFilesFolder&) = delete;
    SReportFilesFolder& operator=(const SReportFilesFolder&) = delete;

    // Computes the folder for a report at `report`: beside it, or with `own_folder` in the
    // sibling "<name>_files"; a report URL without path gets a folder under a new temporary
    // name. Throws the URL layer's ZubError.
    void setup(const ZPUrlPtr& report, bool own_folder);
    // Creates the folder on its file system the first time (mode 8 for a temporary folder,
    // else 64: an existing folder is taken as it is); later calls give 0 at once. A failure
    // leaves the record not created.
    int ensure_created(NQUserInterface* ui);
    // The URL of `name` inside the folder; null when it cannot be composed.
    ZPUrlPtr get_file_url(const ZubDescStr& name) const;
    // The name of the side file for `requested` (a path or a file name): its last component,
    // then "_<n>" (after the extension) for the n-th other request whose last component is
    // the same name but for case. The same request always gets the same name. Without
    // `create` a request never made gives the empty text.
    ZubDescStr get_unique_file_name(const ZubDescStr& requested, bool create);
    // Marks the last component of `path`, without its extension, as used: later requests of
    // that name get a suffix.
    void reserve_name(const ZubDescStr& path);
    // How the report refers to the side file `name`: relative to the report's folder, or the
    // file's own path when the side files go to a temporary folder (or `absolute`).
    ZubDescStr reference_from_report(const ZubDescStr& name, bool absolute = false) const;
};

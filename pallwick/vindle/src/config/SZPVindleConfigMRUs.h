// SZPVindleConfigMRUs: the recently-used part of the application configuration: one
// SZPVindleMRU record per document kind, the other recent lists, the open/merge dialog's
// memory and the window layout; and the import of the recently-used elements of older
// configuration files. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "pallwick/vindle/src/config/SZPVindleMRU.h"
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

class SZPVindleConfigMRUs
{
public:
    using MRUDictionary = CZUBCPDictionary<ZubDescStr, SZPVindleMRU>;

    // Document-kind identifier ("texts", "folders") in UTF-8 -> its record, created from
    // the default value (an empty record) on first lookup. Saved as "mrus".
    MRUDictionary mrus{SZPVindleMRU(), 80};
    // Recently imported patch files and recently used comparison documents, 16 at most.
    ZPUrlMru patch_import_mru;
    ZPUrlMru crv_mru;
    ZubDescStr file_types_last_dir;
    ZubDescStr converters_last_dir;
    SZPOpenMergeDialogLU open_merge_dlg_lu;
    // Texts the user entered, filled by SZPVindleMRU::update_mru.
    CZUBList<ZubDescStr> ignore_line_changes_matching_mru;
    CZUBList<ZubDescStr> ignore_line_changes_covered_mru;
    CZUBList<ZubDescStr> filter_lines_mru;
    CZUBList<ZubDescStr> ignore_columns_mru;
    SZPVindleAppLayoutMRU layout;

    // Copies are deep: lists entry by entry with their maximums, both dictionaries with the
    // source's bucket count, default value and a copy of every cell (the implicit members do).

    // The record of `key` (converted to UTF-8), created when absent. The reference stays
    // valid until the dictionary changes. Throws the conversion's ZubError.
    SZPVindleMRU& get_mru(const ZubDescStr& key);
    // The same lookup, for the record's URL lists.
    SZPVindleMRU& get_url_mru(const ZubDescStr& key);

    // Reads the recently-used elements of an older configuration file from `configuration`
    // (the element holding them): "most_recently_used" into "texts" and
    // "most_recently_used_dirs" into "folders" (children "file0" to "file3" into url0 to
    // url3; only when the key has no record yet), and "edit_mode_configuration"'s
    // "edit_files_mru" into the url_single of "texts" when that list is empty. Each text is
    // made a URL and added with dates one day apart before now, the first text the most recent;
    // a text that is no URL is skipped. 0, or the first failure (records added before stay).
    int import_legacy_mrus(XmlSerializer& serializer, XmlSerializer::Element configuration);
};

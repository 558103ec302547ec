// WxArchiveFormatExtractor: unpacks a zip archive into a destination folder (format
// "folder" only) through wxWidgets' zip streams. Names and contents are restored; dates,
// rights and links are not. Every entry stays inside the destination, a damaged archive
// fails, and the amount unpacked is bounded.
#pragma once

#include "extractor/Extractor.h"

#include <cstdint>

// Bounds of one unpacking: entries, bytes written in all, and (always) an entry's declared
// size.
struct SZipUnpackLimits
{
    std::uint64_t max_entries = 100000;
    std::uint64_t max_total_bytes = std::uint64_t(4) << 30;
};

class WxArchiveFormatExtractor : public Extractor
{
    wxDECLARE_DYNAMIC_CLASS(WxArchiveFormatExtractor);

public:
    explicit WxArchiveFormatExtractor(const SZipUnpackLimits& limits = SZipUnpackLimits())
        : m_limits(limits)
    {
    }

    // "zip".
    bool accepts(const CZUBFileName& name) override;
    // Unpacks `input` under `destination` (made with its parents), replacing existing files
    // only with `force`. 1091 for a format other than "folder"; the folder creation's code;
    // the input's open code (1064 missing); 1090 for a damaged archive (read error); 1049 an
    // existing file without `force`; 1003 "unpacking limits exceeded at entry %s". Entries
    // that would leave the destination are skipped with a message on standard error. On a
    // failure the entries already unpacked stay, the file of the failing entry is removed.
    ZubError extract(const CZUBFileName& input, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override;

private:
    SZipUnpackLimits m_limits;
};

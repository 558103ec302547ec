// Small shared helpers of the comparison documents: the window layout of a GUI type, which
// formats share the status options or keep a backup, statistics in exports and their sums.
// Free functions and a plain record; any thread.
#pragma once

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>
#include <vector>

class ZPVindleDocumentXmlExportOptions;

// The document frame's layout for a GUI type: 2 for show and edit, 4 for diff2 and diff3,
// 6 for merge2 and merge3, 0 for none, open and any other value.
std::int32_t fnGuiTypeFrameLayout(std::int32_t gui_type) noexcept;
// Formats 1 (status), 2 (template) and 7 (merge result location) share the "status" export
// options.
bool fnFormatUsesStatusOptions(std::int32_t format) noexcept;
// Formats 0, 1 and 2 may keep a backup (".nqbak") when written.
bool fnFormatTakesBackup(std::int32_t format) noexcept;
// The start of a document's report content in the element `root` the frame opened: the
// attributes "object-type" (`object_type`), then "statistics" = "yes" for a statistics-only
// report, else the report title when there is one; then the start tag. The first failure.
int fnWriteReportFrameStart(XmlSerializer& serializer, XmlSerializer::Element root,
                            const char* object_type, const ZPVindleDocumentXmlExportOptions* options);
// Writes `statistics` as the element `name` under `parent` (XmlSerializer::SaveToXML);
// a data set without profile writes nothing and succeeds. Exports pass "statistics", mode 1.
int fnSaveStatisticsToXml(const ZubDataSet& statistics, XmlSerializer& serializer,
                          const ZubDescStr& name, XmlSerializer::Element parent, int mode);

// Dictionary keys of URLs: equal when they name the same item.
struct SUrlKeyHash
{
    std::uint32_t operator()(const ZPUrlPtr& url) const { return IZPDCVFSUrl::Hash()(url); }
};
struct SUrlKeyEqual
{
    bool operator()(const ZPUrlPtr& a, const ZPUrlPtr& b) const
    {
        return IZPDCVFSUrl::Equal()(a, b);
    }
};

// Statistics gathered over many items: per statistic a wanted flag, a count and a sum, and
// the items already counted (what they are keyed by is the callers': the URLs of a folder
// operation). Not copyable: `copy_values` takes the figures of another.
struct SStatsAccumulation
{
    using CountedItems = CZUBDictionary<ZPUrlPtr, bool, SUrlKeyHash, SUrlKeyEqual>;

    std::vector<std::uint8_t> wanted;
    std::vector<std::int32_t> counts;
    std::vector<std::uint64_t> sums;
    CountedItems items{false, 50000, 1};

    explicit SStatsAccumulation(std::size_t statistics = 0)
        : wanted(statistics, 0), counts(statistics, 0), sums(statistics, 0)
    {
    }
    SStatsAccumulation(const SStatsAccumulation&) = delete;
    SStatsAccumulation& operator=(const SStatsAccumulation&) = delete;

    std::size_t size() const { return wanted.size(); }
    // The sums (counts) of the wanted statistics, wrapping on overflow.
    std::uint64_t sum_wanted_sums() const;
    std::int32_t sum_wanted_counts() const;
    // Zeroes the wanted flags, the sums and the counts and empties the items.
    void reset();
    void set_all_wanted(bool value);
    // The sums and counts of `other` (its first `size()` statistics; the rest zero); the
    // wanted flags and the items stay.
    void copy_values(const SStatsAccumulation& other);
};

// Replaces `statistics` by an empty data set (no profile, no values).
void fnResetDataSet(ZubDataSet& statistics);

// Small shared helpers of the comparison documents: the window layout of a GUI type, which
// formats share the status options or keep a backup, statistics in exports and their sums.
// Free functions and a plain record; any thread.
#pragma once

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>
#include <vector>

// The document frame's layout for a GUI type: 2 for show and edit, 4 for diff2 and diff3,
// 6 for merge2 and merge3, 0 for none, open and any other value.
std::int32_t fnGuiTypeFrameLayout(std::int32_t gui_type) noexcept;
// Formats 1 (status), 2 (template) and 7 (merge result location) share the "status" export
// options.
bool fnFormatUsesStatusOptions(std::int32_t format) noexcept;
// Formats 0, 1 and 2 may keep a backup (".nqbak") when written.
bool fnFormatTakesBackup(std::int32_t format) noexcept;
// Writes `statistics` as the element `name` under `parent` (XmlSerializer::SaveToXML);
// a data set without profile writes nothing and succeeds. Exports pass "statistics", mode 1.
int fnSaveStatisticsToXml(const ZubDataSet& statistics, XmlSerializer& serializer,
                          const ZubDescStr& name, XmlSerializer::Element parent, int mode);

// Statistics gathered over many items: per statistic a wanted flag, a count and a sum.
struct SStatsAccumulation
{
    std::vector<std::uint8_t> wanted;
    std::vector<std::int32_t> counts;
    std::vector<std::uint64_t> sums;

    explicit SStatsAccumulation(std::size_t statistics = 0)
        : wanted(statistics, 0), counts(statistics, 0), sums(statistics, 0)
    {
    }
    std::size_t size() const { return wanted.size(); }
    // The sums (counts) of the wanted statistics, wrapping on overflow.
    std::uint64_t sum_wanted_sums() const;
    std::int32_t sum_wanted_counts() const;
};

/*
 * Holds the small decisions and sums the comparison documents share. The first functions map GUI
 * types and formats to fixed answers. The two XML writers pass on serializer codes, where a value
 * of 1000 or more means failure. The SStatsAccumulation methods work on three parallel vectors
 * sized together by the constructor, with the wanted flags choosing which entries the totals
 * include.
 */
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"

#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <algorithm>

std::int32_t fnGuiTypeFrameLayout(std::int32_t gui_type) noexcept
{
    switch (gui_type)
    {
    case gui_type_show:
    case gui_type_edit:
        return 2;
    case gui_type_diff2:
    case gui_type_diff3:
        return 4;
    case gui_type_merge2:
    case gui_type_merge3:
        return 6;
    default:
        return 0;
    }
}

bool fnFormatUsesStatusOptions(std::int32_t format) noexcept
{
    return format == merge_format_status || format == merge_format_template ||
           format == merge_format_location;
}

bool fnFormatTakesBackup(std::int32_t format) noexcept
{
    // The cast turns negative formats into large numbers, so one comparison tests both ends of the
    // range: 2 passes, 3 fails, and -1 becomes 4294967295 and fails.
    return static_cast<std::uint32_t>(format) < 3;
}

int fnWriteReportFrameStart(XmlSerializer& serializer, XmlSerializer::Element root,
                            const char* object_type, const ZPVindleDocumentXmlExportOptions* options)
{
    constexpr int report_mode = 1;
    auto utf8 = [](const char* text) { return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8); };
    int code = serializer.WriteString(root, utf8("object-type"), utf8(object_type), report_mode);
    // Statistics win over the title: a statistics-only report gets no title attribute even when
    // one is set. Null options write neither.
    if (code < 1000 && options && options->statistics_only)
        code = serializer.WriteBool(root, utf8("statistics"), true, report_mode);
    else if (code < 1000 && options && !options->get_report_title().is_empty())
        code = serializer.WriteString(root, utf8("title"), options->get_report_title(),
                                      report_mode);
    // Comes last because attributes can no longer be added once the start tag is written; after a
    // failed attribute the tag is left unwritten.
    if (code < 1000)
        serializer.WriteElementStart(root);
    return code;
}

int fnSaveStatisticsToXml(const ZubDataSet& statistics, XmlSerializer& serializer,
                          const ZubDescStr& name, XmlSerializer::Element parent, int mode)
{
    if (!statistics.get_profile())
        return 0;
    return serializer.SaveToXML(parent, name, &statistics, mode);
}

std::uint64_t SStatsAccumulation::sum_wanted_sums() const
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < size(); ++i)
        if (wanted[i])
            total += sums[i];
    return total;
}

std::int32_t SStatsAccumulation::sum_wanted_counts() const
{
    std::uint32_t total = 0; // unsigned: wrapping is defined
    for (std::size_t i = 0; i < size(); ++i)
        if (wanted[i])
            total += static_cast<std::uint32_t>(counts[i]);
    // Counts of 2147483647 and 1 add up to 2147483648 unsigned, which comes back as -2147483648.
    return static_cast<std::int32_t>(total);
}

void SStatsAccumulation::reset()
{
    std::fill(wanted.begin(), wanted.end(), std::uint8_t(0));
    std::fill(counts.begin(), counts.end(), 0);
    std::fill(sums.begin(), sums.end(), std::uint64_t(0));
    items.Empty();
}

void SStatsAccumulation::set_all_wanted(bool value)
{
    std::fill(wanted.begin(), wanted.end(), std::uint8_t(value ? 1 : 0));
}

void SStatsAccumulation::copy_values(const SStatsAccumulation& other)
{
    for (std::size_t i = 0; i < size(); ++i)
    {
        // The size of this record decides: with three statistics here and two in the other, the
        // third becomes zero, and surplus entries of the other are ignored.
        counts[i] = i < other.size() ? other.counts[i] : 0;
        sums[i] = i < other.size() ? other.sums[i] : 0;
    }
}

void fnResetDataSet(ZubDataSet& statistics)
{
    // Without a profile the set is skipped by fnSaveStatisticsToXml, so a reset set leaves no
    // element in an export.
    statistics = ZubDataSet();
}

// The check of one file's positioned items after an edit (positions must not
// decrease) and the dump of its segmentation, one line per coordinate, that
// diagnoses it.
#include "Zub/zublib/dynamic/DiffController.h"

#include <string>
#include <vector>
#include <wx/log.h>

namespace Zub::Differentiation::DynamicText
{

namespace
{
// This caps only the printed run of plus signs. The stack of open sides itself may grow deeper.
constexpr size_t kMaxIndentation = 150;

// Digits of the column for numbers up to x: the smallest w with 10^w >= x.
size_t column_width(unsigned long long x)
{
    // The width suits indices below a count: x = 10 gives 1, enough for 0 to 9, while x = 11 gives
    // 2. The power saturates at the largest 64-bit value instead of wrapping, which ends the loop
    // for huge x.
    size_t w = 0;
    for (unsigned long long p = 1; p < x && w < 20; ++w)
        p = p > ~0ull / 10 ? ~0ull : p * 10;
    return w;
}

std::string padded(unsigned long long value, size_t width)
{
    std::string s = std::to_string(value);
    // A number wider than the column is kept whole, so a width that is too small costs alignment
    // but no digits.
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}
} // namespace

// There are two modes. With output null, only the order is checked, and a decrease makes the
// method call itself with a string to obtain the dump that it logs. With output set, it writes one
// line per coordinate and marks decreases inside the text instead of logging them.
void DiffController::check_positioned_items(const SFileInformation& info, int file,
                                            const DiffController& controller, ZubDescStr* output)
{
    const Segmentation& segmentation = info.segmentation;
    const uint32_t nb_segments = segmentation.nb_segments();
    uint32_t most = 0;
    unsigned long long total = 0;
    // This first pass only measures: most sizes the index column, and total tells whether two
    // coordinates exist to step back over.
    for (uint32_t s = 0; s < nb_segments; ++s)
    {
        const uint32_t n = segmentation.segment(s)->nb_elem();
        most = n > most ? n : most;
        total += n;
    }
    size_t position_width = column_width(1);
    if (output && total > 1)
    {
        // Stepping back twice from the end reaches the last coordinate but one, hence the
        // condition total > 1. With fewer coordinates the width stays column_width(1), which is 0,
        // so positions are printed unpadded.
        auto before_last = segmentation.end();
        --before_last;
        --before_last;
        position_width = column_width(SPositionedTextItem::absolute_position(*before_last));
    }
    const size_t segment_width = column_width(nb_segments);
    const size_t index_width = column_width(most);

    std::string dump;
    // Holds the applicable association sides whose start has been met but not yet their end,
    // innermost last. It is filled only when a dump is wanted.
    std::vector<const SPositionedTextItem*> open;
    // Declared outside the segment loop, so the first coordinate of a segment is also compared
    // with the last one of the segment before.
    unsigned long long previous = 0;
    for (uint32_t s = 0; s < nb_segments; ++s)
    {
        const SPositionedTextItem::Segment* segment = segmentation.segment(s);
        for (uint32_t i = 0, n = segment->nb_elem(); i < n; ++i)
        {
            const SegmentedCoord& c = *segment->at(i);
            const unsigned long long position = SPositionedTextItem::absolute_position(c);
            if (output)
            {
                const SCoord& word = c.coordinate();
                const SPositionedTextItem* item = word.owner();
                // Read before the stack changes, so a start is printed at the depth of its
                // container. An end finds its own side still open and takes one off below, which
                // puts both lines of a range at the same depth.
                size_t indentation = open.size() < kMaxIndentation ? open.size() : kMaxIndentation;
                std::string mark, kind = "<no object>", identifier, other_side, warning,
                                  applicability;
                if (item)
                {
                    if (item->IsKindOf(wxCLASSINFO(STextAssociationSide)))
                        kind = "Association side";
                    else if (item->IsKindOf(wxCLASSINFO(SSynchronizationLink)))
                    {
                        kind = "Synchro link";
                        const auto* annotated =
                            item->IsKindOf(wxCLASSINFO(SAnnotatedSynchronizationLink))
                                ? static_cast<const SAnnotatedSynchronizationLink*>(item)
                                : nullptr;
                        // A link without annotation gets all ones, and a negative pair number
                        // would also convert to a huge one, so the single bound test below rejects
                        // both before the array is read.
                        const uint32_t p = annotated ? uint32_t(annotated->files_pair()) : ~0u;
                        if (p < controller.files_pairs.nb_elem())
                        {
                            const SFilesPair& pair = controller.files_pairs[p];
                            const int other_file =
                                pair.first_file == file ? pair.second_file : pair.first_file;
                            other_side = "(other side:" + std::to_string(other_file) + ")";
                        }
                    }
                    else if (item->IsKindOf(wxCLASSINFO(SDemandForDifferences)))
                        kind = "Demand for diff";
                    else
                        kind = "<Unknown>";
                    identifier = "[" + std::to_string(item->identifier) + "]";

                    // Only applicable association sides open a level. Links, demands and
                    // inapplicable sides are listed at the current depth and leave the stack
                    // alone.
                    const bool nesting = item->IsKindOf(wxCLASSINFO(STextAssociationSide)) &&
                                         item->is_applicable();
                    const SPositionedTextItem* top = open.empty() ? nullptr : open.back();
                    const bool closing = nesting && word.is_end();
                    // The innermost open side should be the container the item reports, null
                    // standing for top level on both sides. Ends are exempt because the top of the
                    // stack is then normally the closing side itself, not its container.
                    if (item->get_container_side(word, file) != top && !closing)
                        warning = "unexpected container!!!";
                    if (closing)
                    {
                        // In a disordered segmentation an end can come before any start, so the
                        // stack may be empty here.
                        if (!open.empty())
                            open.pop_back();
                        if (indentation > 0)
                            --indentation;
                        mark = "/";
                    }
                    else if (nesting)
                    {
                        open.push_back(item);
                        mark = "\\";
                    }
                    if (!item->is_applicable())
                        applicability = " not applicable";
                }
                dump += padded((unsigned long long)segment->index(), segment_width) + ":" +
                        padded((unsigned long long)i, index_width) + " " +
                        padded(position, position_width) + " " + std::string(indentation, '+') +
                        mark + " " + kind + identifier + " " + other_side + " " + warning +
                        applicability + "\n";
            }
            // Equal positions are accepted. Since previous follows every coordinate, each drop is
            // judged against its direct neighbour: 5, 9, 7, 8 is reported once, at 7.
            if (position < previous)
            {
                if (output)
                    dump += "--- BEWARE, POSITIONS ARE DECREASING, THE SEGMENTATION IS A MESS ---\n";
                else if (wxLog::IsEnabled() && wxLog::GetLogLevel() >= wxLOG_Debug)
                {
                    ZubDescStr full;
                    // The nested call has an output, so it takes the dumping branch and cannot
                    // recurse again. The log level is tested first because the dump walks the
                    // whole segmentation.
                    check_positioned_items(info, file, controller, &full);
                    const wxString text = wxString::FromUTF8(
                        reinterpret_cast<const char*>(full.get_data()), full.get_byte_length());
                    wxLogger(wxLOG_Debug, "zubdyntextdiff", 0, "check", wxLOG_COMPONENT)
                        .Log("segmentation not in increasing order near index %d, in:\n%s\n",
                             int(i), text);
                }
            }
            previous = position;
        }
    }
    // The caller's string is replaced, not appended to, and becomes empty when there are no
    // coordinates.
    if (output)
        *output = ZubDescStr(dump.data(), dump.size(), ZubEnc::utf8);
}

} // namespace Zub::Differentiation::DynamicText

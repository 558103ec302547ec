// ZubTextFilter::filter_whole_text and its piece collector.
#include "Zub/zublib/diff/ZubTextFilterWholeText.h"

#include "Zub/zublib/core/ZubError.h"

// Any mode other than 2 acts as mode 1. A negative size in mode 2 becomes 0, which means that
// nothing is reserved.
ZubTextFilter::PieceCollector::PieceCollector(int collect_mode, std::int64_t group_size)
    : m_mode(collect_mode == 2 ? 2 : 1),
      m_group_size(group_size < 0 ? (collect_mode == 2 ? 0 : 1000) : group_size)
{
}

void ZubTextFilter::PieceCollector::take_encoding(EEncoding encoding)
{
    if (m_encoding == ZubEnc::unknown)
        m_encoding = encoding;
}

void ZubTextFilter::PieceCollector::add(const ZubDescStr& piece)
{
    if (piece.is_empty())
        return;
    if (m_mode == 2)
    {
        // A flag of its own marks the first piece, so the reservation is made once and result()
        // can tell whether any piece came.
        if (!m_whole_started)
        {
            m_whole_started = true;
            if (m_group_size > 0)
                m_whole.reserve(static_cast<std::uint64_t>(m_group_size),
                                m_encoding == ZubEnc::unknown ? piece.get_encoding() : m_encoding);
        }
        // An empty string takes the piece's encoding; later pieces are converted to it (a
        // piece already in it is appended as it stands).
        const bool appended =
            !m_whole.is_empty() && m_whole.get_encoding() == piece.get_encoding()
                ? m_whole.concatc_raw(piece.get_data(), piece.get_byte_length(), piece.get_encoding())
                : (m_whole += piece);
        if (!appended)
            throw ZubError(1024, "in ZubTextFilter::filter_whole_text, while appending a piece");
        return;
    }
    m_pieces.AddTail(piece);
    // With a group size of 1000 the first 1000 pieces are only stored; the 1001st makes the test
    // fail and all 1001 are joined.
    if (++m_after_merge <= static_cast<std::uint64_t>(m_group_size))
        return;
    // Join the pieces after the last merged string into one.
    CZUBList<ZubDescStr> recent;
    // Pieces are taken from the tail and chained at the front, which restores their order.
    // Counting only m_after_merge of them leaves earlier merged strings alone, so they are not
    // copied again at each merge.
    for (std::uint32_t i = 0; i < m_after_merge; ++i)
        recent.chain_at_front(m_pieces.unchain(m_pieces.Last().node()));
    m_pieces.AddTail(ZubDescStr::join(recent, ZubDescStr(), recent.Begin()->get_encoding()));
    m_after_merge = 0;
}

ZubDescStr ZubTextFilter::PieceCollector::result(EEncoding fallback) const
{
    if (m_mode == 2)
        return m_whole_started ? m_whole : ZubDescStr(fallback);
    if (m_pieces.is_empty())
        return ZubDescStr(fallback);
    // The first string's encoding is that of the first piece even after merging, since each merge
    // joins in the encoding of its own first piece.
    return ZubDescStr::join(m_pieces, ZubDescStr(), m_pieces.Begin()->get_encoding());
}

namespace
{
// Feeds `input` to the filter until it answers something other than 0, collecting the
// pieces; a failure of the filter is thrown with its description.
void collect_packets(ZubTextFilter& filter, ZubDescStr input,
                     ZubTextFilter::PieceCollector& collector)
{
    for (;;)
    {
        ZubDescStr piece;
        const int code =
            filter.get_next_packet(piece, input, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (code == 0)
        {
            collector.add(piece);
            continue;
        }
        // 1039 lies in the failure range but only asks for more input, so it ends this feeding
        // like 1 does.
        if (code >= 1000 && code != 1039)
            throw ZubError(code);
        return;
    }
}
} // namespace

ZubDescStr ZubTextFilter::filter_whole_text(ZubTextFilter& filter, const ZubDescStr& text,
                                            int collect_mode, std::int64_t group_size)
{
    if (filter.is_identity())
        return text;
    // The length is filled in here because the collector never sees the text: a text of 1200 units
    // reserves 1200.
    if (collect_mode == 2 && group_size < 0)
        group_size = static_cast<std::int64_t>(text.is_empty() ? 0 : text.get_length());
    PieceCollector collector(collect_mode, group_size);
    filter.reset_filtering_state(0);
    if (!text.is_empty())
        collector.take_encoding(text.get_encoding());
    // The text is passed by value, so the filter empties a copy and the caller's string keeps its
    // content.
    collect_packets(filter, text, collector);
    filter.set_end_of_file();
    // This second run has to follow set_end_of_file, which lets the filter give out what it was
    // holding back for more input.
    collect_packets(filter, ZubDescStr(text.get_encoding()), collector);
    return collector.result(text.get_encoding());
}

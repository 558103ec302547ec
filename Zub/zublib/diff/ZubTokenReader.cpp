// ZubTokenReader: chunks of the source, the scan point, the token loop over the scanner
// and the pieces of a token.
#include "Zub/zublib/diff/ZubTokenReader.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"

void ZubTokenReader::set_source(const ZubSmartPtr<ZubTextEnumerator>& source)
{
    // A null source is stored as it is; read_next_chunk then reports the end of the text.
    m_source = source ? source->get_aligning_enumerator() : source;
    drop_chunk();
    // Clearing the decoder lets the first non-empty block of the new source choose the encoding
    // again.
    scanner.set_encoding_tool(ZubMbcsTool());
}

void ZubTokenReader::set_position(std::uint64_t position)
{
    drop_chunk();
    m_next_read_position = position;
}

std::uint64_t ZubTokenReader::get_position() const
{
    if (m_chunk.is_empty())
        return m_next_read_position;
    // The next read position is where the loaded chunk ends. With 300 there, a chunk of 100 units
    // and offset 30, the scan point is 230.
    return m_next_read_position - chunk_length() + m_offset;
}

bool ZubTokenReader::read_next_chunk()
{
    m_chunk = ZubDescStr();
    m_offset = 0;
    if (!m_source)
        return false;
    try
    {
        m_source->get_block_at_position(m_next_read_position, m_chunk);
    }
    catch (const ZubError&)
    {
        // A failing source reads as the end of the text.
        m_chunk = ZubDescStr();
    }
    // An empty or failed block adds 0, so the read position stays and a later call asks for the
    // same place again.
    m_next_read_position += chunk_length();
    if (m_chunk.is_empty())
        return false;
    // Only a decoder without a table is set, so later blocks do not change the encoding in the
    // middle of a text.
    if (scanner.encoding_tool().table() == nullptr)
        scanner.set_encoding_tool(ZubMbcsTool(m_chunk.get_table()));
    return true;
}

int ZubTokenReader::scan_token(int& token, int limit)
{
    scanner.begin_token();
    m_pieces.remove(0, m_pieces.nb_elem());
    if (m_chunk.is_empty() && !read_next_chunk())
        return scan_end;
    int budget = limit;
    std::uint32_t token_start = m_offset;
    bool stopped = false;
    for (;;)
    {
        std::uint32_t position = m_offset;
        stopped = scanner.step(m_chunk.get_data(), position, chunk_length() - m_offset, budget);
        m_offset = position;
        if (stopped)
            break;
        // The scanner wants more text, so the part read so far is stored now, before the chunk it
        // lies in is replaced.
        if (!add_piece(token_start, m_offset))
            return scan_no_room;
        if (m_offset < chunk_length())
        {
            // The scanner would not read the character at the chunk's end whole (an invalid
            // sequence it measures otherwise than the aligning enumerator): it goes on in a
            // copy joined to the next block, so that none of its units is lost.
            ZubDescStr tail;
            tail.assign_from(m_chunk, m_offset);
            if (!read_next_chunk())
            {
                // read_next_chunk has cleared the chunk, so the tail is put back; the scan point
                // then stays in front of the unread units.
                m_chunk = tail;
                m_offset = 0;
                break;
            }
            ZubDescStr joined = tail;
            if (!(joined += m_chunk))
                return scan_no_room;
            // The joined chunk still ends at the next read position, so get_position stays right
            // although the chunk is longer than the block read.
            m_chunk = joined;
        }
        else if (!read_next_chunk())
            break;
        // Units before this point are already stored as a piece, and the new chunk begins right
        // after them.
        token_start = 0;
    }
    // When the loop ended for lack of text, the last part was already added above; adding it again
    // would duplicate it.
    if (stopped && !add_piece(token_start, m_offset))
        return scan_no_room;
    // A used-up chunk is dropped so that the next call loads a block instead of scanning zero
    // units; the scan point does not change.
    if (m_offset >= chunk_length())
        drop_chunk();
    // A negative result means nothing was accepted; `token` is left untouched, but the pieces
    // still hold the text that was read.
    if (scanner.result() < 0)
        return scan_none;
    token = scanner.result();
    return scan_found;
}

std::uint32_t ZubTokenReader::chunk_length() const
{
    return m_chunk.is_empty() ? 0 : static_cast<std::uint32_t>(m_chunk.get_length());
}

void ZubTokenReader::drop_chunk()
{
    m_chunk = ZubDescStr();
    m_offset = 0;
}

bool ZubTokenReader::add_piece(std::uint32_t from, std::uint32_t to)
{
    // Empty ranges are skipped, so a token without text leaves no pieces and pieces_encoding gives
    // the unknown encoding.
    if (to <= from)
        return true;
    ZubDescStr piece;
    piece.assign_range(m_chunk, from, to);
    return m_pieces.push(piece) >= 0;
}

std::uint64_t ZubTokenReader::total_length() const
{
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < m_pieces.nb_elem(); ++i)
        total += m_pieces[i].get_length();
    return total;
}

EEncoding ZubTokenReader::pieces_encoding() const
{
    return m_pieces.is_empty() ? ZubEnc::unknown : m_pieces[0].get_encoding();
}

// The pieces are fed one by one to the line algorithm and the lines it returns are counted. For
// "a", LF, "bc" they start at 0 and 2, so there is 1 line end and the last line length is 4 - 2 =
// 2.
int ZubTokenReader::count_line_ends(std::uint64_t& last_line_length) const
{
    ZubTextBreaking::LineAlgorithm lines(true);
    lines.reset(0);
    std::uint64_t total = 0;
    std::uint64_t last_start = 0;
    std::uint32_t next = 0;
    int items = 0;
    for (;;)
    {
        std::uint64_t start = 0, end = 0;
        std::uint8_t type = 0;
        const int code = lines.get_next_item(start, end, type);
        if (code == 0)
        {
            ++items;
            last_start = start;
        }
        else if (code == 1039 && next < m_pieces.nb_elem())
        {
            // 1039 asks for the next piece, or for the end once all are given; the total therefore
            // covers every piece when the loop finishes.
            total += m_pieces[next].get_length();
            lines.continue_with_chunk(m_pieces[next++]);
        }
        else if (code == 1039)
            lines.add_end();
        else
            break;
    }
    last_line_length = total - last_start;
    return items - 1;
}

void ZubTokenReader::drop_last_pieces(std::uint32_t n)
{
    const std::uint32_t count = m_pieces.nb_elem();
    // Without this cap the unsigned count - n would wrap; with 3 pieces and n = 5 all 3 are
    // removed from index 0.
    if (n > count)
        n = count;
    m_pieces.remove(count - n, n);
}

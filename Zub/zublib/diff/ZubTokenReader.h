// ZubTokenReader: feeds the blocks of a text enumerator to a table-driven scanner and
// collects the text of each token as pieces of the blocks, even across block edges.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

// The scanner-independent part: the source, the current chunk with the scan point, the
// pieces of the current token.
//
// Units: positions and lengths are unsigned 64-bit code units of the text's encoding.
// Ownership: holds a reference on the (aligning) enumerator; pieces share the chunks'
// buffers and stay valid until the next `scan_token`. Threads: one thread. The
// enumerator's failures read as an empty block, that is as the end of the text.
class ZubTokenReaderBase
{
public:
    // Results of `scan_token`.
    enum EScanResult
    {
        scan_found = 0,  // a token was recognised; its id is given
        scan_none = 1,   // the scanner stopped without recognising a token
        scan_end = 2,    // no block at the scan point
        scan_no_room = 3 // a piece could not be stored
    };

    ZubTokenReaderBase() = default;
    ZubTokenReaderBase(const ZubTokenReaderBase&) = delete;
    ZubTokenReaderBase& operator=(const ZubTokenReaderBase&) = delete;

    // Keeps the enumerator, wrapped in the aligning enumerator when its blocks may cut a
    // character, so that no character is split between two chunks; the chunk is dropped.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& source);
    // Drops the chunk; scanning goes on at `position`.
    void set_position(std::uint64_t position);
    // The scan point.
    std::uint64_t get_position() const;
    // Loads the block at the next read position (its rest from there) as the chunk, the
    // scan point at its start. False when the block is empty (the text ended).
    bool read_next_chunk();

    // The pieces of the last token, in order.
    const CombStorage<ZubDescStr>& get_pieces() const { return m_pieces; }
    // Length of all pieces together.
    std::uint64_t total_length() const;
    // The encoding of the first piece, 0xFFFF when there is none.
    EEncoding pieces_encoding() const;
    // Line ends (LF, CR LF, lone CR) in the pieces taken as one text, and in
    // `last_line_length` the length of the text after the last line end.
    int count_line_ends(std::uint64_t& last_line_length) const;
    // Removes the last `n` pieces (all when there are fewer).
    void drop_last_pieces(std::uint32_t n);

protected:
    // Appends chunk units [from, to); false when it cannot be stored.
    bool add_piece(std::uint32_t from, std::uint32_t to);
    // The chunk's length in units (0 when none is loaded).
    std::uint32_t chunk_length() const;
    void drop_chunk();

    ZubSmartPtr<ZubTextEnumerator> m_source;
    // Position of the next block to read; all bits set until `set_position`.
    std::uint64_t m_next_read_position = ~std::uint64_t(0);
    // Unit offset of the scan point in the chunk.
    std::uint32_t m_offset = 0;
    // The current block; empty when none is loaded.
    ZubDescStr m_chunk;
    CombStorage<ZubDescStr> m_pieces;
};

// The reader over a scanner with the lexer table runtime's token interface:
//   ZubMbcsTool encoding_tool;   the decoder of the text (no table: not chosen yet)
//   int state, result, pending_units;   the token fields, reset before each token
//   bool step(const std::uint8_t* base, std::uint32_t& position, std::uint32_t available,
//             int& budget);
// `step` runs from unit `position` of `base` over at most `available` units and answers
// true when the token is complete (`result` its accept code, -1 for none) or false when
// the units ran out and the token goes on in the next chunk.
template <class Scanner>
class ZubTokenReader : public ZubTokenReaderBase
{
public:
    Scanner scanner;

    // As the base; the scanner's decoder is reset to no encoding.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& source)
    {
        ZubTokenReaderBase::set_source(source);
        scanner.encoding_tool = ZubMbcsTool();
    }
    // As the base; the scanner's decoder takes the first non-empty block's encoding.
    bool read_next_chunk()
    {
        const bool read = ZubTokenReaderBase::read_next_chunk();
        if (read && scanner.encoding_tool.table() == nullptr)
            scanner.encoding_tool = ZubMbcsTool(m_chunk.get_table());
        return read;
    }

    // Scans one token from the scan point, at most `limit` characters (-1: no limit).
    // Returns an EScanResult; with scan_found `token` receives the token's id. The token's
    // text is in the pieces, also for a token cut by the end of the text.
    int scan_token(int& token, int limit = -1)
    {
        scanner.state = 0;
        scanner.result = -1;
        scanner.pending_units = 0;
        m_pieces.remove(0, m_pieces.nb_elem());
        if (m_chunk.is_empty() && !read_next_chunk())
            return scan_end;
        int budget = limit;
        std::uint32_t token_start = m_offset;
        bool stopped = false;
        for (;;)
        {
            std::uint32_t position = m_offset;
            const std::uint32_t length = chunk_length();
            stopped = scanner.step(m_chunk.get_data(), position, length - m_offset, budget);
            m_offset = position;
            if (stopped)
                break;
            if (!add_piece(token_start, m_offset))
                return scan_no_room;
            if (!read_next_chunk())
                break;
            token_start = 0;
        }
        if (stopped && !add_piece(token_start, m_offset))
            return scan_no_room;
        if (m_offset >= chunk_length())
            drop_chunk();
        if (scanner.result < 0)
            return scan_none;
        token = scanner.result;
        return scan_found;
    }
};

// ZubTokenReader: feeds the blocks of a text enumerator to a table-driven scanner and
// collects the text of each token as pieces of the blocks, even across block edges.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

// The reader holds the source, the current chunk with the scan point, the pieces of the
// current token and the scanner, whose tables and mode its owner (the script lexer) sets.
//
// Units: positions and lengths are unsigned 64-bit code units of the text's encoding.
// Ownership: holds a reference on the (aligning) enumerator; pieces share the chunks'
// buffers and stay valid until the next `scan_token`. Threads: one thread. The
// enumerator's failures read as an empty block, that is as the end of the text.
class ZubTokenReader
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

    ZubTokenReader() = default;
    ZubTokenReader(const ZubTokenReader&) = delete;
    ZubTokenReader& operator=(const ZubTokenReader&) = delete;

    // The table-driven scanner; its tables, classifier and mode are the owner's to set.
    ZubLexerTableRunner scanner;

    // Keeps the enumerator, wrapped in the aligning enumerator when its blocks may cut a
    // character, so that no character is split between two chunks; the chunk is dropped and
    // the scanner's decoder reset to no encoding.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& source);
    // Drops the chunk; scanning goes on at `position`.
    void set_position(std::uint64_t position);
    // The scan point.
    std::uint64_t get_position() const;
    // Loads the block at the next read position (its rest from there) as the chunk, the
    // scan point at its start; the scanner's decoder takes the first non-empty block's
    // encoding. False when the block is empty (the text ended).
    bool read_next_chunk();
    // Whether a chunk is loaded.
    bool has_chunk() const { return !m_chunk.is_empty(); }
    // Scans one token from the scan point, at most `limit` characters (-1: no limit).
    // Returns an EScanResult; with scan_found `token` receives the token's id (the
    // scanner's accept code). The token's text is in the pieces, also for a token cut by
    // the end of the text.
    int scan_token(int& token, int limit = -1);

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

private:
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

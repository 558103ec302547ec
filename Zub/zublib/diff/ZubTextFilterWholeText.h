// ZubTextFilter::PieceCollector: gathers the pieces a filter produces over a whole text
// and joins them, without keeping millions of tiny strings.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubTextFilter.h"

#include <cstdint>

// Mode 1: each piece is kept as its own string; when more than `group_size` pieces follow
// the last merged string, they are joined into one string that replaces them, so the list
// holds one string per `group_size` pieces plus fewer than `group_size` recent ones. Mode 2:
// every piece is appended to one string, reserved for `group_size` characters at the first
// piece. Empty pieces are ignored. Lengths count code units of the pieces' encoding.
// Failures: ZubError 1001 from joining, 1024 when appending runs out of memory.
class ZubTextFilter::PieceCollector
{
public:
    // `group_size` -1 means 1000 in mode 1 and is given explicitly (the text's length) by
    // `filter_whole_text` in mode 2.
    PieceCollector(int collect_mode, std::int64_t group_size);

    // Sets the pieces' encoding (that of mode 2's reserved string) while it is not known.
    void take_encoding(EEncoding encoding);
    void add(const ZubDescStr& piece);
    // All pieces joined, in the encoding of the first piece; empty in `fallback` when none.
    ZubDescStr result(EEncoding fallback) const;

    // Mode 1: strings held, and pieces added after the last merged string.
    std::uint32_t string_count() const { return static_cast<std::uint32_t>(m_pieces.Count()); }
    std::uint32_t pieces_after_merge() const { return m_after_merge; }

private:
    EEncoding m_encoding = ZubEnc::unknown;
    std::uint32_t m_after_merge = 0;
    CZUBList<ZubDescStr> m_pieces;
    // Mode 2's string.
    ZubDescStr m_whole;
    bool m_whole_started = false;
    int m_mode;
    std::int64_t m_group_size;
};

// ZubTextCharReader: decodes the characters of a byte range one by one, never reading past
// its end.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/ZubMbcsTable.h"

#include <cstdint>

// A character cut by the range's end, or malformed, reads as ZUB_INVALID_CP one code unit
// long, as the breakers read it. Positions and lengths are bytes from `data`. Borrows the
// bytes; one thread.
struct ZubTextCharReader
{
    const ZubMbcsTable* table = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t end = 0;

    ZubTextCharReader() = default;
    ZubTextCharReader(const ZubMbcsTable* t, const std::uint8_t* d, std::uint32_t e)
        : table(t), data(d), end(e)
    {
    }
    // The whole of `text` (no table is needed for an empty one).
    explicit ZubTextCharReader(const ZubDescStr& text)
        : table(text.is_empty() ? nullptr : text.get_table()), data(text.get_data()),
          end(static_cast<std::uint32_t>(text.get_byte_length()))
    {
    }

    // True when the character at byte `at` (below `end`) needs bytes past the end.
    bool is_cut(std::uint32_t at) const
    {
        const std::uint32_t left = end - at;
        return table->get_lead_byte_offset() >= left ||
               1 + static_cast<std::uint32_t>(table->get_trail_count_at(data + at)) > left;
    }
    // The code point at byte `at` (below `end`) and its length in bytes (at least 1): a cut
    // or malformed character reads as ZUB_INVALID_CP, one code unit long (`at_within`).
    std::uint32_t read(std::uint32_t at, std::uint32_t& length) const
    {
        return table->iterator->at_within(data + at, end - at, length);
    }
    // The byte length of the character at `at` (below `end`).
    std::uint32_t step(std::uint32_t at) const
    {
        std::uint32_t length = 0;
        read(at, length);
        return length;
    }
};

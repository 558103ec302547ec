// Helpers of the breaker tests: items with their types, draining a breaker whole or chunk
// by chunk, and random chunkings of a text cut at its character boundaries.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

namespace vindle_test
{

struct TypedItem
{
    std::uint64_t start;
    std::uint64_t end;
    unsigned type;
    bool operator==(const TypedItem& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TypedItem& item)
{
    return out << "[" << item.start << "," << item.end << ")" << item.type;
}

// Items until the breaker answers something other than 0; `last` receives that answer.
inline std::vector<TypedItem> drain_items(ZubTextBreaking::Algorithm& breaker, int* last = nullptr)
{
    std::vector<TypedItem> items;
    for (;;)
    {
        std::uint64_t start = 99;
        std::uint64_t end = 99;
        std::uint8_t type = 99;
        const int code = breaker.get_next_item(start, end, type);
        if (code != 0)
        {
            if (last)
                *last = code;
            return items;
        }
        items.push_back({start, end, type});
    }
}

// All items of a whole text (`set_text`), checking that the end answers 1, twice.
inline std::vector<TypedItem> items_of(ZubTextBreaking::Algorithm& breaker, const ZubDescStr& text,
                                       std::uint64_t position = 0)
{
    breaker.set_text(text, position);
    int last = 0;
    std::vector<TypedItem> items = drain_items(breaker, &last);
    EXPECT_EQ(last, 1);
    std::uint64_t s, e;
    std::uint8_t t;
    EXPECT_EQ(breaker.get_next_item(s, e, t), 1);
    return items;
}

// All items of a text fed as the given chunks, each chunk's items ending with 1039.
inline std::vector<TypedItem> items_of_chunks(ZubTextBreaking::Algorithm& breaker,
                                              const std::vector<ZubDescStr>& chunks,
                                              std::uint64_t position = 0)
{
    breaker.reset(position);
    std::vector<TypedItem> items;
    for (const ZubDescStr& chunk : chunks)
    {
        breaker.continue_with_chunk(chunk);
        int last = 0;
        for (const TypedItem& item : drain_items(breaker, &last))
            items.push_back(item);
        EXPECT_EQ(last, 1039);
    }
    breaker.add_end();
    int last = 0;
    for (const TypedItem& item : drain_items(breaker, &last))
        items.push_back(item);
    EXPECT_EQ(last, 1);
    return items;
}

// Chunks of a text cut at character boundaries, as the string's own iterator steps (so
// invalid sequences are cut where a whole-text reader cuts them). Each chunk borrows a heap
// copy of exactly its bytes, so that a read past a chunk's end shows under the address
// sanitizer. `chars_per_chunk` 0 draws 0 to 3 characters per chunk (empty chunks
// included) from `random`.
struct CharChunks
{
    std::vector<std::unique_ptr<std::uint8_t[]>> storage;
    std::vector<ZubDescStr> chunks;

    CharChunks(const ZubDescStr& text, std::mt19937& random, std::size_t chars_per_chunk = 0)
    {
        std::vector<std::uint64_t> boundaries;
        const std::uint64_t length = text.get_length();
        if (length > 0)
        {
            ZubDescStr::Iterator it(text);
            const std::uint32_t bytes = static_cast<std::uint32_t>(text.get_byte_length());
            while (it.get_byte_position() < bytes)
            {
                boundaries.push_back(it.get_unit_position());
                ++it;
            }
        }
        boundaries.push_back(length);
        const std::uint32_t unit = length ? text.get_unit_size() : 1;
        for (std::uint64_t from = 0;;)
        {
            std::size_t count = chars_per_chunk
                                    ? chars_per_chunk
                                    : std::uniform_int_distribution<std::size_t>(0, 3)(random);
            auto next = std::upper_bound(boundaries.begin(), boundaries.end(), from);
            std::uint64_t to = from;
            while (count-- > 0 && next != boundaries.end())
                to = *next++;
            const std::size_t bytes = (to - from) * unit;
            storage.emplace_back(new std::uint8_t[bytes ? bytes : 1]);
            if (bytes != 0)
                std::memcpy(storage.back().get(), text.get_data() + from * unit, bytes);
            ZubDescStr chunk;
            chunk.set_static(storage.back().get(), bytes, text.get_encoding());
            chunks.push_back(chunk);
            if (to >= length)
                break;
            from = to;
        }
    }
};

} // namespace vindle_test

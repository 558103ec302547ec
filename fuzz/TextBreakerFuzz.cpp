// The word, character and whole-text breakers over arbitrary bytes: the text fed whole and
// fed in chunks must give the same items, contiguous and covering the text; a clone taken
// half-way must go on as its source; no read may leave a chunk (each chunk sits in a heap
// block of exactly its size).
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, Windows-1252),
// byte 1 the breaker, byte 2 the chunk size in characters (1 + value % 8), byte 3 the reset
// position; the rest is the text, cut to whole code units.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingNoBreakAlgorithm.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace ZubTextBreaking;

struct Item
{
    std::uint64_t start;
    std::uint64_t end;
    std::uint8_t type;
    bool operator==(const Item& other) const
    {
        return start == other.start && end == other.end && type == other.type;
    }
};

ZubSmartPtr<Algorithm> make_breaker(std::size_t kind)
{
    switch (kind)
    {
    case 0:
        return ZubSmartPtr<Algorithm>(new DefaultWordAlgorithm());
    case 1:
        return ZubSmartPtr<Algorithm>(new CharAlgorithm());
    default:
        return ZubSmartPtr<Algorithm>(new NoBreakAlgorithm());
    }
}

// Items until an answer other than 0; `last` receives it.
void drain(Algorithm& breaker, std::vector<Item>& items, int& last)
{
    for (;;)
    {
        Item item{0, 0, 0};
        last = breaker.get_next_item(item.start, item.end, item.type);
        if (last != 0)
            return;
        items.push_back(item);
    }
}

// Chunks of `per_chunk` characters as the breakers step (a malformed character is one
// unit), each in an exact heap block.
struct Chunks
{
    std::vector<std::unique_ptr<std::uint8_t[]>> storage;
    std::vector<ZubDescStr> chunks;

    Chunks(const ZubDescStr& text, std::size_t per_chunk)
    {
        const std::uint32_t bytes = static_cast<std::uint32_t>(text.get_byte_length());
        const IZubCPIteratorBase* iterator = bytes ? text.get_table()->iterator : nullptr;
        std::uint32_t from = 0;
        while (from < bytes)
        {
            std::uint32_t to = from;
            for (std::size_t n = 0; n < per_chunk && to < bytes; ++n)
                to += iterator->inc_within(text.get_data() + to, bytes - to);
            storage.emplace_back(new std::uint8_t[to - from]);
            std::memcpy(storage.back().get(), text.get_data() + from, to - from);
            ZubDescStr chunk;
            chunk.set_static(storage.back().get(), to - from, text.get_encoding());
            chunks.push_back(chunk);
            from = to;
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf16_be,
                                          ZubEnc::utf32_le, 1252};
    const EEncoding encoding = encodings[input.pick(5)];
    const std::size_t kind = input.pick(3);
    const std::size_t per_chunk = 1 + input.pick(8);
    const std::uint64_t position = input.byte();
    const std::string_view rest = input.rest();
    const std::uint32_t unit =
        static_cast<std::uint32_t>(ZubMbcsTool(encoding).table()->code_unit_size);
    const std::size_t bytes = rest.size() / unit * unit;

    // The whole text in an exact heap block.
    std::unique_ptr<std::uint8_t[]> whole_bytes(new std::uint8_t[bytes ? bytes : 1]);
    std::memcpy(whole_bytes.get(), rest.data(), bytes);
    ZubDescStr text;
    text.set_static(whole_bytes.get(), bytes, encoding);

    const ZubSmartPtr<Algorithm> breaker = make_breaker(kind);
    std::vector<Item> whole;
    int last = 0;
    breaker->set_text(text, position);
    drain(*breaker, whole, last);
    vindle_fuzz::check(last == 1, "a whole text ends with 1");
    std::uint64_t at = position;
    for (const Item& item : whole)
    {
        vindle_fuzz::check(item.start == at && item.start < item.end, "items are contiguous");
        at = item.end;
    }
    vindle_fuzz::check(at == position + bytes / unit, "items cover the text");

    const Chunks chunked(text, per_chunk);
    std::vector<Item> items;
    ZubSmartPtr<Algorithm> clone;
    std::vector<Item> from_clone;
    std::size_t clone_at_chunk = chunked.chunks.size() / 2;
    breaker->reset(position);
    for (std::size_t i = 0; i < chunked.chunks.size(); ++i)
    {
        breaker->continue_with_chunk(chunked.chunks[i]);
        drain(*breaker, items, last);
        vindle_fuzz::check(last == 1039, "a chunk ends with 1039");
        if (clone)
        {
            clone->continue_with_chunk(chunked.chunks[i]);
            drain(*clone, from_clone, last);
        }
        if (i == clone_at_chunk)
        {
            clone = breaker->clone();
            from_clone = items;
        }
    }
    breaker->add_end();
    drain(*breaker, items, last);
    vindle_fuzz::check(last == 1, "the end answers 1");
    vindle_fuzz::check(items == whole, "whole and chunked give the same items");
    if (clone)
    {
        clone->add_end();
        drain(*clone, from_clone, last);
        vindle_fuzz::check(from_clone == whole, "a clone goes on as its source");
    }
    return 0;
}

// Automaton tables read from compiled language descriptions: whatever the bytes, reading
// ends with tables or with ZubError 1090 (1024 on exhaustion) and empty tables; tables that
// read back run the matcher over text without leaving their arrays, and write back to the
// same bytes' tables.
//
// Input: byte 0 picks the integer mode (bit 0: packed) and how much text follows (bits
// 1..7: code points, 4 bytes each, at the end of the input); the rest is the stream.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
namespace A = Zub::Compiler::RegExpr::AFD;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool packed = data[0] & 1;
    std::size_t text_count = data[0] >> 1;
    if (text_count * 4 > size - 1)
        text_count = (size - 1) / 4;
    const std::size_t stream_size = size - 1 - text_count * 4;
    std::vector<std::uint32_t> text(text_count);
    if (text_count)
        std::memcpy(text.data(), data + 1 + stream_size, text_count * 4);

    ZubByteStream stream;
    stream.attach_memory(data + 1, stream_size);
    ZubBinarySerializer context;
    context.start(&stream, false);
    context.set_packed(packed);
    A::AutomatonTables tables;
    try
    {
        A::serialize_tables(tables, context);
    }
    catch (const ZubError& error)
    {
        vindle_fuzz::check(error.code() == 1090 || error.code() == 1024, "reading fails with 1090 or 1024",
                           error.code());
        vindle_fuzz::check(tables.transitions.entries.empty() && tables.charsets.entries.empty(),
                           "a failed read leaves the tables empty");
        return 0;
    }
    vindle_fuzz::check(context.is_packed() == packed, "reading restores the integer mode");

    A::Parser parser(tables);
    A::SMatchState match;
    for (std::uint32_t cp : text)
    {
        if (A::afd_step(parser, cp, 1, match))
            match = A::SMatchState();
    }
    std::u32string wide(text.begin(), text.end());
    const ZubDescStr s(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
    const std::uint32_t end = static_cast<std::uint32_t>(s.get_byte_length());
    ZubDescStr::Iterator cursor(s);
    std::int64_t budget = 1 << 20;
    while (cursor.get_byte_position() < end)
    {
        const std::uint32_t before = cursor.get_byte_position();
        A::SMatchState run;
        A::afd_run(parser, cursor, end, budget, run);
        if (cursor.get_byte_position() == before)
            ++cursor;
    }

    ZubByteStream out;
    ZubBinarySerializer writer;
    writer.start(&out, true);
    writer.set_packed(packed);
    A::serialize_tables(tables, writer);
    std::uint64_t length = 0;
    out.get_length(length);
    std::vector<std::uint8_t> bytes(length);
    if (length)
        out.read(0, bytes.data(), length);
    ZubByteStream again;
    again.attach_memory(bytes.data(), bytes.size());
    ZubBinarySerializer reader;
    reader.start(&again, false);
    reader.set_packed(packed);
    A::AutomatonTables copy;
    A::serialize_tables(copy, reader);
    vindle_fuzz::check(A::tables_equal(tables, copy), "tables written back read back equal");
    return 0;
}

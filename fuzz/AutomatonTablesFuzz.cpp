// Automaton tables read from compiled language descriptions: whatever the bytes, reading
// ends with tables or with ZubError 1090 (1024 on exhaustion) and empty tables; tables that
// read back run the matcher over text without leaving their arrays, and write back to the
// same bytes' tables.
//
// Input: as fuzz/FuzzSerialized.h splits it (integer mode, stream, code points to run over).
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSerialized.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace
{
namespace A = Zub::Compiler::RegExpr::AFD;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    vindle_fuzz::SerializedInput<std::uint32_t> input(data, size);
    const bool packed = input.packed;
    const std::vector<std::uint32_t>& text = input.text;
    ZubBinarySerializer& context = input.context;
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

    A::AutomatonTables copy;
    vindle_fuzz::write_and_read_back(tables, copy, packed, A::serialize_tables);
    vindle_fuzz::check(A::tables_equal(tables, copy), "tables written back read back equal");
    return 0;
}

// Parser table files read from untrusted bytes (serialize_parser_tables).
// Input: byte 0 bit 0 = packed mode; the rest = the file.
// Checks: reading raises nothing but 1090 (with inputs this small a 1024 can only come from
// a count allocated before it was bounded), leaves the set empty when it fails, and a set
// that reads back has every shift, goto and reduction inside its arrays and writes bytes
// that read back to an equal set.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubParserTables.h"

#include <cstdint>
#include <vector>

namespace
{
using namespace Zub::Compiler::LALR;
using vindle_fuzz::check;

// 0, or the code reading raised.
int read_tables(const uint8_t* data, size_t size, bool packed, SParserTables& tables)
{
    ZubByteStream stream;
    stream.attach_memory(data, size);
    ZubBinarySerializer context;
    context.start(&stream, false);
    context.set_packed(packed);
    try
    {
        serialize_parser_tables(tables, context);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}

std::vector<uint8_t> write_tables(SParserTables& tables, bool packed)
{
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.start(&stream, true);
    context.set_packed(packed);
    serialize_parser_tables(tables, context);
    uint64_t length = 0;
    stream.get_length(length);
    std::vector<uint8_t> bytes(length);
    if (length)
        stream.read(0, bytes.data(), length);
    return bytes;
}

bool inside(const SParserTables& tables)
{
    const std::uint32_t states = tables.action_table.row_count();
    const std::uint32_t rules = tables.rule_lengths.nb_elem();
    for (std::uint32_t i = 0; i < tables.action_table.entries.nb_elem(); ++i)
    {
        const std::uint32_t value = tables.action_table.entries[i].value;
        if ((value & STableEntry::k_reduce) ? (value & ~STableEntry::k_reduce) >= rules
                                            : value >= states)
            return false;
    }
    for (std::uint32_t i = 0; i < tables.goto_table.entries.nb_elem(); ++i)
    {
        if (tables.goto_table.entries[i].value >= states)
            return false;
    }
    for (std::uint32_t r = 0; r < rules; ++r)
    {
        if (tables.rule_left_sides[r] >= tables.goto_table.row_count())
            return false;
    }
    for (const SParserEntryTable* table : {&tables.action_table, &tables.goto_table})
    {
        for (std::uint32_t row = 0; row < table->row_count(); ++row)
        {
            if (table->row_offset(row) > table->row_offset(row + 1) ||
                table->row_offset(row + 1) > table->entries.nb_elem())
                return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    if (size < 1)
        return 0;
    const bool packed = data[0] & 1;
    SParserTables tables;
    const int code = read_tables(data + 1, size - 1, packed, tables);
    if (code != 0)
    {
        check(code == 1090, "reading failed with another code than 1090", code);
        check(tables.action_table.entries.nb_elem() == 0 && tables.rule_lengths.nb_elem() == 0 &&
                  tables.action_table.row_starts.nb_elem() == 0,
              "a refused file left tables behind");
        return 0;
    }
    check(inside(tables), "a table read back points outside its arrays");
    std::vector<uint8_t> bytes = write_tables(tables, packed);
    SParserTables again;
    check(read_tables(bytes.data(), bytes.size(), packed, again) == 0, "written tables refused");
    check(parser_tables_equal(tables, again), "written tables read back different");
    return 0;
}

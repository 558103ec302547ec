// Automaton tables in their serialised version 1, and the checks that make tables read
// from outside safe for the matcher.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"

namespace Zub::Compiler::RegExpr::AFD
{
namespace
{
// Writes automaton tables to a binary serializer and reads them back. Both directions exchange the
// same fields in the same order, so a change to one needs the same change in the other. Reading
// bounds each count, then verifies that classes, transition targets and page offsets stay inside
// the tables before the matcher may index with them. Bad input ends in an error 1090, and the
// tables being read are reset before it reaches the caller. Two entry points differ only in
// whether a read may yield empty tables.
[[noreturn]] void bad_tables(const char* why)
{
    throw ZubError(1090, why);
}

// Restores the context's integer mode on every way out.
struct PackedScope
{
    ZubBinarySerializer& context;
    bool previous;
    explicit PackedScope(ZubBinarySerializer& c) : context(c), previous(c.set_packed(true)) {}
    ~PackedScope() { context.set_packed(previous); }
};

// Reads a count and bounds it by the bytes left (every element takes at least one byte);
// where the stream cannot tell, elements are added as they arrive.
std::int32_t read_count(ZubBinarySerializer& context)
{
    std::int32_t count = 0;
    context.exchange(count);
    if (context.has_failed() || count < 0)
        bad_tables("automaton tables: truncated stream or negative count");
    std::uint64_t remaining = 0;
    // A count of 1000 with 40 bytes left is refused here, before any element is read.
    if (context.get_remaining(remaining) && static_cast<std::uint64_t>(count) > remaining)
        bad_tables("automaton tables: a count exceeds the bytes left");
    return count;
}

template <class T>
void read_array(ZubBinarySerializer& context, std::vector<T>& values, std::int32_t count)
{
    values.clear();
    for (std::int32_t i = 0; i < count; ++i)
    {
        T value{};
        context.exchange(value);
        if (context.has_failed())
            bad_tables("automaton tables: truncated stream");
        // Growing by one element at a time, with no reserve from count, ties memory use to what
        // the stream really delivers.
        values.push_back(value);
    }
}

// A class number as the matcher reads it (signed 16-bit) must index a column of a class.
bool valid_class(std::uint16_t value, std::int32_t columns)
{
    // Values from 0x8000 up turn negative and fail, however many columns there are.
    const std::int32_t c = static_cast<std::int16_t>(value);
    return c >= 0 && c < columns;
}

void check(const AutomatonTables& tables)
{
    const SCharSetsTable& t = tables.charsets;
    const std::int32_t columns = tables.transitions.columns;
    if (columns < 1)
        bad_tables("automaton tables: no column");
    const std::size_t row_size = std::size_t(columns) + 1;
    const std::vector<std::int32_t>& entries = tables.transitions.entries;
    if (entries.empty() || entries.size() % row_size != 0)
        bad_tables("automaton tables: transition entries are not whole rows");
    const std::uint64_t rows = entries.size() / row_size;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // The last word of a row is the state's action, not a target, so it is skipped; negative
        // words are stop codes and pass. With 3 columns and 8 entries there are 2 rows, so a 2 at
        // index 1 fails while a 2 at index 3 is an action.
        if (i % row_size != std::size_t(columns) && entries[i] >= 0 && std::uint64_t(entries[i]) >= rows)
            bad_tables("automaton tables: a transition targets no row");
    }
    // Classes index columns 0 .. columns - 1 (the last one the default class).
    if (!valid_class(t.default_class, columns))
        bad_tables("automaton tables: default class outside the columns");
    for (std::uint16_t c : t.entries)
    {
        if (!valid_class(c, columns))
            bad_tables("automaton tables: class outside the columns");
    }
    for (const SCharSetsTable::SMappingRange& r : t.ranges)
    {
        if (!valid_class(r.class_number, columns))
            bad_tables("automaton tables: range class outside the columns");
    }
    // These are the bounds of a table without classed code points. They must be let through here,
    // since as unsigned values lo exceeds hi and the next test would refuse them.
    if (t.lo == -1 && t.hi == 0 && t.entries.empty() && t.page_offsets.empty())
        return;
    const std::uint32_t lo = static_cast<std::uint32_t>(t.lo), hi = static_cast<std::uint32_t>(t.hi);
    if (lo > hi || static_cast<std::uint32_t>(t.base) != (lo & ~0xFFu) ||
        static_cast<std::uint32_t>(t.end) != (hi & ~0xFFu) + 256u)
        bad_tables("automaton tables: inconsistent class bounds");
    // Computed in 64 bits because end itself wraps to 0 when hi lies in the topmost 32-bit page.
    // For lo 0x141 and hi 0x305 the span is 768, or three pages.
    const std::uint64_t span = std::uint64_t(hi & ~0xFFu) + 256 - (lo & ~0xFFu);
    if (t.page_offsets.empty())
    {
        // A flat table is indexed by code point minus base, so it needs one entry for each code
        // point of the span.
        if (t.entries.size() != span)
            bad_tables("automaton tables: flat class table of the wrong size");
        return;
    }
    if (t.page_offsets.size() != span / 256 || t.entries.size() % 256 != 0)
        bad_tables("automaton tables: page count does not match the bounds");
    for (std::int64_t offset : t.page_offsets)
    {
        // Each offset must leave room for a whole page, because the matcher adds up to 255 to it.
        if (offset < 0 || offset % 256 != 0 || std::uint64_t(offset) + 256 > t.entries.size())
            bad_tables("automaton tables: page offset outside the entries");
    }
}

// Takes the tables by non-const reference because exchange serves both directions. The version,
// the entry count and the class entries go out in the context's own integer mode; the rest is
// packed.
void write(AutomatonTables& tables, ZubBinarySerializer& context)
{
    std::int16_t version = 1;
    context.exchange(version);
    SCharSetsTable& t = tables.charsets;
    std::int32_t count = static_cast<std::int32_t>(t.entries.size());
    context.exchange(count);
    for (std::uint16_t& e : t.entries)
        context.exchange(e);
    {
        PackedScope packed(context);
        context.exchange(t.default_class).exchange(t.lo).exchange(t.hi).exchange(t.base).exchange(t.end);
        count = static_cast<std::int32_t>(t.page_offsets.size());
        context.exchange(count);
        for (std::int64_t& offset : t.page_offsets)
        {
            // The copy gives exchange a long long to bind to, as std::int64_t can be a different
            // type of the same size.
            long long value = offset;
            context.exchange(value);
        }
        count = static_cast<std::int32_t>(t.ranges.size());
        context.exchange(count);
        for (SCharSetsTable::SMappingRange& r : t.ranges)
        {
            std::int32_t start = static_cast<std::int32_t>(r.start), length = static_cast<std::int32_t>(r.length);
            context.exchange(start).exchange(length).exchange(r.class_number);
        }
    }
    PackedScope packed(context);
    context.exchange(tables.transitions.columns);
    count = static_cast<std::int32_t>(tables.transitions.entries.size());
    context.exchange(count);
    for (std::int32_t& e : tables.transitions.entries)
    {
        // Negative words go out as their unsigned bit pattern, -1 as 0xFFFFFFFF, and read turns
        // them back.
        unsigned int value = static_cast<unsigned int>(e);
        context.exchange(value);
    }
}

void read(AutomatonTables& tables, ZubBinarySerializer& context, bool may_be_empty)
{
    std::int16_t version = 0;
    context.exchange(version);
    if (context.has_failed())
        bad_tables("automaton tables: truncated stream");
    if (version > 1)
        bad_tables("automaton tables: unknown version");
    SCharSetsTable& t = tables.charsets;
    // Read before the packed scope opens, as in write; moving it inside would decode the count and
    // entries in the wrong mode.
    read_array(context, t.entries, read_count(context));
    {
        PackedScope packed(context);
        context.exchange(t.default_class).exchange(t.lo).exchange(t.hi).exchange(t.base).exchange(t.end);
        const std::int32_t pages = read_count(context);
        t.page_offsets.clear();
        for (std::int32_t i = 0; i < pages; ++i)
        {
            long long value = 0;
            context.exchange(value);
            t.page_offsets.push_back(value);
        }
        const std::int32_t ranges = read_count(context);
        t.ranges.clear();
        // A failed stream ends the loop early, and the read_count for the transitions then throws,
        // so a partial list is not accepted.
        for (std::int32_t i = 0; i < ranges && !context.has_failed(); ++i)
        {
            std::int32_t start = 0, length = 0;
            std::uint16_t c = 0;
            context.exchange(start).exchange(length).exchange(c);
            t.ranges.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), c});
        }
    }
    PackedScope packed(context);
    context.exchange(tables.transitions.columns);
    const std::int32_t entries = read_count(context);
    std::vector<unsigned int> words;
    read_array(context, words, entries);
    tables.transitions.entries.assign(words.begin(), words.end());
    if (context.has_failed())
        bad_tables("automaton tables: truncated stream");
    // Has to come before check, which refuses tables with no column.
    if (may_be_empty && tables_empty(tables))
        return;
    check(tables);
}
} // namespace

// Every field must match, so tables that have no classed code points but do have transitions are
// not empty.
bool tables_empty(const AutomatonTables& tables)
{
    const SCharSetsTable& t = tables.charsets;
    return tables.transitions.columns == 0 && tables.transitions.entries.empty() && t.entries.empty() &&
           t.page_offsets.empty() && t.ranges.empty() && t.default_class == 0 && t.lo == -1 && t.hi == 0 &&
           t.base == 0 && t.end == 0;
}

namespace
{
void exchange_tables(AutomatonTables& tables, ZubBinarySerializer& context, bool may_be_empty)
{
    if (context.is_writing())
    {
        detail::out_of_memory_as_error("in RegExpr::AFD::serialize_tables", [&] { write(tables, context); });
        return;
    }
    try
    {
        detail::out_of_memory_as_error("in RegExpr::AFD::serialize_tables", [&] { read(tables, context, may_be_empty); });
    }
    catch (...)
    {
        // Drops whatever was read before the failure, so the caller is not left with half-filled
        // or unchecked tables.
        tables = AutomatonTables();
        throw;
    }
}
} // namespace

// Empty tables are refused on reading, with the "no column" error. Writing does not check them, so
// they can be written here but only read back by serialize_optional_tables.
void serialize_tables(AutomatonTables& tables, ZubBinarySerializer& context)
{
    exchange_tables(tables, context, false);
}

void serialize_optional_tables(AutomatonTables& tables, ZubBinarySerializer& context)
{
    exchange_tables(tables, context, true);
}
} // namespace Zub::Compiler::RegExpr::AFD

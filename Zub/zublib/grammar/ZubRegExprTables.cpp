// Automaton tables: the class table in shared 256-entry pages, table comparison, and the
// table-driven longest-match matcher.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"

#include <array>
#include <map>

namespace Zub::Compiler::RegExpr::AFD
{
// Turns a partition of code points into a paged class table, and runs an automaton over text with
// it. Building stores one 256-entry page per block of code points and keeps equal pages once.
// Matching maps a code point to a class, then state and class to a transition word: zero or more
// is the next state, -1 is no transition, and -2 or less ends the match and holds its action. The
// match state carries the latest recorded action and its length from call to call.
void build_charsets_table(const CharSetMap& partition, const std::vector<std::int32_t>* class_map,
                          const std::vector<bool>* keep, AutomatonTables& tables, AutomatonDump* dump)
{
    SCharSetsTable& table = tables.charsets;
    table = SCharSetsTable();
    std::int32_t classes = partition.class_count();
    if (class_map && keep)
        classes = static_cast<std::int32_t>(std::count(keep->begin(), keep->end(), true));
    // Classes are numbered from 0, so the default class takes the next number: with 5 classes of
    // which keep marks 3, it is 3.
    const std::uint16_t default_class = static_cast<std::uint16_t>(classes);
    table.default_class = default_class;

    // Pieces with a class, in the final class numbers.
    std::vector<CharSetMap::SPiece> pieces;
    for (const CharSetMap::SPiece& piece : partition.pieces())
    {
        if (piece.class_number < 0)
            continue;
        const std::int32_t c = class_map ? (*class_map)[piece.class_number] : piece.class_number;
        // Renumbering can give neighbours the same class. Joined, 0x100-0x17F and 0x180-0x1FF
        // become one piece that covers its block whole and takes the uniform route below.
        if (!pieces.empty() && pieces.back().end == piece.start && pieces.back().class_number == c)
            pieces.back().end = piece.end;
        else
            pieces.push_back({piece.start, piece.end, c});
    }
    if (!pieces.empty())
    {
        const std::uint32_t lo = static_cast<std::uint32_t>(pieces.front().start);
        const std::uint32_t hi = static_cast<std::uint32_t>(pieces.back().end - 1);
        table.lo = static_cast<std::int32_t>(lo);
        table.hi = static_cast<std::int32_t>(hi);
        // base is lo rounded down to its page, end the first code point after hi's page: lo 0x141
        // and hi 0x305 give 0x100 and 0x400, three pages.
        table.base = static_cast<std::int32_t>(lo & ~0xFFu);
        table.end = static_cast<std::int32_t>((hi & ~0xFFu) + 256u);

        using Page = std::array<std::uint16_t, 256>;
        std::map<Page, std::int64_t> known;
        std::map<std::int32_t, std::int64_t> uniform;
        std::vector<std::int64_t> offsets;
        bool flat = true;
        std::size_t p = 0;
        // Pieces cover only classed code points: the gaps keep the default class.
        auto add_page = [&](const Page& page)
        {
            auto [it, added] = known.emplace(page, static_cast<std::int64_t>(table.entries.size()));
            if (added)
                table.entries.insert(table.entries.end(), page.begin(), page.end());
            return it->second;
        };
        for (std::uint64_t block = lo >> 8; block <= (hi >> 8); ++block)
        {
            const std::uint64_t first = block << 8, last = first + 256;
            // Pieces and blocks both ascend, so p never goes back; a piece that reaches into the
            // next block stays current.
            while (p < pieces.size() && pieces[p].end <= first)
                ++p;
            std::int64_t offset;
            if (p < pieces.size() && pieces[p].start <= first && pieces[p].end >= last)
            {
                const std::int32_t c = pieces[p].class_number;
                auto found = uniform.find(c);
                if (found == uniform.end())
                {
                    Page page;
                    page.fill(static_cast<std::uint16_t>(c));
                    found = uniform.emplace(c, add_page(page)).first;
                }
                offset = found->second;
            }
            else
            {
                Page page;
                page.fill(default_class);
                for (std::size_t q = p; q < pieces.size() && pieces[q].start < last; ++q)
                {
                    for (std::uint64_t cp = std::max(first, pieces[q].start); cp < std::min(last, pieces[q].end); ++cp)
                        page[cp - first] = static_cast<std::uint16_t>(pieces[q].class_number);
                }
                offset = add_page(page);
            }
            // Flat means that page n starts at n * 256, so entries can be indexed directly. Pages
            // A, B, A get offsets 0, 256, 0; the third is not 512, so the offsets are kept.
            if (offset != static_cast<std::int64_t>(offsets.size()) * 256)
                flat = false;
            offsets.push_back(offset);
        }
        if (!flat)
            table.page_offsets.swap(offsets);
    }

    if (dump && dump->wants_dump(0))
    {
        for (std::int32_t j = 0; j < classes; ++j)
        {
            std::uint64_t count = 0;
            for (const CharSetMap::SPiece& piece : pieces)
                count += piece.class_number == j ? piece.end - piece.start : 0;
            dump->on_class_size(j, count);
            for (const CharSetMap::SPiece& piece : pieces)
            {
                for (std::uint64_t cp = piece.start; piece.class_number == j && cp < piece.end; ++cp)
                    dump->on_class_member(j, static_cast<std::uint32_t>(cp));
            }
        }
    }
}

bool transitions_equal(const TransitionsTable& a, const TransitionsTable& b)
{
    return a.columns == b.columns && a.entries == b.entries;
}

// Compares layout, not meaning: a flat and a paged table that give the same classes count as
// different.
bool tables_equal(const AutomatonTables& a, const AutomatonTables& b)
{
    const SCharSetsTable& x = a.charsets;
    const SCharSetsTable& y = b.charsets;
    if (x.entries != y.entries || x.page_offsets != y.page_offsets || x.default_class != y.default_class ||
        x.lo != y.lo || x.hi != y.hi || x.base != y.base || x.end != y.end || x.ranges.size() != y.ranges.size())
        return false;
    for (std::size_t i = 0; i < x.ranges.size(); ++i)
    {
        if (x.ranges[i].start != y.ranges[i].start || x.ranges[i].length != y.ranges[i].length ||
            x.ranges[i].class_number != y.ranges[i].class_number)
            return false;
    }
    return transitions_equal(a.transitions, b.transitions);
}

std::int32_t afd_class_of(const Parser& parser, std::uint32_t code_point)
{
    const SCharSetsTable& table = parser.tables->charsets;
    const std::int32_t default_class = static_cast<std::int16_t>(table.default_class);
    // A table without classed code points has lo -1 and hi 0; as unsigned bounds they exclude
    // every code point, so entries is not touched.
    if (code_point < static_cast<std::uint32_t>(table.lo) || code_point > static_cast<std::uint32_t>(table.hi))
        return default_class;
    if (code_point >= static_cast<std::uint32_t>(table.end))
    {
        // Reached only when end is not above hi. Subtracting start first avoids the wrap that
        // start + length could have.
        for (const SCharSetsTable::SMappingRange& range : table.ranges)
        {
            if (range.start <= code_point && code_point - range.start < range.length)
                return static_cast<std::int16_t>(range.class_number);
        }
        return default_class;
    }
    // With base 0x400, code point 0x512 gives i = 0x112: page 1, slot 0x12.
    const std::uint32_t i = code_point - static_cast<std::uint32_t>(table.base);
    if (table.page_offsets.empty())
        return static_cast<std::int16_t>(table.entries[i]);
    return static_cast<std::int16_t>(table.entries[table.page_offsets[i >> 8] + (i & 0xFF)]);
}

namespace
{
// Each state owns a row of columns + 1 words, one per class and then its action. With 3 columns,
// state 2 and class 1 read entry 9, and the action of state 2 is entry 11. The state must not be
// negative.
std::int32_t target_of(const Parser& parser, std::int32_t state, std::int32_t class_number)
{
    const TransitionsTable& t = parser.tables->transitions;
    return t.entries[std::size_t(state) * (t.columns + 1) + class_number];
}

std::int32_t action_of(const Parser& parser, std::int32_t state)
{
    const TransitionsTable& t = parser.tables->transitions;
    return t.entries[std::size_t(state) * (t.columns + 1) + t.columns];
}

// The sign is tested first because a negative word such as -1 has the bit set as well.
bool is_recorded(std::int32_t word)
{
    return word >= 0 && (word & k_recorded_bit) != 0;
}

// Bit 22 is a flag of accepting words only; an inside-token word keeps its value.
std::int32_t without_recorded_bit(std::int32_t word)
{
    return word > 0 ? (word & ~k_recorded_bit) : word;
}
} // namespace

bool afd_step(const Parser& parser, std::uint32_t code_point, std::uint32_t units, SMatchState& match)
{
    const std::int32_t previous = match.state;
    const std::int32_t t = target_of(parser, previous, afd_class_of(parser, code_point));
    match.state = t;
    if (t <= -2)
    {
        // A word of -2 means action 0 and -5 means action 3; the offset keeps -1 free for "no
        // transition".
        match.action = -t - 2;
        return true;
    }
    // A negative t selects no row, so without a transition the action is that of the state before
    // this code point.
    const std::int32_t a = action_of(parser, t >= 0 ? t : previous);
    if (is_recorded(a))
        match.recorded = a;
    match.action = without_recorded_bit(a);
    if (match.recorded >= 0)
        match.length += units;
    return t < 0;
}

// Unlike afd_step, leaves match.state at the last valid state when a transition is negative. A
// refused code point stays unread under the cursor. False means that end_byte or the budget was
// reached, and the same match can be continued.
bool afd_run(const Parser& parser, ZubDescStr::Iterator& cursor, std::uint32_t end_byte, std::int64_t& budget,
             SMatchState& match)
{
    const std::uint32_t unit_size = static_cast<std::uint32_t>(cursor.get_table()->code_unit_size);
    std::int32_t t = match.state;
    bool stopped = false;
    while (cursor.get_byte_position() < end_byte)
    {
        const std::uint32_t code_point = *cursor;
        t = target_of(parser, match.state, afd_class_of(parser, code_point));
        if (t < 0)
        {
            stopped = true;
            break;
        }
        const std::uint32_t before = cursor.get_byte_position();
        ++cursor;
        match.state = t;
        const std::int32_t a = action_of(parser, t);
        match.action = a;
        if (is_recorded(a))
        {
            // Restarting here makes length the code units read past the latest recorded state:
            // recorded after "ab", then reading "cd" gives 2.
            match.recorded = a;
            match.length = 0;
        }
        else if (match.recorded >= 0)
            match.length += (cursor.get_byte_position() - before) / unit_size;
        // Tested after the decrement, so a budget that starts at 0 or below does not end the loop
        // here.
        if (--budget == 0)
            break;
    }
    if (!stopped || t == -1)
        match.action = without_recorded_bit(action_of(parser, match.state));
    else
    {
        ++cursor;
        match.action = -t - 2;
    }
    return stopped;
}

// A word of -2 or less counts as a step too, since it accepts the code point and ends the match.
bool afd_can_step(const Parser& parser, std::int32_t state, std::uint32_t code_point)
{
    return target_of(parser, state, afd_class_of(parser, code_point)) != -1;
}

// Undoes the -2 offset of negative action words, so -2 gives 0. The recorded bit is not removed
// here; afd_step and afd_run have already done that.
std::int32_t afd_decode_action(std::int32_t action)
{
    if (action <= -2)
        return -action - 2;
    if (action == -1)
        return -1;
    return action & ~k_certain_bit;
}

std::int32_t afd_recorded_result(const SMatchState& match, std::uint64_t& length)
{
    length = match.length;
    // The code alone: a recorded word may carry the certain bit too.
    return match.recorded >= 0 ? (match.recorded & ~(k_recorded_bit | k_certain_bit)) : match.recorded;
}

// Any recorded action rules out certainty. The sign is tested before the bit because -1 has every
// bit set.
bool afd_is_certain(const SMatchState& match)
{
    return match.recorded < 0 && (match.action <= -2 || (match.action >= 0 && (match.action & k_certain_bit) != 0));
}
} // namespace Zub::Compiler::RegExpr::AFD

// Executable descriptions in their binary form (version 1) and their equality. The form is
// read from outside and its tables feed matchers and parsers that trust their indexes, so
// reading checks every count against the bytes left before allocating and every index
// before the description is handed back.
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubNFAProgram.h"

#include <algorithm>
#include <new>

namespace Zub::Compiler::GlobalObjectsScanner
{
namespace L = LexicalAnalysis;

namespace
{
// Moves executable descriptions and lists of them to and from a serializer context, and compares
// two descriptions part by part. An Exchange wraps the context and picks the direction, and one
// run of exchange functions serves both reading and writing, so the order of the calls is itself
// the stored layout. On a read, counts, flags and state kinds are tested as they arrive, and
// references between parts wait for validate, which runs once everything is in. Failures leave as
// ZubError exceptions, 1090 being raised here, and SExecutableDescription::serialize empties a
// half-read description before passing them on.
[[noreturn]] void bad_form(const char* why)
{
    throw ZubError(1090, why);
}

// The primitive codings of the form over one context, in either direction.
class Exchange
{
public:
    // The direction is taken from the context once and then stays fixed for the life of the
    // Exchange.
    explicit Exchange(ZubBinarySerializer& context) : m_context(context), m_reading(!context.is_writing()) {}

    bool reading() const { return m_reading; }
    ZubBinarySerializer& context() { return m_context; }

    // Reading: the stream held every value so far.
    void check()
    {
        if (m_reading && m_context.has_failed())
            bad_form("scanner description: truncated or malformed stream");
    }
    void u16(std::uint16_t& value)
    {
        m_context.exchange(value);
        check();
    }
    void u32(std::uint32_t& value)
    {
        m_context.exchange(value);
        check();
    }
    // A signed field written as its unsigned 32-bit pattern.
    void u32(std::int32_t& value)
    {
        // The value keeps its bit pattern in both directions: -1 goes out as 0xFFFFFFFF and comes
        // back as -1.
        std::uint32_t pattern = std::uint32_t(value);
        u32(pattern);
        value = std::int32_t(pattern);
    }
    void i32(std::int32_t& value)
    {
        m_context.exchange(value);
        check();
    }
    void flag(bool& value)
    {
        std::uint8_t byte = value ? 1 : 0;
        m_context.exchange(byte);
        check();
        // Tested only after check, so a stream that ends here is reported as truncated and not as
        // a bad flag. The byte is 0 or 1 by construction when writing, so this can only fire on a
        // read.
        if (byte > 1)
            bad_form("scanner description: a flag is neither 0 nor 1");
        value = byte != 0;
    }
    void text(ZubDescStr& value)
    {
        // A read starts from an empty string, so earlier content of the target does not carry
        // over.
        if (m_reading)
            value = ZubDescStr();
        m_context.exchange(value);
        check();
    }
    // The count of an array of `size` elements; reading refuses a count the bytes left
    // cannot hold at `least` bytes (fixed mode; one byte packed) per element.
    std::uint32_t count(std::size_t size, unsigned least)
    {
        std::uint32_t n = std::uint32_t(size);
        u32(n);
        std::uint64_t remaining = 0;
        // In packed mode a number's size varies with its value, so only one byte per element can
        // be assumed.
        const unsigned per_element = m_context.is_packed() ? 1 : least;
        // Dividing the bytes left, instead of multiplying the count, cannot overflow. With 100
        // bytes left and a minimum of 14, 100 / 14 gives 7, so a count of 8 is refused. When
        // get_remaining returns false the test is skipped, and the element-by-element growth in
        // array is then what limits memory. A minimum larger than the smallest real element would
        // refuse valid streams; a smaller one merely makes the test looser.
        if (m_reading && m_context.get_remaining(remaining) && n > remaining / per_element)
            bad_form("scanner description: a count exceeds the bytes left");
        return n;
    }
    // An array: count, then each element through `element`. Reading appends elements one by
    // one, so memory follows the bytes that arrive.
    template <class T, class Element>
    void array(std::vector<T>& values, unsigned least, Element&& element)
    {
        const std::uint32_t n = count(values.size(), least);
        if (!m_reading)
        {
            for (T& value : values)
                element(value);
            return;
        }
        // Reading replaces the old elements; it does not append to them.
        values.clear();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The element is created first and filled in place, so an exception from element
            // leaves a partly read one at the end. SExecutableDescription::serialize clears that
            // up by emptying the whole description.
            values.emplace_back();
            element(values.back());
        }
    }
    void texts(std::vector<ZubDescStr>& values)
    {
        array(values, 8, [this](ZubDescStr& t) { text(t); });
    }

private:
    ZubBinarySerializer& m_context;
    const bool m_reading;
};

// In fixed mode the smallest part takes 17 bytes: two integers of 4, a flag of 1 and a text of at
// least 8. That is the minimum exchange passes for part_extractions, so a change of the fields
// here has to be matched there.
void exchange_part(Exchange& x, L::STokenPartExtraction& part)
{
    x.i32(part.start);
    x.i32(part.end);
    x.flag(part.trim);
    x.text(part.trim_characters);
}

// next_state is only carried here; whether it names an existing lexer state is left to validate,
// as is the range of kind.
void exchange_action(Exchange& x, L::STokenAction& action)
{
    x.i32(action.next_state);
    x.i32(action.kind);
    x.u32(action.token);
    x.text(action.trigger_tokens);
    x.text(action.cancel_tokens);
    x.flag(action.flag);
    x.flag(action.mirror);
    exchange_part(x, action.part);
}

// The kind comes first because it decides what follows the common fields: kind 0 is followed by
// deterministic tables and ends there, kind 1 by an NFA program with six flags and two values.
void exchange_state(Exchange& x, L::SExecutableLexerState& state)
{
    x.i32(state.kind);
    // Refused at once, since the rest of the state could not be laid out for another kind and
    // every later field would be read from the wrong place.
    if (x.reading() && state.kind != 0 && state.kind != 1)
        bad_form("scanner description: a lexer state of unknown kind");
    x.text(state.name);
    x.flag(state.flag);
    x.flag(state.further_flag);
    x.u32(state.integers[0]);
    // The third integer is stored before the second. Putting these calls in index order would swap
    // the two values of descriptions already stored.
    x.u32(state.integers[2]);
    x.u32(state.integers[1]);
    if (state.kind == 0)
    {
        RegExpr::AFD::serialize_tables(state.tables, x.context());
        return;
    }
    RegExpr::NFA::SProgram::serialize(state.program, x.context());
    // The program was exchanged directly on the context, past the checks of Exchange, so a stream
    // that failed inside it is caught here before the flags are read.
    x.check();
    // The order of the pointers is the stored order of the flags, and it differs from the order in
    // which same_state compares them.
    for (bool* flag : {&state.option, &state.no_publish, &state.has_lead_expression, &state.has_end_expression,
                       &state.capture_lexeme, &state.capture_part})
        x.flag(*flag);
    x.u32(state.body_value);
    x.u32(state.end_value);
}

// The fixed size is 12 bytes: two indexes of 2, two flags of 1 and three bounds of 2. The indexes
// and bounds point into lists that are read later, so validate checks them.
void exchange_renaming(Exchange& x, SExecutableTokenRenaming& renaming)
{
    x.u16(renaming.name_index);
    x.u16(renaming.second_name_index);
    x.flag(renaming.first_flag);
    x.flag(renaming.second_flag);
    for (std::uint16_t& value : renaming.values)
        x.u16(value);
}

// Rows 13, 15 and 18: an automaton that may be absent.
void exchange_automaton(Exchange& x, RegExpr::AFD::AutomatonTables& tables)
{
    RegExpr::AFD::serialize_optional_tables(tables, x.context());
}

// ---- Checks of a description read from outside -----------------------------------------

bool lexer_groups_inside(const LALR::SParserTables& tables, std::size_t states)
{
    // An empty table passes; with no lexer states at all, any entry fails.
    for (std::uint32_t i = 0; i < tables.lexer_groups.nb_elem(); ++i)
    {
        if (tables.lexer_groups[i] >= states)
            return false;
    }
    return true;
}

// Every accepting code of the automaton (state words and immediate accepts) below `limit`.
bool accepting_codes_below(const RegExpr::AFD::AutomatonTables& tables, std::size_t limit)
{
    // Each row holds one entry per column and then the state word, so the stride is columns + 1.
    // With 3 columns the state words sit at indexes 3, 7, 11 and so on.
    const std::int32_t columns = tables.transitions.columns;
    const std::vector<std::int32_t>& entries = tables.transitions.entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        std::int32_t code = -1;
        // A state word of 0 or more carries an encoded accept action; a negative one accepts
        // nothing.
        if (i % (std::size_t(columns) + 1) == std::size_t(columns))
            code = entries[i] >= 0 ? RegExpr::AFD::afd_decode_action(entries[i]) : -1;
        else if (entries[i] <= -2)
            code = -(entries[i] + 2);
        if (code >= 0 && std::size_t(code) >= limit)
            return false;
    }
    return true;
}

// Checks the references between parts of a complete description. It has to wait until all parts
// are read, because actions point at states, renamings at names and tokens, and scope deductions
// at the rule lengths of the parser tables. The first violation raises 1090.
void validate(const SExecutableDescription& d)
{
    const std::size_t states = d.lexer.states.size();
    for (const L::STokenAction& action : d.lexer.actions)
    {
        if (action.kind < L::ak_now || action.kind > L::ak_push)
            bad_form("scanner description: a token action of unknown kind");
        // Negative targets down to k_pop_state are special values and pass; a target of 0 or more
        // must index an existing state.
        if (action.next_state < L::k_pop_state ||
            (action.next_state >= 0 && std::size_t(action.next_state) >= states))
            bad_form("scanner description: a token action goes to no lexer state");
    }
    for (const SExecutableTokenRenaming& renaming : d.renamings)
    {
        // The first name is required, while the second may be k_no_name. That exemption has to be
        // tested explicitly, as the marker would otherwise be taken for an index.
        if (renaming.name_index >= d.renaming_names.size() ||
            (renaming.second_name_index != SExecutableTokenRenaming::k_no_name &&
             renaming.second_name_index >= d.renaming_names.size()))
            bad_form("scanner description: a renaming names no text");
        // The bounds must not decrease and the last may equal the list size. With 5 tokens, 2, 3,
        // 5 passes and gives the ranges [2, 3) and [3, 5), while 2, 3, 6 is refused. Equal bounds
        // are an empty range.
        if (renaming.values[0] > renaming.values[1] || renaming.values[1] > renaming.values[2] ||
            renaming.values[2] > d.renaming_tokens.size())
            bad_form("scanner description: a renaming's token ranges leave the token list");
    }
    if (!lexer_groups_inside(d.parser_tables, states))
        bad_form("scanner description: a parser state names no lexer state");
    for (const SExecutableDescription::SPerPivot& pivot : d.per_pivot)
    {
        if (!lexer_groups_inside(pivot, states))
            bad_form("scanner description: a parser state names no lexer state");
    }
    // An accepting code is used as an index into per_pivot, so without pivot tables the automaton
    // may not accept anything. An absent automaton without entries passes.
    if (!accepting_codes_below(d.pivot_automaton, d.per_pivot.size()))
        bad_form("scanner description: the pivot automaton accepts a pivot without tables");
    const FixedStorageS<unsigned>& lengths = d.parser_tables.rule_lengths;
    for (std::size_t i = 0; i < d.scope_deductions.size(); ++i)
    {
        const SExecutableDescription::SScopeDeduction& s = d.scope_deductions[i];
        // The order of the tests matters: the rule is proved to be a valid index before lengths is
        // read with it, and 0 <= first <= end makes the unsigned cast of end harmless. For a rule
        // of length 3, end may be 3, meaning the end of the right side, but not 4; first equal to
        // end is allowed.
        if (s.rule < 0 || std::uint32_t(s.rule) >= lengths.nb_elem() || s.first < 0 || s.first > s.end ||
            std::uint32_t(s.end) > lengths[std::uint32_t(s.rule)])
            bad_form("scanner description: a scope deduction leaves its rule");
        // Comparing neighbours is enough to prove the whole list sorted. Entries with the same
        // rule and scope pass, since neither orders before the other. Scopes compare as unsigned,
        // so within a rule scope -1 belongs after scope 5.
        if (i > 0 && SExecutableDescription::SScopeDeduction::OrderByRule()(s, d.scope_deductions[i - 1]))
            bad_form("scanner description: scope deductions out of order");
    }
}

// Every call is one step of the stored layout, so adding, removing or moving one makes existing
// streams unreadable unless the version tells the forms apart. The numbers passed to array are the
// fixed-mode minimum sizes that count uses.
void exchange(Exchange& x, SExecutableDescription& d)
{
    std::uint16_t version = 1;
    x.u16(version);
    if (version > 1)
        bad_form("scanner description: a newer version");
    x.u32(d.lexer.error_handling.error_token);
    x.flag(d.lexer.error_handling.accept_partial);
    x.array(d.lexer.states, 14, [&](L::SExecutableLexerState& s) { exchange_state(x, s); });
    x.array(d.lexer.actions, 36, [&](L::STokenAction& a) { exchange_action(x, a); });
    x.texts(d.first_texts);
    x.array(d.renamings, 12, [&](SExecutableTokenRenaming& r) { exchange_renaming(x, r); });
    x.array(d.renaming_tokens, 4, [&](std::uint32_t& t) { x.u32(t); });
    x.array(d.part_extractions, 17, [&](L::STokenPartExtraction& p) { exchange_part(x, p); });
    x.texts(d.renaming_names);
    x.i32(d.scan_mode);
    x.flag(d.carried_flag);
    exchange_automaton(x, d.pivot_automaton);
    x.array(d.per_pivot, 22, [&](SExecutableDescription::SPerPivot& p) { LALR::serialize_parser_tables(p, x.context()); });
    exchange_automaton(x, d.start_automaton);
    x.i32(d.backtrack);
    x.flag(d.backtrack_flag);
    exchange_automaton(x, d.reverse_automaton);
    // The setting is stored on both sides of the reverse automaton. Writing emits the same value
    // twice; on a read the second copy goes into a local and must agree with the first.
    std::int32_t backtrack_again = d.backtrack;
    x.i32(backtrack_again);
    if (backtrack_again != d.backtrack)
        bad_form("scanner description: two different backtrack settings");
    // Read before the scope deductions are checked, because their rule indexes and positions are
    // measured against these rule lengths.
    LALR::serialize_parser_tables(d.parser_tables, x.context());
    // Scope deductions are compact whatever the context's mode; their flag is not stored.
    const std::uint32_t deductions = x.count(d.scope_deductions.size(), 1);
    {
        // The count was exchanged in the context's own mode; only the elements are packed.
        // set_packed hands back the former mode, which must be restored on both ways out, or the
        // texts that follow and whatever the caller exchanges next would use the wrong coding.
        const bool previous = x.context().set_packed(true);
        try
        {
            if (x.reading())
                d.scope_deductions.clear();
            for (std::uint32_t i = 0; i < deductions; ++i)
            {
                // Reading grows the vector just ahead of the index, so memory follows the data;
                // writing finds the element already there.
                if (x.reading())
                    d.scope_deductions.emplace_back();
                SExecutableDescription::SScopeDeduction& s = d.scope_deductions[i];
                x.i32(s.rule);
                x.i32(s.scope);
                x.i32(s.first);
                x.i32(s.end);
            }
        }
        catch (...)
        {
            x.context().set_packed(previous);
            throw;
        }
        x.context().set_packed(previous);
    }
    x.texts(d.second_texts);
    // Runs only on reads, after the last part, so a description being written is not checked.
    if (x.reading())
        validate(d);
}

bool same_texts(const std::vector<ZubDescStr>& a, const std::vector<ZubDescStr>& b)
{
    // The form of std::equal with both ends also compares lengths, so a list that is a prefix of
    // the other is not equal to it.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_text);
}

bool same_part(const L::STokenPartExtraction& a, const L::STokenPartExtraction& b)
{
    return a.start == b.start && a.end == b.end && a.trim == b.trim && same_text(a.trim_characters, b.trim_characters);
}

bool same_action(const L::STokenAction& a, const L::STokenAction& b)
{
    return a.next_state == b.next_state && a.token == b.token && a.kind == b.kind &&
           same_text(a.trigger_tokens, b.trigger_tokens) && same_text(a.cancel_tokens, b.cancel_tokens) &&
           same_part(a.part, b.part) && a.flag == b.flag && a.mirror == b.mirror;
}

bool same_state(const L::SExecutableLexerState& a, const L::SExecutableLexerState& b)
{
    // All fields take part whatever the kind, including the program fields that the stored form
    // leaves out for kind 0.
    return a.kind == b.kind && same_text(a.name, b.name) && a.flag == b.flag &&
           RegExpr::AFD::tables_equal(a.tables, b.tables) && a.program == b.program &&
           a.has_lead_expression == b.has_lead_expression && a.has_end_expression == b.has_end_expression &&
           a.no_publish == b.no_publish && a.capture_lexeme == b.capture_lexeme && a.capture_part == b.capture_part &&
           a.body_value == b.body_value && a.end_value == b.end_value && a.option == b.option &&
           a.further_flag == b.further_flag && std::equal(std::begin(a.integers), std::end(a.integers), b.integers);
}

bool same_deduction(const SExecutableDescription::SScopeDeduction& a, const SExecutableDescription::SScopeDeduction& b)
{
    // The flag is left out because it is not stored; comparing it could make a description differ
    // from its own copy read back.
    return a.rule == b.rule && a.scope == b.scope && a.first == b.first && a.end == b.end;
}
} // namespace

bool same_text(const ZubDescStr& a, const ZubDescStr& b)
{
    // Equal bytes under different encoding numbers count as different texts.
    return a.get_encoding() == b.get_encoding() && a.has_same_bytes(b);
}

void SExecutableDescription::serialize(ZubBinarySerializer& context)
{
    Exchange x(context);
    if (!x.reading())
    {
        // A failed write passes its exception on and does not empty the description.
        exchange(x, *this);
        return;
    }
    try
    {
        exchange(x, *this);
    }
    catch (const std::bad_alloc&)
    {
        *this = SExecutableDescription();
        // Exhausted memory gets its own code. This handler has to stand before the general one,
        // which would otherwise let std::bad_alloc out unchanged.
        throw ZubError(1024, "while reading a scanner description");
    }
    catch (...)
    {
        *this = SExecutableDescription();
        // The original exception goes on, so its code and message reach the caller.
        throw;
    }
}

bool SExecutableDescription::operator==(const SExecutableDescription& o) const
{
    // Lists are compared position by position. Scope deductions with the same rule and scope may
    // be sorted either way round, so two descriptions differing only in that order are unequal.
    const L::SLexerErrorHandling& e = lexer.error_handling;
    return e.error_token == o.lexer.error_handling.error_token &&
           e.accept_partial == o.lexer.error_handling.accept_partial &&
           std::equal(lexer.states.begin(), lexer.states.end(), o.lexer.states.begin(), o.lexer.states.end(),
                      same_state) &&
           std::equal(lexer.actions.begin(), lexer.actions.end(), o.lexer.actions.begin(), o.lexer.actions.end(),
                      same_action) &&
           same_texts(first_texts, o.first_texts) && renamings == o.renamings && renaming_tokens == o.renaming_tokens &&
           std::equal(part_extractions.begin(), part_extractions.end(), o.part_extractions.begin(),
                      o.part_extractions.end(), same_part) &&
           same_texts(renaming_names, o.renaming_names) && scan_mode == o.scan_mode && carried_flag == o.carried_flag &&
           RegExpr::AFD::tables_equal(pivot_automaton, o.pivot_automaton) &&
           std::equal(per_pivot.begin(), per_pivot.end(), o.per_pivot.begin(), o.per_pivot.end(),
                      LALR::parser_tables_equal) &&
           pivot_set == o.pivot_set && RegExpr::AFD::tables_equal(start_automaton, o.start_automaton) &&
           start_set == o.start_set && backtrack == o.backtrack && backtrack_flag == o.backtrack_flag &&
           RegExpr::AFD::tables_equal(reverse_automaton, o.reverse_automaton) && reverse_set == o.reverse_set &&
           LALR::parser_tables_equal(parser_tables, o.parser_tables) &&
           std::equal(scope_deductions.begin(), scope_deductions.end(), o.scope_deductions.begin(),
                      o.scope_deductions.end(), same_deduction) &&
           same_texts(second_texts, o.second_texts);
}

void serialize_descriptions(std::list<SExecutableDescription>& list, ZubBinarySerializer& context)
{
    Exchange x(context);
    std::uint16_t version = 1;
    x.u16(version);
    if (version > 1)
        bad_form("scanner descriptions: a newer version");
    // The list has its own version and count, and each description then repeats a version of its
    // own.
    const std::uint32_t n = x.count(list.size(), 40);
    if (!x.reading())
    {
        for (SExecutableDescription& description : list)
            description.serialize(context);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        try
        {
            // Kept in a separate try block: if this allocation fails nothing was appended, and the
            // pop_back below would remove a description that was read completely.
            list.emplace_back();
        }
        catch (const std::bad_alloc&)
        {
            throw ZubError(1024, "while reading scanner descriptions");
        }
        try
        {
            list.back().serialize(context);
        }
        catch (...)
        {
            // Removes only the description that failed, which serialize has already emptied.
            // Entries the list held before the call also stay.
            list.pop_back();
            throw;
        }
    }
}
} // namespace Zub::Compiler::GlobalObjectsScanner

// Zub::Compiler::RegExpr::NFA: programs compiled from canonical RegExpr trees (kept sets),
// run by a thread-list simulation that advances every live alternative in step over the
// text, with the priorities of a backtracking matcher and with capture slots.
//
// Two run-time extensions: literal placeholders (a character standing for a whole text,
// expanded into a copy of the program when a lexer state is entered) and dynamic character
// sets (a character code whose membership a test object decides per character).
//
// Failures are ZubError codes: 1003 for a tree the compiler cannot take or a dynamic set
// that cannot be tested, 1024 when memory runs out, 1090 for a stored program that is not
// one. Runners, thread lists and capture arrays belong to one thread.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Zub::Compiler::RegExpr::NFA
{
enum EInstructionKind : std::uint8_t
{
    ik_character = 1, // one character equal to value
    ik_set = 2,       // one character of the program's set number value
    ik_class = 3,     // one character of general category value
    ik_dynamic = 4,   // one character the dynamic-set test accepts for code value
    ik_match = 5,
    ik_jump = 6,      // continue at target
    ik_split = 7,     // next and target; flag 1: target first
    ik_any = 8,       // any character
    ik_save = 9       // position into capture slot `slot`, then next
};

struct Instruction
{
    std::uint8_t kind = 0;
    std::uint8_t flag = 0;
    std::uint16_t slot = 0;
    std::uint32_t value = 0;
    std::int32_t target = 0;
};

// Character codes [first, end) that stand for dynamic sets.
struct SCodeRange
{
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    bool contains(std::uint32_t code) const { return code >= first && code < end; }
};

// A placeholder character and the text it stands for; the length in characters is
// computed once (-1 until then).
struct SLiteralPlaceholder
{
    std::uint32_t code = 0;
    ZubDescStr text;
    std::int32_t length = -1;
};

// What a runner reads: instructions, slot count, set tables (borrowed).
struct SProgramView
{
    const Instruction* instructions = nullptr;
    std::uint32_t instruction_count = 0;
    std::uint16_t slot_count = 0;
    const std::uint32_t* set_ends = nullptr;
    std::uint32_t set_end_count = 0;
    const std::uint32_t* bounds = nullptr;
    std::uint32_t bound_count = 0;
};

struct SProgram
{
    FixedStorageS<Instruction> instructions;
    std::uint16_t slot_count = 0;
    // Entry k: index in bounds just after the last bound of set k.
    FixedStorageS<unsigned int> set_ends;
    // Per set in code order, its ranges as ascending half-open pairs low, high + 1.
    FixedStorageS<unsigned int> bounds;

    // Set codes by set object (keyed by its address while one build runs).
    using TCharSetPtrToCode = std::unordered_map<const CharSet*, std::int32_t>;

    // Compiles a canonical tree (canonicalize_keep_sets): characters in `dynamic_codes`
    // become dynamic sets. Kinds 0, 1, 9, 10, 11 (or unknown) raise 1003.
    static void build(const Node* root, SProgram& program, SCodeRange dynamic_codes);
    // Copies the source's instructions into `destination` with every placeholder character
    // replaced by the characters of its text (an empty text removes the instruction; a
    // target pointing at it then points at the next one); `slot_count` receives the
    // source's. The caller views the destination with the source's set tables.
    static void expand_placeholders(const SProgram& source, SLiteralPlaceholder* placeholders, int count,
                                    FixedStorageS<Instruction>& destination, std::uint16_t& slot_count);
    // Writes or reads. Reading a truncated stream leaves the arrays not yet read empty; a
    // count beyond the bytes left or a program whose targets, sets or bounds a runner could
    // read outside its arrays raises 1090 and leaves the program empty.
    static void serialize(SProgram& program, ZubBinarySerializer& context);

    // The view of this program (instructions and sets).
    SProgramView view() const;
    bool operator==(const SProgram& other) const;
};

using CaptureArray = Zub::CopyOnWrite::CopyOnWriteArray<unsigned long long, Zub::CopyOnWrite::NoThreadSafety>;

class Parser
{
public:
    class DynamicCharSetTest
    {
    public:
        virtual bool test(std::uint32_t code, std::uint32_t character) = 0;

    protected:
        ~DynamicCharSetTest() = default;
    };

    struct Thread
    {
        CaptureArray captures;
        std::uint32_t instruction = 0;
    };

    struct SThreadList
    {
        std::vector<Thread> threads;
        std::uint32_t count = 0;
    };

    struct SThreadLists
    {
        SThreadList current;
        SThreadList next;
        std::uint64_t position = 0;
        // Per instruction, the position at which it last entered a list.
        FixedStorageS<unsigned long long> markers;
        // Where the last match seen ended (the position at which its thread reached the
        // match instruction); all ones until a match is seen.
        std::uint64_t match_end = ~0ull;
        // Pending additions of add_thread (kept to avoid allocating per step).
        std::vector<Thread> pending;
    };

    Parser() = default;
    void setup(const SProgramView& view, DynamicCharSetTest* test);
    // Resets the lists for this program and adds the first thread at `position`.
    void start(SThreadLists& lists, std::uint64_t position);
    // One character (-1 after the end of the text) ending at `position`; `match` receives
    // the captures of the last match seen. True when no thread is left.
    bool step(std::uint64_t position, std::int32_t character, CaptureArray& match, SThreadLists& lists);

    const SProgramView& view() const { return m_view; }

private:
    void add_thread(SThreadList& list, Thread&& thread, std::uint64_t position, SThreadLists& lists);
    bool accepts(const Instruction& instruction, std::int32_t character);

    SProgramView m_view;
    const Instruction* m_instructions = nullptr;
    std::uint32_t m_count = 0;
    DynamicCharSetTest* m_test = nullptr;
};

// The dynamic sets of a lexer state: code first + k accepts the characters of text k,
// code first_negated + k every other character.
class TrivialDynamicCharSetTest : public Parser::DynamicCharSetTest
{
public:
    void setup(const ZubDescStr* texts, std::uint32_t count, std::uint32_t first_code,
               std::uint32_t first_negated_code);
    // Codes outside both ranges raise 1003 "dynamic character set with code 0x… does not
    // exist".
    bool test(std::uint32_t code, std::uint32_t character) override;

private:
    const ZubDescStr* m_texts = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_first = 0;
    std::uint32_t m_first_negated = 0;
};

// Membership in half-open ascending bounds [begin, end): found at an even index, or not
// found with an odd insertion index.
bool in_bounds(const std::uint32_t* begin, const std::uint32_t* end, std::uint32_t character);
} // namespace Zub::Compiler::RegExpr::NFA

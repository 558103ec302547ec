// NFA programs read from compiled language descriptions: whatever the bytes, reading ends
// with a program or with ZubError 1090 (1024 on exhaustion) and an empty program; a program
// that reads back runs over text (with a dynamic-set test) without leaving its arrays and
// writes back to bytes that read back equal.
//
// Input: as fuzz/FuzzSerialized.h splits it (integer mode, stream, code points to run over).
#include "Zub/zublib/grammar/ZubNFAProgram.h"

#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSerialized.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace
{
namespace N = Zub::Compiler::RegExpr::NFA;

// Codes 0xE003 .. 0xE006 test membership in "<[", any other code is refused (1003).
struct STest : N::Parser::DynamicCharSetTest
{
    bool test(std::uint32_t code, std::uint32_t character) override
    {
        if (code < 0xE003 || code > 0xE006)
            throw ZubError(1003, "no such dynamic set");
        return (character == '<' || character == '[') == (code < 0xE005);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    vindle_fuzz::SerializedInput<std::int32_t> input(data, size);
    const bool packed = input.packed;
    const std::vector<std::int32_t>& text = input.text;
    ZubBinarySerializer& context = input.context;
    N::SProgram program;
    try
    {
        N::SProgram::serialize(program, context);
    }
    catch (const ZubError& error)
    {
        vindle_fuzz::check(error.code() == 1090 || error.code() == 1024, "reading fails with 1090 or 1024",
                           error.code());
        vindle_fuzz::check(program.instructions.nb_elem() == 0 && program.bounds.nb_elem() == 0,
                           "a failed read leaves the program empty");
        return 0;
    }
    vindle_fuzz::check(context.is_packed() == packed, "reading restores the integer mode");

    // Also a read cut short, whose instructions may name sets it no longer has.
    {
        STest test;
        N::Parser parser;
        parser.setup(program.view(), &test);
        N::Parser::SThreadLists lists;
        N::CaptureArray match;
        try
        {
            parser.start(lists, 0);
            std::uint64_t position = 0;
            bool done = false;
            for (std::int32_t c : text)
            {
                if ((done = parser.step(++position, c & 0x7FFFFFFF, match, lists)))
                    break;
            }
            if (!done)
                parser.step(position, -1, match, lists);
        }
        catch (const ZubError& error)
        {
            vindle_fuzz::check(error.code() == 1003, "a run fails only on an unknown dynamic set", error.code());
        }
    }

    N::SProgram copy;
    try
    {
        vindle_fuzz::write_and_read_back(program, copy, packed, N::SProgram::serialize);
    }
    catch (const ZubError&)
    {
        // A program cut before its set tables may name sets it no longer has.
        vindle_fuzz::check(context.has_failed(), "a complete program written back reads back");
        return 0;
    }
    if (!context.has_failed())
        vindle_fuzz::check(copy == program, "a program written back reads back equal");
    return 0;
}

// Executable scanner descriptions read from outside: whatever the bytes, reading ends with a
// description or with ZubError 1090 (1024 on exhaustion) and an empty description; a
// description that reads back lexes text (its matchers, NFA programs and actions staying
// inside their tables) and scans it with renamings tracked and parsers started at the start
// and at pivots of every kind (a stuck lexer ends the scan with 1003, never a hang), its
// parser tables name lexer states it has, and it writes back to bytes that read back equal.
//
// Input: as fuzz/FuzzSerialized.h splits it (integer mode, stream, code points to lex).
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"
#include "Zub/zublib/grammar/ZubScannerParsing.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "fuzz/FuzzSerialized.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace
{
namespace S = Zub::Compiler::GlobalObjectsScanner;
namespace L = Zub::Compiler::LexicalAnalysis;
namespace P = Zub::Compiler::GlobalObjectsScanner::Parser;

// The code points as UTF-8 (surrogates and values above U+10FFFF as U+FFFD).
ZubDescStr text_of(const std::vector<std::int32_t>& code_points)
{
    std::string bytes;
    for (std::int32_t value : code_points)
    {
        std::uint32_t c = std::uint32_t(value) & 0x1FFFFF;
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            c = 0xFFFD;
        if (c < 0x80)
            bytes += char(c);
        else if (c < 0x800)
            bytes += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            bytes += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            bytes += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                      char(0x80 | (c & 0x3F))};
    }
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

void lex(const S::SExecutableDescription& d, const ZubDescStr& text)
{
    if (d.lexer.states.empty())
        return;
    ZubSmartPtr<ZubTextEnumerator> enumerator(new ZubDescStrTextEnumerator(text));
    L::MultiStateParser parser;
    try
    {
        parser.init(d.lexer, enumerator.pointer());
        std::int32_t token = 0, kind = 0;
        // A state left by no action may yield empty lexemes for ever: the count is bounded.
        for (int n = 0; n < 4096 && parser.next_token(token, kind); ++n)
        {
        }
    }
    catch (const ZubError& error)
    {
        // Descriptions the lexer finds inconsistent at run time (an NFA state entered without
        // a lexeme, a dynamic set it does not have) stop it with 1003.
        vindle_fuzz::check(error.code() == 1003 || error.code() == 1024, "lexing fails with 1003 or 1024",
                           error.code());
    }
}
struct Text : P::ITextProvider
{
    ZubDescStr text;
    ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() override
    {
        return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(text));
    }
};

void scan(const S::SExecutableDescription& d, const ZubDescStr& text)
{
    if (d.lexer.states.empty())
        return;
    std::vector<Zub::Compiler::LALR::SParserInitialization::SDescriptor> pivots;
    P::SParsingTables tables = P::view_of(d, pivots);
    tables.parse_from_start = true;
    tables.always_look_for_pivots = true;
    P::ScanListener listener;
    S::UserInterfaceRenamer::Dump renamer;
    tables.listener = &listener;
    tables.renamer_dump = &renamer;
    Text provider;
    provider.text = text;
    ZubSmartPtr<ZubContinuation> continuation;
    try
    {
        P::scan(tables, provider, {0, 1, 1, 0}, continuation);
    }
    catch (const ZubError& error)
    {
        vindle_fuzz::check(error.code() == 1003 || error.code() == 1024, "scanning fails with 1003 or 1024",
                           error.code());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    if (size == 0)
        return 0;
    vindle_fuzz::SerializedInput<std::int32_t> input(data, size);
    S::SExecutableDescription d;
    try
    {
        d.serialize(input.context);
    }
    catch (const ZubError& error)
    {
        vindle_fuzz::check(error.code() == 1090 || error.code() == 1024, "reading fails with 1090 or 1024",
                           error.code());
        vindle_fuzz::check(d == S::SExecutableDescription(), "a failed read leaves the description empty");
        return 0;
    }
    vindle_fuzz::check(input.context.is_packed() == input.packed, "reading restores the integer mode");
    for (std::uint32_t i = 0; i < d.parser_tables.lexer_groups.nb_elem(); ++i)
        vindle_fuzz::check(d.parser_tables.lexer_groups[i] < d.lexer.states.size(),
                           "a parser state names a lexer state the description has");
    lex(d, text_of(input.text));
    scan(d, text_of(input.text));

    S::SExecutableDescription copy;
    vindle_fuzz::write_and_read_back(d, copy, input.packed,
                                     [](S::SExecutableDescription& x, ZubBinarySerializer& c) { x.serialize(c); });
    vindle_fuzz::check(copy == d, "a description written back reads back equal");
    return 0;
}

// The lexer table runner over arbitrary bytes: scanning a text whole and fed in chunks must
// give the same tokens, and no read may leave the chunk (each chunk sits in a heap block of
// exactly its size).
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, Windows-1252),
// byte 1 the chunk size in code units (1 + value % 16), byte 2 the budget per token (0: no
// limit, else 1 + value % 8); the rest is the text, cut to whole code units.
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"

#include "fuzz/FuzzSupport.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const std::int8_t k_matrix[] = {1, 2, 3, -7, -1, -1, 1, 1, -1, -1, -1, 1,
                                -1, 2, -1, -1, -1, 2, -1, -1, 3, -1, -1, 3};

std::array<std::uint8_t, 256> make_class_map()
{
    std::array<std::uint8_t, 256> map;
    map.fill(4);
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = 0;
    map[0xE9] = 0;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 1;
    map[' '] = map[10] = 2;
    map['+'] = 3;
    return map;
}
const std::array<std::uint8_t, 256> k_class_map = make_class_map();

std::uint8_t classify(std::uint32_t code_point, void*)
{
    return code_point == 0x2028 ? 10 : code_point > 0xFFFF ? 0x61 : 128;
}

struct Token
{
    std::uint32_t end;
    int result;
};

// Tokens of `units` code units of `text`, fed `chunk` units at a time (a character cut by a
// chunk's end is handed over again with the next chunk, as an aligning reader does).
std::vector<Token> scan(ZubLexerTableRunner& runner, const std::uint8_t* text,
                        std::uint32_t units, std::uint32_t unit_size, std::uint32_t chunk,
                        int budget_per_token)
{
    std::vector<Token> tokens;
    std::uint32_t position = 0;
    while (position < units)
    {
        runner.begin_token();
        int budget = budget_per_token;
        const std::uint32_t token_start = position;
        bool done = false;
        bool cut_at_end = false;
        std::uint32_t end = std::min(units, position + chunk);
        while (!done && position < units)
        {
            const std::size_t bytes = static_cast<std::size_t>(end - position) * unit_size;
            auto block = std::make_unique<std::uint8_t[]>(bytes);
            std::memcpy(block.get(), text + static_cast<std::size_t>(position) * unit_size, bytes);
            std::uint32_t local = 0;
            done = runner.step(block.get(), local, end - position, budget);
            position += local;
            if (done)
                break;
            if (position < end)
            {
                if (end == units)
                {
                    cut_at_end = true; // a character cut by the end of the text
                    break;
                }
                end = std::min(units, end + chunk); // hand the cut character over again
            }
            else
            {
                end = std::min(units, position + chunk);
            }
        }
        vindle_fuzz::check(position >= token_start, "the position never goes back");
        if (position == token_start)
        {
            vindle_fuzz::check(runner.result() < 0 || cut_at_end,
                               "a token without progress matched nothing");
            tokens.push_back({position, -1});
            ++position; // skip one unit, as owners skip what matches nothing
        }
        else
        {
            tokens.push_back({position, runner.result()});
        }
    }
    return tokens;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf16_be,
                                          ZubEnc::utf32_le, 1252};
    const EEncoding encoding = encodings[input.pick(5)];
    const auto chunk = static_cast<std::uint32_t>(1 + input.byte() % 16);
    const std::uint8_t budget_byte = input.byte();
    const int budget = budget_byte == 0 ? -1 : 1 + budget_byte % 8;

    static const std::int8_t* const matrices[] = {k_matrix};
    static const std::uint8_t* const maps[] = {k_class_map.data()};
    static const int columns[] = {6};
    static const SLexerTableSet set = {matrices, maps, columns, 0, 1, 0, nullptr};
    ZubLexerTableRunner runner;
    runner.init(set, classify, nullptr, 254);
    runner.set_encoding_tool(ZubMbcsTool(encoding));
    const auto unit_size = static_cast<std::uint32_t>(runner.encoding_tool().table()->code_unit_size);

    const std::string_view rest = input.rest();
    const auto units = static_cast<std::uint32_t>(rest.size() / unit_size);
    const auto* text = reinterpret_cast<const std::uint8_t*>(rest.data());
    const auto whole = scan(runner, text, units, unit_size, units ? units : 1, budget);
    const auto chunked = scan(runner, text, units, unit_size, chunk, budget);
    vindle_fuzz::check(whole.size() == chunked.size(), "whole and chunked give as many tokens");
    for (std::size_t i = 0; i < whole.size() && i < chunked.size(); ++i)
    {
        vindle_fuzz::check(whole[i].end == chunked[i].end && whole[i].result == chunked[i].result,
                           "whole and chunked give the same tokens");
    }
    return 0;
}

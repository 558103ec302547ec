// Text arrays (ZubTextArray) broken into lines by the line breaker, whole and in chunks,
// and walked with their code-point iterator.
// Input: byte 0 = encoding (index into aligned_encodings); byte 1 = chunk size (1..64
// bytes, rounded up to whole code units); byte 2 bit 0 = breaker without the final empty
// line; the rest = the text (cut to whole code units).
// Checks: the breaker gives the lines a plain model finds (line ends LF, CR LF or a lone CR,
// seen in code units whatever surrounds them), the same whole and in chunks; the array holds
// those lines whole and in chunks; its iterator walks forward to the end and back to the
// start in a bounded number of steps, moving every time and never leaving the text, and
// stepping back fails only with 1023 (an invalid sequence).
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <vector>

namespace
{
using vindle_fuzz::check;
using vindle_fuzz::SItem;

std::vector<SItem> model_lines(const std::vector<uint32_t>& units, bool final_empty_line)
{
    std::vector<SItem> lines;
    uint64_t start = 0;
    for (uint64_t i = 0; i < units.size(); ++i)
    {
        uint64_t end = 0;
        if (units[i] == '\n')
            end = i + 1;
        else if (units[i] == '\r')
            end = i + 1 < units.size() && units[i + 1] == '\n' ? i + 2 : i + 1;
        else
            continue;
        lines.push_back({start, end, 0});
        start = end;
        i = end - 1;
    }
    if (start < units.size())
        lines.push_back({start, units.size(), 0});
    else if (final_empty_line)
        lines.push_back({start, start, 0});
    return lines;
}

std::vector<SItem> tokens_of(const ZubTextArray& array)
{
    std::vector<SItem> tokens;
    ZubTextArray::UsageCtxt cursor;
    for (uint32_t i = 0; i < array.get_token_count(); ++i)
    {
        SItem item;
        array.get_token_raw_positions(cursor, i, item.start, item.end, item.type);
        tokens.push_back(item);
    }
    return tokens;
}

void walk(const ZubTextArray& array)
{
    const uint64_t length = array.get_length();
    ZubTextArray::TextIterator it(array, 0, length);
    uint64_t steps = 0;
    while (!it.is_end())
    {
        check(it.get_position() < length, "the iterator stays inside the text");
        (void)*it;
        const uint64_t before = it.get_position();
        ++it;
        check(it.get_position() > before, "a step forward moves");
        check(++steps <= length, "walking forward ends");
    }
    check(it.get_position() == length, "walking forward ends at the end");
    steps = 0;
    try
    {
        while (!it.is_start())
        {
            const uint64_t before = it.get_position();
            --it;
            check(it.get_position() < before, "a step back moves");
            check(++steps <= length, "walking back ends");
        }
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1023, "stepping back fails only on an invalid sequence", error.code());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::aligned_encodings);
    const size_t chunk_size = 1 + input.pick(64);
    const bool final_empty_line = !input.flag();
    const std::string_view bytes = vindle_fuzz::whole_units(input.rest(), encoding);
    const ZubDescStr text = vindle_fuzz::text_of(bytes, encoding);
    const std::vector<ZubDescStr> pieces = vindle_fuzz::chunk_strings(bytes, chunk_size, encoding);

    const std::vector<SItem> expected = model_lines(vindle_fuzz::units_of(bytes, encoding), final_empty_line);
    ZubSmartPtr<ZubTextBreaking::Algorithm> breaker(new ZubTextBreaking::LineAlgorithm(final_empty_line));
    int code = 0;
    check(vindle_fuzz::break_into_items(*breaker, {text}, 0, code) == expected && code == 0,
          "the line breaker finds the lines of the model", code);
    check(vindle_fuzz::break_into_items(*breaker, pieces, 0, code) == expected && code == 0,
          "the line breaker finds the same lines in chunks", code);

    try
    {
        ZubTextArray whole;
        whole.set_algorithm(breaker);
        check(whole.set_text(text).code() == 0, "an array takes a small text");
        check(tokens_of(whole) == expected, "an array holds the lines of its text");
        walk(whole);

        ZubTextArray chunked;
        chunked.set_algorithm(breaker);
        for (const ZubDescStr& piece : pieces)
            check(chunked.add_chunk(piece).code() == 0, "an array takes a chunk");
        check(chunked.rebreak().code() == 0, "an array breaks its chunks");
        check(tokens_of(chunked) == expected, "an array holds the same lines in chunks");
        walk(chunked);
    }
    catch (const ZubError& error)
    {
        check(false, "a text array throws nothing here", error.code());
    }
    return 0;
}

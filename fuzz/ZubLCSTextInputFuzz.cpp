// Line equality over arbitrary line texts: the cursor, keys, comparisons and significant
// text must never fail on any bytes, switches, columns or lines filter; a line equals
// itself; and without side filters two lines that compare equal (and agree on ending with
// a line end) share their key, as the LCS engine's hashing requires.
//
// Input: byte 0 the six switches (bits 0..5), byte 1 the encoding (UTF-8, Latin-1,
// UTF-16LE), byte 2 the columns to ignore, byte 3 the lines filter and its mode; the rest
// is two lines separated by the first 0xFF byte.
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "fuzz/FuzzSupport.h"

#include <string>

namespace
{
ZubDescStr line_of(std::string_view bytes, EEncoding encoding)
{
    if (encoding == EEncoding(65563) && bytes.size() % 2)
        bytes.remove_suffix(1);
    return ZubDescStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoding);
}

bool ends_with_line_end(const ZubDescStr& line)
{
    const uint64_t length = line.get_length();
    if (length == 0)
        return false;
    const uint32_t last = line.get_char_at(length - 1);
    return last == 10 || last == 13;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t bits = input.byte();
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_at_start = bits & 1;
    options.match_whitespaces_in_middle = bits & 2;
    options.match_whitespaces_at_end = bits & 4;
    options.blank_lines_as_empty_lines = bits & 8;
    options.match_case = bits & 16;
    options.match_line_endings = bits & 32;
    static const EEncoding encodings[] = {EEncoding(65001), EEncoding(28591), EEncoding(65563)};
    const EEncoding encoding = encodings[input.pick(3)];
    static const char* const columns[] = {"", "1-3", "2", "-2;5-", "x"};
    static const char* const filters[] = {"", "[0-9]+", "(a)|b", "^x", "(", "$"};
    STextDiffSideOptions side;
    side.columns_to_ignore = ZubDescStr(columns[input.pick(5)], ZUB_STR_END, ZubEnc::utf8);
    const uint8_t filter = input.byte();
    side.lines_filter = ZubDescStr(filters[filter % 6], ZUB_STR_END, ZubEnc::utf8);
    side.lines_filter_removes = int32_t((filter / 6) % 3);
    side.lines_filter_use_sub_expression = (filter / 18) % 2;
    side.prepare();
    const bool filtered = side.ignored_column_count() != 0 || side.has_active_lines_filter();

    const std::string_view first = input.take_until('\xff');
    const std::string_view second = input.rest();
    const ZubDescStr a = line_of(first, encoding), b = line_of(second, encoding);

    uint64_t end = 0;
    const uint32_t key_a = ZubLCSTextInput::hash_line(a, end, options, side);
    const uint32_t key_b = ZubLCSTextInput::hash_line(b, end, options, side);
    ZubLCSTextInput::get_significant_text(a, options, side);
    ZubDescStr self1(a), self2(a);
    vindle_fuzz::check(ZubLCSTextInput::compare_lines(self1, self2, options, side, side) == 0,
                       "a line differs from itself");
    ZubDescStr one(a), two(b);
    const bool equal = ZubLCSTextInput::compare_lines(one, two, options, side, side) == 0;
    if (equal && !filtered && ends_with_line_end(a) == ends_with_line_end(b))
        vindle_fuzz::check(key_a == key_b, "equal lines with different keys");
    return 0;
}

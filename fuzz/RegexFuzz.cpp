// The regular-expression facade (Zub::RegularExpression): arbitrary patterns over arbitrary
// texts, searched in a whole string and through an aligning enumerator that serves the text
// in small blocks.
// Input: byte 0 = encoding of the text (index into aligned_encodings); byte 1 = compile flags
// (low 3 bits); byte 2 = match flags (bits 0..5 pick dot_matches_newline, not_bol, not_eol,
// not_bow, not_eow, no_subs); byte 3 = block size of the enumerator (margin + 1 .. + 56
// units); byte 4 = length of the pattern; the pattern (UTF-8); the rest = the text (cut to whole code units).
// Checks: compile never throws; the forward and the backward search give the same outcome
// (match and groups, or the same failure) in the string and through the enumerator, whatever
// the block size, unless the engine gave up on one of them (1090); a text in a single-byte code page matches as its characters do (the same
// search over its UTF-32 conversion gives the same ranges).
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include <vector>

namespace
{
using vindle_fuzz::check;
using Zub::RegularExpression;
using Iterator = ZubTextEnumerator::Iterator;

struct SOutcome
{
    int error = 0;
    bool found = false;
    std::vector<RegularExpression::Range> ranges;
    bool operator==(const SOutcome&) const = default;
};

// The engine gave up (its complexity or stack limit): another way of running the same
// search may finish, or give up elsewhere, so such outcomes are not compared.
bool gave_up(const SOutcome& outcome)
{
    return outcome.error == 1090;
}

bool agree(const SOutcome& a, const SOutcome& b)
{
    return a == b || gave_up(a) || gave_up(b);
}

template <class Search>
SOutcome outcome_of(Search search)
{
    SOutcome outcome;
    RegularExpression::Ranges ranges;
    try
    {
        outcome.found = search(ranges);
    }
    catch (const ZubError& error)
    {
        check(error.code() >= 1000, "a search throws failures only", error.code());
        outcome.error = error.code();
        return outcome;
    }
    if (outcome.found)
        for (uint32_t i = 0; i < ranges.nb_elem(); ++i)
            outcome.ranges.push_back(ranges[i]);
    return outcome;
}

struct SWalk
{
    SWalk(ZubTextEnumerator* enumerator) : keep(enumerator), context(enumerator, 4) {}
    Iterator at(uint64_t position)
    {
        Iterator it;
        context.get_buffer(position, it);
        return it;
    }
    ZubSmartPtr<ZubTextEnumerator> keep;
    ZubTextEnumerator::IterationContext context;
};

int32_t margin_of(EEncoding encoding)
{
    if (encoding == ZubEnc::utf8)
        return 8;
    if (encoding == ZubEnc::utf16_le || encoding == ZubEnc::utf16_be)
        return 2;
    return 0;
}

bool is_single_byte(EEncoding encoding)
{
    return encoding == ZubEnc::windows_1252 || encoding == 1251 || encoding == 28605 ||
           encoding == ZubEnc::us_ascii;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::aligned_encodings);
    const unsigned compile_flags = input.byte() & 7;
    static const uint16_t kMatchFlags[] = {
        RegularExpression::dot_matches_newline, RegularExpression::not_bol, RegularExpression::not_eol,
        RegularExpression::not_bow,             RegularExpression::not_eow, RegularExpression::no_subs};
    const uint8_t match_bits = input.byte();
    uint16_t match_flags = 0;
    for (int i = 0; i < 6; ++i)
        if (match_bits & (1 << i))
            match_flags |= kMatchFlags[i];
    const uint32_t block_size = uint32_t(margin_of(encoding) + 1 + int(input.pick(56)));
    const ZubDescStr pattern = vindle_fuzz::text_of(input.take(input.byte()), ZubEnc::utf8);
    const ZubDescStr text = vindle_fuzz::text_of(vindle_fuzz::whole_units(input.rest(), encoding), encoding);

    RegularExpression re;
    try
    {
        if (re.compile(pattern, compile_flags).code() != 0)
            return 0;
    }
    catch (const ZubError& error)
    {
        check(false, "compile throws nothing", error.code());
    }

    const SOutcome in_string =
        outcome_of([&](RegularExpression::Ranges& r) { return re.search(text, &r, match_flags); });
    SWalk walk(new ZubTextAutoAlignEnumerator(new ZubDescStrTextEnumerator(text), encoding, block_size));
    const uint64_t length = text.get_length();
    const SOutcome in_blocks = outcome_of(
        [&](RegularExpression::Ranges& r)
        { return re.search(walk.at(0), walk.at(length), &r, match_flags); });
    check(agree(in_string, in_blocks), "a search finds the same in a string and in blocks");

    const SOutcome back_in_string = outcome_of(
        [&](RegularExpression::Ranges& r) { return re.search_backward(text, &r, match_flags); });
    const SOutcome back_in_blocks = outcome_of(
        [&](RegularExpression::Ranges& r)
        { return re.search_backward(walk.at(0), walk.at(length), &r, match_flags); });
    check(agree(back_in_string, back_in_blocks), "a backward search finds the same in a string and in blocks");

    if (is_single_byte(encoding) && in_string.error == 0)
    {
        ZubDescStr wide = text;
        if (wide.convert_to(ZubEnc::utf32_le, false) < 1000 && wide.get_length() == length)
        {
            const SOutcome as_characters = outcome_of(
                [&](RegularExpression::Ranges& r) { return re.search(wide, &r, match_flags); });
            check(agree(as_characters, in_string), "a single-byte text matches as its characters do");
        }
    }
    return 0;
}

// The patch parser and applier over arbitrary bytes: parsing ends with 0 or a "Patch
// parsing error" (1090), never a crash or a hang; what it reads without error is
// consistent (starts and counts not negative, counts equal to the stored lines); applying
// each patch read to a text gives 0 with pieces that stay inside the text and the inserted
// lines, in order.
//
// Input: byte 0 the encoding (Latin-1, UTF-8, UTF-16LE) and the direction switches, byte 1
// the window and the fuzz; then the patch text up to the first 0xFF byte, then the text.
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include "fuzz/FuzzSupport.h"

#include <string_view>

namespace
{
ZubDescStr text_of(std::string_view bytes, EEncoding encoding)
{
    if (encoding == ZubEnc::utf16_le && bytes.size() % 2)
        bytes.remove_suffix(1);
    return ZubDescStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoding);
}

bool starts_with_parse_error(const ZubDescStr& message)
{
    ZubDescStr utf8(message);
    utf8.convert_to(ZubEnc::utf8, false);
    const std::string_view prefix = "Patch parsing error: ";
    return utf8.get_byte_length() >= prefix.size() &&
           std::string_view(reinterpret_cast<const char*>(utf8.get_data()), prefix.size()) == prefix;
}

void apply(const ZubTextArray& text, const ZubUnixDiff::SPatch& patch, bool reversed, bool both,
           int32_t window, int32_t fuzz)
{
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    CombStorage<unsigned long> rejected;
    CombStorage<int> offsets;
    const int code = ZubUnixDiff::apply_patch(text, patch.items, output, inserted, 1, reversed,
                                              both, window, fuzz, &rejected, nullptr, nullptr,
                                              nullptr, &offsets);
    vindle_fuzz::check(code == 0, "application with a rejected list failed");
    vindle_fuzz::check(offsets.nb_elem() == patch.items.nb_elem(), "one offset per item");
    int64_t next_text_line = 0, next_inserted = 0;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        const ZubLCSDiff::SOutput& piece = output[i];
        vindle_fuzz::check(piece.count > 0, "empty piece");
        if (piece.side == 0)
        {
            vindle_fuzz::check(piece.start >= next_text_line, "text pieces out of order");
            next_text_line = int64_t(piece.start) + piece.count;
            vindle_fuzz::check(next_text_line <= int64_t(text.get_token_count()),
                               "text piece past the text");
        }
        else
        {
            vindle_fuzz::check(piece.side == 1 && piece.start == next_inserted,
                               "inserted pieces out of order");
            next_inserted = int64_t(piece.start) + piece.count;
        }
    }
    vindle_fuzz::check(next_inserted == int64_t(inserted.nb_elem()), "inserted lines not covered");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t modes = input.byte();
    const EEncoding encodings[] = {EEncoding(28591), ZubEnc::utf8, ZubEnc::utf16_le};
    const EEncoding encoding = encodings[(modes & 3) % 3];
    const uint8_t limits = input.byte();
    const ZubDescStr patch_text = text_of(input.take_until(char(0xFF)), encoding);
    const ZubDescStr text_bytes = text_of(input.rest(), encoding);

    CZUBList<ZubUnixDiff::SPatch> patches;
    int32_t information[2] = {-1, -1};
    ZubError::clear_thread_description();
    const int code = ZubUnixDiff::parse_patch(patch_text, patches, information);
    vindle_fuzz::check(code == 0 || code == 1090, "parse result neither 0 nor 1090");
    if (code == 1090)
        vindle_fuzz::check(starts_with_parse_error(ZubError::get_thread_description().message),
                           "parse error without its message");
    vindle_fuzz::check(information[0] >= 0 && information[0] <= 4, "format out of range");
    // After an error the last patch may be incomplete; the applier must cope with it.
    for (auto p = patches.Begin(); code == 0 && p != patches.End(); ++p)
        for (uint32_t i = 0; i < p->items.nb_elem(); ++i)
            for (const auto& side : p->items[i].sides)
                vindle_fuzz::check(side.start >= 0 && side.count >= 0 &&
                                       side.count == side.lines.Count(),
                                   "inconsistent item");
    ZubTextArray text;
    if (text.set_text(text_bytes).code() != 0)
        return 0;
    for (auto p = patches.Begin(); p != patches.End(); ++p)
        apply(text, *p, (modes & 4) != 0, (modes & 8) != 0, limits & 31, limits >> 5);
    return 0;
}

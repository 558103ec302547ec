// The text comparison engine over three random texts (any bytes, read as UTF-8): the merge
// must answer 0 or 1088, the two-way comparison 0; the merged texts, the texts of every
// unresolved block under every resolution kind, the inline merges and an exchange of sides
// must come out without failure, and the outcome must agree with the conflicts left.
//
// Input: byte 0 picks the mode (bit 0), the levels (bits 1 to 3, mode 1) and whether the
// texts keep their bytes or become lines of their letters (bit 4); the rest is cut into
// the ancestor, left and right texts at the bytes 0xFF.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "fuzz/FuzzSupport.h"

#include <string>

namespace
{
ZubDescStr utf8(std::string_view bytes)
{
    return ZubDescStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ZubEnc::utf8);
}

// Each byte as a line of one letter, so that lines repeat and match often.
std::string as_lines(std::string_view bytes)
{
    std::string text;
    for (char c : bytes)
    {
        text += char('a' + (static_cast<unsigned char>(c) % 6));
        text += '\n';
    }
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t control = input.byte();
    const int mode = control & 1;
    std::string texts[3];
    for (auto& text : texts)
    {
        const std::string_view piece = input.take_until('\xFF');
        text = (control & 0x10) ? as_lines(piece) : std::string(piece);
    }
    ZubSmartPtr<ZubTextDiffMerge::SAddendum> addenda[3];
    if (mode == 1)
        for (auto& addendum : addenda)
        {
            auto* levels = new ZubTextDiffMerge::SMultiLevelAddendum;
            for (int level = 0; level < 3; ++level)
                levels->level_enabled[level] = (control >> (1 + level)) & 1;
            if (!levels->level_enabled[0] && !levels->level_enabled[1] && !levels->level_enabled[2])
                levels->level_enabled[0] = true;
            addendum = ZubSmartPtr<ZubTextDiffMerge::SAddendum>(levels);
        }

    ZubTextDiffMerge merge;
    const int code = merge.realize_3ways_merge(utf8(texts[0]), utf8(texts[1]), utf8(texts[2]),
                                               mode, SLCSTextDiffOptions(), nullptr, addenda,
                                               nullptr);
    vindle_fuzz::check(code == 0 || code == 1088, "merge failed");
    ZubTextDiffMerge::SMergedTextOutputOptions options;
    options.inclusive = true;
    ZubDescStr merged;
    vindle_fuzz::check(merge.get_merged_text(merged, &options) == 0, "inclusive merged text failed");
    options.inclusive = false;
    options.allow_unresolved_conflicts = true;
    vindle_fuzz::check(merge.get_merged_text(merged, &options) == 0, "plain merged text failed");
    const uint32_t blocks = merge.get_context()->conflicts.nb_elem();
    vindle_fuzz::check((code == 1088) == (blocks != 0), "outcome and conflicts disagree");
    for (uint32_t b = 0; b < blocks && b < 4; ++b)
        for (int kind = 5; kind <= 15; ++kind)
        {
            ZubTextDiffMerge::PieceList pieces;
            bool unterminated = false;
            vindle_fuzz::check(merge.get_conflict_lines(nullptr, b, kind, pieces, unterminated,
                                                        nullptr) == 0,
                               "block text failed");
        }
    const int all[3] = {0, 2, 1};
    ZubTextDiffMerge::PieceList pieces;
    bool unterminated = false;
    vindle_fuzz::check(merge.merge_all_inline(nullptr, all, 3, pieces, unterminated, nullptr) == 0,
                       "inline merge failed");
    vindle_fuzz::check(merge.exchange_sides(0, 2, nullptr) == 0, "exchange failed");

    ZubTextDiffMerge two;
    vindle_fuzz::check(two.realize_diff(utf8(texts[1]), utf8(texts[2]), mode,
                                        SLCSTextDiffOptions(), nullptr, addenda[2], {}, {}) == 0,
                       "comparison failed");
    return 0;
}

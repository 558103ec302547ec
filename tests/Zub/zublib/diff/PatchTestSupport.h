// Patch tests' helpers: byte texts as strings, patches written by the writer from two texts,
// parsing with the message of a failure, and the text an application's pieces describe.
#pragma once

#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "tests/support/TextArrayChanges.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace patch_test
{
// The default 28591 is ISO-8859-1, where each byte value is one character, so a test can put
// arbitrary bytes in a patch. The length comes from the string's size, so embedded NULs count.
inline ZubDescStr bytes(const std::string& s, int32_t encoding = 28591)
{
    return ZubDescStr(reinterpret_cast<const uint8_t*>(s.data()), s.size(), EEncoding(encoding));
}

// Copies the stored bytes without converting them, so results in any encoding compare byte for
// byte with what went through bytes().
inline std::string text_of(const ZubDescStr& s)
{
    return std::string(reinterpret_cast<const char*>(s.get_data()), size_t(s.get_byte_length()));
}

inline std::string joined(const CZUBList<ZubDescStr>& pieces)
{
    std::string out;
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        out += text_of(*it);
    return out;
}

// The items of a patch from `a` to `b` (byte texts in `encoding`), compared with line ends
// taking part.
inline ZubUnixDiff::SPatch prepared(const std::string& a, const std::string& b, int32_t format,
                                    int32_t context, int32_t encoding = 28591)
{
    ZubTextArray old_text, new_text;
    old_text.set_text(bytes(a, encoding));
    new_text.set_text(bytes(b, encoding));
    // With line ends taking part, "x\n" against "x\r\n" is a change, so a patch that only alters
    // line ends still gets items.
    ZubLCSTextInput::SOptions exact;
    exact.match_line_endings = true;
    CombStorage<ZubLCSDiff::SChange> changes;
    EXPECT_EQ(0, vindle_test::compute_line_changes(old_text, new_text, exact, changes));
    ZubUnixDiff::SPatch patch;
    // A failed expectation here or above is recorded but does not stop the helper; the caller
    // still gets a patch back.
    EXPECT_EQ(0, ZubUnixDiff::prepare_patch(old_text, new_text, changes,
                                            ZubUnixDiff::SWriterOptions{format, context}, false,
                                            patch.items));
    // prepare_patch receives only the item list, so the encoding and the two names are filled in
    // here.
    patch.encoding = encoding;
    patch.left_name = bytes("old");
    patch.right_name = bytes("new");
    return patch;
}

inline std::string written(const ZubUnixDiff::SPatch& patch, int32_t format, int32_t context)
{
    CZUBList<ZubDescStr> pieces;
    EXPECT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{format, context}, patch, pieces));
    return joined(pieces);
}

struct SParsed
{
    // The -1 values stand until parse_patch runs, so a field it leaves alone stays distinguishable
    // from a written 0.
    int code = -1;
    int32_t information[2] = {-1, -1};
    std::string message; // the thread's description after a failure
    CZUBList<ZubUnixDiff::SPatch> patches;

    // Walks the list from its start, so k counts from 0 and must be below the number of parsed
    // patches; the end is not checked.
    const ZubUnixDiff::SPatch& patch(int k = 0) const
    {
        auto it = patches.Begin();
        for (; k > 0; --k)
            ++it;
        return *it;
    }
};

inline std::unique_ptr<SParsed> parsed(const std::string& text, int32_t encoding = 28591)
{
    auto out = std::make_unique<SParsed>();
    // The description belongs to the thread and outlives a call, so it is cleared first; otherwise
    // a message from an earlier failure could be taken for this one.
    ZubError::clear_thread_description();
    out->code = ZubUnixDiff::parse_patch(bytes(text, encoding), out->patches, out->information);
    if (out->code != 0)
        out->message = utf8_text(ZubError::get_thread_description().message);
    return out;
}

// The bytes an application's pieces describe.
inline std::string composed(const ZubTextArray& text, const CombStorage<ZubLCSDiff::SOutput>& output,
                            const CombStorage<ZubDescStr>& inserted)
{
    std::string out;
    ZubTextArray::UsageCtxt cursor;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        // A piece is a run of whole lines: side 1 with start 2 and count 2 appends inserted[2] and
        // inserted[3]. Any other side takes those line numbers from the text being patched.
        const ZubLCSDiff::SOutput& piece = output[i];
        for (int32_t k = 0; k < piece.count; ++k)
        {
            if (piece.side == 1)
                out += text_of(inserted[uint32_t(piece.start + k)]);
            else
            {
                ZubDescStr line;
                text.get_token_text(cursor, uint32_t(piece.start + k), line);
                out += text_of(line);
            }
        }
    }
    return out;
}

// Applies `items` to the byte text `a`; the result text, or "<code N>" on failure.
inline std::string applied(const std::string& a, const CombStorage<ZubUnixDiff::SPatchItem>& items,
                           bool reversed = false, int32_t window = 0, int32_t fuzz = 0,
                           CombStorage<unsigned long>* rejected = nullptr,
                           CombStorage<int>* offsets = nullptr, int32_t encoding = 28591)
{
    ZubTextArray text;
    text.set_text(bytes(a, encoding));
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    const int code = ZubUnixDiff::apply_patch(text, items, output, inserted, 0, reversed, false,
                                              window, fuzz, rejected, nullptr, nullptr, nullptr,
                                              offsets);
    // The code is returned as text, so a test expecting a patched result fails with the code in
    // view, and one expecting failure can compare with "<code 5>", say.
    if (code != 0)
        return "<code " + std::to_string(code) + ">";
    // Pieces hold line numbers, not bytes, so they must be read against the same text that
    // apply_patch was given.
    return composed(text, output, inserted);
}
} // namespace patch_test

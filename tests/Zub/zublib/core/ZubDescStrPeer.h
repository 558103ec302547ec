// Helpers of the comparison and search tests: strings in a chosen encoding, thrown-error
// capture, and python3 as a peer over Latin-1 texts.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace str_peer
{
using vindle_test::raw;
using vindle_test::TempFile;
using vindle_test::Thrown;
using vindle_test::thrown_by;
using vindle_test::utf8_of;

// The UTF-8 text converted to `encoding` (strict).
inline ZubDescStr in(const char* utf8, EEncoding encoding = ZubEnc::utf8)
{
    return ZubDescStr(utf8, ZUB_STR_END, ZubEnc::utf8).converted(encoding, true);
}

// A string borrowing a heap copy of exactly `bytes.size()` bytes: a read past its end is
// caught by the address sanitizer.
struct Borrowed
{
    std::unique_ptr<std::uint8_t[]> bytes;
    ZubDescStr text;
    Borrowed(const std::string& content, EEncoding encoding)
        : bytes(new std::uint8_t[content.size() ? content.size() : 1])
    {
        std::memcpy(bytes.get(), content.data(), content.size());
        text.set_static(bytes.get(), content.size(), encoding);
    }
};

// Units of the first n characters of a Latin-1 text in `encoding` (UTF-8 or UTF-16).
inline std::uint64_t units_of(const std::u32string& text, std::size_t n, EEncoding encoding)
{
    if (encoding != ZubEnc::utf8)
        return n;
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < n; ++i)
        units += text[i] < 0x80 ? 1 : 2;
    return units;
}

// Random texts over a few letters in both cases, accented ones included: enough
// repetition for prefixes, matches and case-only differences to be common.
class TextSource
{
public:
    explicit TextSource(unsigned seed) : m_random(seed) {}

    std::u32string text(std::size_t min_length, std::size_t max_length)
    {
        static const char32_t letters[] = {U'a', U'A', U'b', U'B', 0xE9, 0xC9,
                                           0xDF, 0xFF, 0xE0, 0xC0, U'-', 0xB5};
        std::u32string out(pick(min_length, max_length), U'a');
        for (char32_t& c : out)
            c = letters[pick(0, std::size(letters) - 1)];
        return out;
    }
    // A copy with some letters' case flipped and, sometimes, one letter replaced.
    std::u32string variant(std::u32string text)
    {
        for (char32_t& c : text)
        {
            if (pick(0, 3) == 0)
                c = c == 0xDF || c == 0xFF || c == 0xB5 || c == U'-' ? c : c ^ 0x20;
        }
        if (!text.empty() && pick(0, 2) == 0)
            text[pick(0, text.size() - 1)] = this->text(1, 1)[0];
        return text;
    }
    std::size_t pick(std::size_t low, std::size_t high)
    {
        return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
    }

private:
    std::mt19937 m_random;
};

using vindle_test::run_python;
} // namespace str_peer

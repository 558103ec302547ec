// ZubStaticStrS: the descriptor of a literal text that encoded strings borrow.
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <cstddef>
#include <cstdint>

// Plain structure, usable in constant tables. The text is not owned and must outlive
// every string that borrows it (literals do). Assigning one to a ZubDescStr makes the
// string borrow the text with this tag.
struct ZubStaticStrS
{
    const void* text;
    // Length of the text in bytes.
    std::uint32_t byte_length;
    // Zero bytes known to follow the text (0..8).
    std::uint32_t zero_count;
    EEncoding encoding;
};

// The descriptor of a narrow literal (its terminating zero counted as one zero byte),
// UTF-8 unless told otherwise.
template <std::size_t N>
constexpr ZubStaticStrS zub_static_str(const char (&text)[N], EEncoding encoding = ZubEnc::utf8)
{
    return ZubStaticStrS{text, static_cast<std::uint32_t>(N - 1), 1, encoding};
}

// The descriptor of a wide literal (32-bit units, 65565; its zero unit counted as four
// zero bytes).
template <std::size_t N>
constexpr ZubStaticStrS zub_static_str(const wchar_t (&text)[N])
{
    static_assert(sizeof(wchar_t) == 4, "wide text is 32-bit units");
    return ZubStaticStrS{text, static_cast<std::uint32_t>((N - 1) * 4), 4, ZubEnc::wide};
}

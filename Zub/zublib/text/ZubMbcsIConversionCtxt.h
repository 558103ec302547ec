// ZubMbcsIConversionCtxt: the conversion context over an iconv conversion handle, for the
// encodings the system does not convert itself.
#pragma once

#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

#include <iconv.h>
#include <span>
#include <string_view>

// Owns one iconv handle, closed by the destructor. `convert` is one iconv call, so the
// context works step by step and keeps iconv's shift state between steps.
class ZubMbcsIConversionCtxt final : public ZubMbcsConversionCtxt
{
public:
    // Takes ownership of `handle` (a valid handle from iconv_open).
    ZubMbcsIConversionCtxt(EEncoding source, EEncoding target, iconv_t handle)
        : ZubMbcsConversionCtxt(source, target), m_handle(handle)
    {
    }
    ~ZubMbcsIConversionCtxt() override;

    // Opens a handle for the first pair of names iconv accepts (source names in the outer
    // loop, target names in the inner one, each in name-table order followed by
    // `get_extra_iconv_names`). A non-strict context asks iconv to transliterate what the
    // target cannot hold ("NAME//TRANSLIT"). Null when either encoding has no name or
    // iconv accepts no pair, or when memory runs out. Never throws.
    static ZubMbcsIConversionCtxt* open(EEncoding source, EEncoding target, bool strict);

    // Names under which the platform's iconv knows encodings whose table names it does
    // not know; used only to open handles, never to name an encoding.
    static std::span<const std::string_view> get_extra_iconv_names(EEncoding encoding);

    // One iconv call. `approximations` receives iconv's count of irreversible conversions
    // (0 on failure). errno EILSEQ gives 1, E2BIG 2, EINVAL 3, anything else 5. A strict
    // context from UCS-2 or UCS-4 (either byte order), whose iconv decoders pass values
    // above U+10FFFF (and, into some targets, surrogates), converts the units before the
    // first such value and then answers 1 with the input at that unit.
    int convert(const std::uint8_t*& input, std::size_t& input_left, std::uint8_t*& output,
                std::size_t& output_left, std::size_t& approximations) override;
    // Back to the initial shift state (iconv with null buffers).
    void reset() override;
    int get_capabilities() const override { return ZUB_CONV_CAP_STEPWISE | ZUB_CONV_CAP_NO_READER; }

private:
    // One iconv call, as `convert` without the strict check.
    int step(const std::uint8_t*& input, std::size_t& input_left, std::uint8_t*& output,
             std::size_t& output_left, std::size_t& approximations);

    iconv_t m_handle;
    // Strict from UCS-2 or UCS-4: the unit size (2 or 4) and byte order checked; 0 for none.
    std::uint8_t m_checked_unit = 0;
    bool m_checked_big_endian = false;
};

// ZubMbcsPairedConversionCtxt: a conversion in two steps through UTF-16LE, for pairs of
// encodings that no single context converts.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

// Converts the whole input into a pivot buffer in 65563 with the first context, then the
// pivot into the output with the second. Only whole buffers can be converted: `convert`
// returns 4 and the capabilities never include ZUB_CONV_CAP_STEPWISE.
class ZubMbcsPairedConversionCtxt final : public ZubMbcsConversionCtxt
{
public:
    static constexpr EEncoding pivot_encoding = ZubEnc::utf16_le;

    // `first` converts source to 65563 and `second` 65563 to target; both are shared.
    ZubMbcsPairedConversionCtxt(EEncoding source, EEncoding target,
                                ZubSmartPtr<ZubMbcsConversionCtxt> first,
                                ZubSmartPtr<ZubMbcsConversionCtxt> second)
        : ZubMbcsConversionCtxt(source, target), m_first(std::move(first)),
          m_second(std::move(second))
    {
    }

    // As the base, through a pivot buffer allocated for the call (status 6 when it cannot
    // be). The approximation count is the sum of both steps'; the first failing status of
    // either step is returned.
    int convert_all(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
                    std::size_t& size, std::size_t& approximations) override;
    // Resets both contexts.
    void reset() override;
    // Both contexts' masks ANDed, without ZUB_CONV_CAP_STEPWISE; 0 when one is missing.
    int get_capabilities() const override;

private:
    ZubSmartPtr<ZubMbcsConversionCtxt> m_first;
    ZubSmartPtr<ZubMbcsConversionCtxt> m_second;
};

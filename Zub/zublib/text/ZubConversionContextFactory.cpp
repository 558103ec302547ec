// get_conversion_context and ZubMbcsTool::get_encoding_capabilities.
#include "Zub/zublib/text/ZubConversionContextFactory.h"

#include "Zub/zublib/text/ZubMbcsIConversionCtxt.h"
#include "Zub/zublib/text/ZubMbcsInternalConversionCtxt.h"
#include "Zub/zublib/text/ZubMbcsPairedConversionCtxt.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <new>

ZubSmartPtr<ZubMbcsConversionCtxt> get_conversion_context(EEncoding source, EEncoding target,
                                                          bool strict, int required)
{
    using Ptr = ZubSmartPtr<ZubMbcsConversionCtxt>;
    if (required < 4)
    {
        if (ZubMbcsInternalConversionCtxt::is_internally_convertible(source) &&
            ZubMbcsInternalConversionCtxt::is_internally_convertible(target))
            return Ptr(new (std::nothrow) ZubMbcsInternalConversionCtxt(source, target, strict));
        if (ZubMbcsIConversionCtxt* context = ZubMbcsIConversionCtxt::open(source, target, strict))
            return Ptr(context);
    }
    constexpr EEncoding pivot = ZubMbcsPairedConversionCtxt::pivot_encoding;
    if (source == pivot || target == pivot)
        return Ptr();
    Ptr first = get_conversion_context(source, pivot, strict, required);
    if (!first)
        return Ptr();
    Ptr second = get_conversion_context(pivot, target, strict, required);
    if (!second)
        return Ptr();
    return Ptr(new (std::nothrow) ZubMbcsPairedConversionCtxt(source, target, std::move(first),
                                                              std::move(second)));
}

int ZubMbcsTool::get_encoding_capabilities(EEncoding encoding, int asked)
{
    const bool unicode_walked =
        encoding == ZubEnc::utf8 || (encoding >= ZubEnc::utf16_le && encoding <= ZubEnc::utf32_be);
    const int max_char_bytes = get_max_char_bytes(encoding);
    int capabilities = 0;
    if ((asked & 1) && (unicode_walked || max_char_bytes == 1))
        capabilities |= 1;
    if ((asked & 2) && (ZubMbcsInternalConversionCtxt::is_internally_convertible(encoding) ||
                        get_conversion_context(encoding, ZubEnc::utf8, true, 3)))
        capabilities |= 2;
    if ((asked & 4) &&
        (is_unicode_encoding(encoding) || max_char_bytes == get_code_unit_size(encoding)))
        capabilities |= 4;
    return capabilities;
}

bool zub_ascii_reads_alike(EEncoding e)
{
    return e == ZubEnc::utf8 || e == ZubEnc::us_ascii || (e >= 1250 && e <= 1258) ||
           (e >= 28591 && e <= 28606);
}

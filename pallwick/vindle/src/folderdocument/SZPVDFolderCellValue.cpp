/*
 * Builds cell values by kind, turns them into display text and orders them. Each factory fills
 * just the member that belongs to its kind and leaves the others at their defaults, so a reader
 * must test the kind first. Ordering uses the raw values of like kinds and the rendered texts for
 * mixed ones, so a change to the display format also changes how mixed columns sort.
 */
#include "pallwick/vindle/src/folderdocument/SZPVDFolderCellValue.h"

#include "Zub/zublib/text/ZubNaturalCompare.h"

#include <cmath>

SZPVDFolderCellValue SZPVDFolderCellValue::of_boolean(bool value)
{
    SZPVDFolderCellValue v;
    v.kind = kind_boolean;
    v.boolean = value;
    return v;
}

SZPVDFolderCellValue SZPVDFolderCellValue::of_number(double value)
{
    SZPVDFolderCellValue v;
    v.kind = kind_number;
    v.number = value;
    return v;
}

SZPVDFolderCellValue SZPVDFolderCellValue::of_date(const ZubDate& value)
{
    SZPVDFolderCellValue v;
    v.kind = kind_date;
    v.date = value;
    return v;
}

SZPVDFolderCellValue SZPVDFolderCellValue::of_text(const ZubDescStr& value)
{
    SZPVDFolderCellValue v;
    v.kind = kind_text;
    v.text = value;
    return v;
}

ZubDescStr SZPVDFolderCellValue::render() const
{
    switch (kind)
    {
    case kind_number:
    {
        // Sizes and counts: the integer part's digits; what no 64-bit count can hold shows
        // nothing rather than a wrapped value.
        const double whole = std::trunc(std::fabs(number));
        // Written as a negation so that NaN, which fails this test, leaves here too. The bound is
        // 2^64, from which a conversion to uint64_t is undefined. -1536.7 passes and shows 1536.
        if (!(whole < 18446744073709551616.0))
            return ZubDescStr(ZubEnc::utf8);
        return ZubDescStr::from_integer(std::uint64_t(whole), 10);
    }
    case kind_text: return text;
    case kind_date:
    {
        static const ZubDescStr format("%Y/%m/%d %H:%M:%S", ZUB_STR_END, ZubEnc::utf8);
        return date.format(format, false, false);
    }
    default: return ZubDescStr(ZubEnc::utf8);
    }
}

int SZPVDFolderCellValue::compare(const SZPVDFolderCellValue& a, const SZPVDFolderCellValue& b)
{
    if (a.is_empty() || b.is_empty())
        return a.is_empty() == b.is_empty() ? 0 : (a.is_empty() ? -1 : 1);
    if (a.kind == b.kind)
        switch (a.kind)
        {
        case kind_boolean: return int(a.boolean) - int(b.boolean);
        case kind_number: return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        case kind_date:
        {
            const double d = a.date - b.date;
            return d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
        default: break;
        }
    static constexpr Zub::StringTools::MixedNumbersComparator natural(true, 1);
    // Two texts arrive here through the default case and skip rendering. A Boolean renders as the
    // empty text and is compared as such with another kind.
    const int order = a.kind == kind_text && b.kind == kind_text
                          ? natural_compare(natural, a.text, b.text, 1)
                          : natural_compare(natural, a.render(), b.render(), 1);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

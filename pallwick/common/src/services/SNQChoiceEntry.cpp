// Order of choice entries.
#include "pallwick/common/src/services/SNQChoiceEntry.h"

#include "Zub/zublib/text/ZubNaturalCompare.h"

int fnCompareChoiceItems(const SNQChoiceEntry& a, const SNQChoiceEntry& b)
{
    return fnCompareChoiceItems(a.label, a.code, b.label, b.code);
}

int fnCompareChoiceItems(const wxString& label_a, wxUIntPtr code_a, const wxString& label_b,
                         wxUIntPtr code_b)
{
    // The label plays no part here: "Zebra" with code 0xFFFF goes before "Apple" with code 1.
    if (code_a == 0xFFFF)
        return -1;
    if (code_b == 0xFFFF)
        return 1;
    // From here the codes no longer count, so equal labels with different codes give 0.
    const Zub::StringTools::MixedNumbersComparator natural(true, 0);
    return natural(ZubDescStr(label_a), ZubDescStr(label_b));
}

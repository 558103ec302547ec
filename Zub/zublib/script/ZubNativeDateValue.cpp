// The `ZubDate` value description of the native binding: dates of native structures shown
// to scripts as Date objects.
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubNativeBinding.h"

#include <cmath>
#include <wx/datetime.h>

namespace ZubInterpreter
{
namespace
{
// Accepts a Date object directly and sends anything else through the Date constructor. The field
// is written only once a Date object is at hand, so a failed conversion leaves it unchanged.
RuntimeError set_date(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    ZubJavaScriptDate* date = nullptr;
    ZubScriptableObject* object = nullptr;
    // Declared outside the branch because `date` may point to the object held here and is still
    // read at the end.
    ZubIGCVariant made(&stack);
    if (value.as_object(object))
        date = wxDynamicCast(object, ZubJavaScriptDate);
    if (date == nullptr)
    {
        const ZubVariant none;
        const RuntimeError status =
            ZubInterpretStack::call_native(ZubJavaScriptDateBuiltins::construct, 15, nullptr,
                                           stack, made.value, true, value, none, none);
        if (status != 0)
            return status;
        // The constructor's result is checked like the input was, since `date` is used below
        // without a further test.
        if (!made.value.as_object(object) ||
            (date = wxDynamicCast(object, ZubJavaScriptDate)) == nullptr)
            return sst_internal_state;
    }
    // NaN marks an invalid Date and must be caught before its raw time is used; it is stored as a
    // null date.
    const double time = date->get_time();
    *static_cast<ZubDate*>(field) =
        std::isnan(time) ? ZubDate() : ZubDate(wxDateTime(wxLongLong(date->get_raw_time())));
    return 0;
}

RuntimeError get_date(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                      EZubVariantType, void*, const ZubDescStr&)
{
    const wxDateTime date = static_cast<const ZubDate*>(field)->to_wx();
    // Validity is tested first because wxDateTime allows GetValue only on a valid date.
    const double time = date.IsValid() ? double(date.GetValue().GetValue())
                                       : std::numeric_limits<double>::quiet_NaN();
    return ZubJavaScriptDate::make(stack, time, value);
}
} // namespace

const SNativeTypeDesc native_type_date = {set_date, get_date, nullptr, nullptr, 0, false};
} // namespace ZubInterpreter

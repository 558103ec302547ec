#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptRegExp, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptDate, ZubInterpretObject);

ZubDescStr ZubJavaScriptRegExp::get_class() const
{
    return ZubDescStr("RegExp", ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr ZubJavaScriptDate::get_class() const
{
    return ZubDescStr("Date", ZUB_STR_END, ZubEnc::us_ascii);
}

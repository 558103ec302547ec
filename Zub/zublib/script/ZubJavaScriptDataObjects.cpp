#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptArray, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptMath, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptRegExp, ZubInterpretObject);

ZubDescStr ZubJavaScriptArray::get_class() const
{
    return ZubDescStr("Array", ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr ZubJavaScriptMath::get_class() const
{
    return ZubDescStr("Math", ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr ZubJavaScriptRegExp::get_class() const
{
    return ZubDescStr("RegExp", ZUB_STR_END, ZubEnc::us_ascii);
}

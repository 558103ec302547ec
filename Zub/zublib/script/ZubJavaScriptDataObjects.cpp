#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptRegExp, ZubInterpretObject);

ZubDescStr ZubJavaScriptRegExp::get_class() const
{
    return ZubDescStr("RegExp", ZUB_STR_END, ZubEnc::us_ascii);
}

/*
 * Gives the Date script object its wxWidgets class information and class name.
 */
#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptDate, ZubInterpretObject);

ZubDescStr ZubJavaScriptDate::get_class() const
{
    return ZubDescStr("Date", ZUB_STR_END, ZubEnc::us_ascii);
}

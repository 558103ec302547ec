// The prototype and instance classes of the RegExp built-in, as the built-in tables install
// them, and the headers of the Array, Date and Math classes. Their members and methods come
// with each built-in.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubJavaScriptMath.h"

class ZubJavaScriptRegExp : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptRegExp);

public:
    ZubDescStr get_class() const override;
};

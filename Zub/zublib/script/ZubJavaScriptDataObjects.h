// The prototype and instance classes of the Array, Math, RegExp and Date built-ins, as the
// built-in tables install them. Their members and methods come with each built-in.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"

class ZubJavaScriptArray : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptArray);

public:
    ZubDescStr get_class() const override;
};

// The single Math object is itself the registered prototype of the class "Math".
class ZubJavaScriptMath : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptMath);

public:
    ZubDescStr get_class() const override;
};

class ZubJavaScriptRegExp : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptRegExp);

public:
    ZubDescStr get_class() const override;
};

// The prototype and instance classes of the RegExp and Date built-ins, as the built-in
// tables install them, and the headers of the Array and Math classes. Their members and
// methods come with each built-in.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptMath.h"
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"

#include <limits>

// The time value in milliseconds since 1970-01-01 00:00 UTC; NaN for an invalid date.
class ZubJavaScriptDate : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptDate);

public:
    ZubDescStr get_class() const override;
    double get_time() const { return m_time; }
    void set_time(double time_ms) { m_time = time_ms; }

private:
    double m_time = std::numeric_limits<double>::quiet_NaN();
};

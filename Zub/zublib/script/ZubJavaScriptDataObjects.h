// The headers of the Array, Date, Math and RegExp classes as the built-in tables install
// them. Their members and methods come with each built-in.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubJavaScriptMath.h"
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"

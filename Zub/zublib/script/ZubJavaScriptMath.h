// The Math object: the script functions abs to tan, max and min, random, and the eight
// constants, with the description that installs them.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"

namespace ZubInterpreter
{
struct SClassDesc;
struct SConstantDesc;
} // namespace ZubInterpreter

// The single Math object is itself the registered prototype of the class "Math"; its own
// prototype is Object.prototype. Its members are stored as in a plain object.
class ZubJavaScriptMath : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptMath);

public:
    ZubDescStr get_class() const override;

    // The "Math" class description: the eighteen functions, none checking `this`.
    static const ZubInterpreter::SClassDesc& class_description();
    // E, LN10, LN2, LOG10E, LOG2E, PI, SQRT1_2, SQRT2 (8 entries), installed read-only.
    static const ZubInterpreter::SConstantDesc* constants();
    static constexpr std::uint32_t constant_count = 8;
};

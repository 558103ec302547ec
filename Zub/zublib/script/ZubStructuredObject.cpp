// Run-time class of ZubInterpreter::StructuredObject.
#include "Zub/zublib/script/ZubStructuredObject.h"

namespace ZubInterpreter
{
wxIMPLEMENT_ABSTRACT_CLASS(StructuredObject, wxObject);
} // namespace ZubInterpreter

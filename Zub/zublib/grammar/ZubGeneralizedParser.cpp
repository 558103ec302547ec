#include "Zub/zublib/grammar/ZubGeneralizedParser.h"

namespace Zub::Compiler::LALR
{

// The scanner's instance: positions as values.
template class GeneralizedParser<unsigned long long>;

} // namespace Zub::Compiler::LALR

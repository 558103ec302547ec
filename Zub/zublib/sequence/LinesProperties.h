// Zub::Text::LinesProperties: how a file's text lines are displayed, as the
// positional mapping from its text positions (side 0) to its displayed,
// folded and wrapped lines (side 1). The mapping is borrowed.
#pragma once

#include "Zub/zublib/sequence/PositionalMapping.h"

namespace Zub::Text
{

struct LinesProperties
{
    const PositionalMapping<unsigned long long>* mapping = nullptr;
};

} // namespace Zub::Text

#include "Zub/zublib/sequence/NullChangeList.h"

namespace Zub::Differentiation::Seq
{

const NullChangeList& NullChangeList::instance()
{
    // Never destroyed: users may still hold it while other statics die.
    static const NullChangeList* shared = new NullChangeList();
    return *shared;
}

} // namespace Zub::Differentiation::Seq

/*
 * Instantiates the counting template for `ZPObject` and unchains watchers at destruction.
 */
#include "pallwick/common/src/trees/ZPObject.h"

template class ZPAtomicCounted<ZPObject>;

ZPObject::~ZPObject()
{
    kill_watchable();
}

#include "pallwick/common/src/trees/ZPObject.h"

ZPObject::~ZPObject()
{
    kill_watchable();
}

/*
 * Deletes a cached block's buffer when its last reference is released.
 */
#include "Zub/zublib/core/ZubByteStreamMapCacheDescBuf.h"

bool ZubByteStreamMapCacheDescBuf::release(int n)
{
    (void)n;
    if (--m_ref_count != 0)
        return false;
    delete this;
    return true;
}

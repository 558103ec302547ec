// ZubTextEnumerator::get_aligning_enumerator: the enumerator itself for aligning kinds,
// else a ZubTextAutoAlignEnumerator over it.
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

ZubSmartPtr<ZubTextEnumerator> ZubTextEnumerator::get_aligning_enumerator()
{
    if (is_aligning())
        return ZubSmartPtr<ZubTextEnumerator>(this);
    // The wrapped enumerator's encoding, blocks of 0x4000 units.
    return ZubSmartPtr<ZubTextEnumerator>(
        new ZubTextAutoAlignEnumerator(this, ZubEnc::unknown, 0x4000));
}

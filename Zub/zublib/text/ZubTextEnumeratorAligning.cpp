// ZubTextEnumerator::get_aligning_enumerator: the enumerator itself for aligning kinds.
// Wrapping the others in character-aligned blocks is not available yet: 1002.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

ZubSmartPtr<ZubTextEnumerator> ZubTextEnumerator::get_aligning_enumerator()
{
    if (is_aligning())
        return ZubSmartPtr<ZubTextEnumerator>(this);
    ZubError::clear_thread_description();
    throw ZubError(1002);
}

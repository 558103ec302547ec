// ZubInternTable: the look-up and the insertion of interned texts.
#include "Zub/zublib/text/ZubInternTable.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"

#include <new>

namespace
{
constexpr std::uint32_t kPoolBlockSize = 512;
// Zero-time attempts before the lock is waited for.
constexpr std::int32_t kSpinCount = 500;
} // namespace

ZubInternTable::ZubInternTable(EEncoding encoding, int initial_size)
    : m_encoding(encoding), m_dictionary(0, initial_size, 1), m_pool(kPoolBlockSize, true)
{
    // Never iterated, so growing changes no order; cells stay where they are, and so do
    // the texts handed out.
    m_dictionary.set_growing(true);
}

const ZubDescStr* ZubInternTable::intern(const ZubDescStr& text, bool pack,
                                         std::uint64_t* sequence)
{
    if (text.get_encoding() != m_encoding)
        return intern(text.converted(m_encoding, true), pack, sequence);

    ZubLocker locker(&m_lock);
    const int state = locker.lock(-1, kSpinCount);
    if (state >= 1000)
    {
        ZubError::clear_thread_description();
        throw ZubError(state);
    }
    Dictionary::Iterator found = m_dictionary.Find(text);
    if (found != m_dictionary.End())
    {
        if (sequence)
            *sequence = *found;
        return &found.GetKey();
    }

    ZubDescStr copy(text);
    if (pack)
    {
        m_pool.store(copy, true);
    }
    else if (copy.is_borrowed() && !copy.ZubDesc::reserve(copy.get_byte_length()))
    {
        ZubError::clear_thread_description();
        throw ZubError(1024);
    }
    try
    {
        Dictionary::Iterator added = m_dictionary.FindAlways(copy);
        *added = ++m_last_sequence;
        if (sequence)
            *sequence = *added;
        return &added.GetKey();
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        throw ZubError(1024);
    }
}

int ZubInternTable::count()
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, kSpinCount);
    return m_dictionary.Count();
}

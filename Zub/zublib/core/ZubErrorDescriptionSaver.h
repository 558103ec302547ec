// ZubErrorDescriptionSaver: keeps the calling thread's pending error description across
// operations that may record descriptions of their own.
#pragma once

#include "Zub/zublib/core/ZubError.h"

// Brackets code that runs between an error and its report: the constructor copies the
// pending description, the destructor makes the copy the pending description again. Lives
// on the stack of one thread; not copyable.
class ZubErrorDescriptionSaver
{
public:
    ZubErrorDescriptionSaver() : m_saved(ZubError::get_thread_description()) {}
    ~ZubErrorDescriptionSaver() { ZubError::set_thread_description(m_saved); }
    ZubErrorDescriptionSaver(const ZubErrorDescriptionSaver&) = delete;
    ZubErrorDescriptionSaver& operator=(const ZubErrorDescriptionSaver&) = delete;

    // The saved copy.
    const ZubError::Description& saved() const { return m_saved; }

private:
    ZubError::Description m_saved;
};

// The per-thread pending description behind ZubError.
#include "Zub/zublib/core/ZubError.h"

#include <memory>

namespace
{
// One description per thread, created on first use and reused for every later error
// of that thread; freed with the thread.
thread_local std::unique_ptr<ZubError::Description> t_pending;

ZubError::Description* pending_cell()
{
    if (!t_pending)
        t_pending.reset(new (std::nothrow) ZubError::Description());
    return t_pending.get();
}
} // namespace

ZubError::ZubError(int code, std::string_view text) : m_code(code)
{
    if (auto* d = pending_cell())
    {
        d->message.assign(text);
        d->sub_code = 0;
        d->item.clear();
    }
}

void ZubError::clear_thread_description()
{
    if (auto* d = pending_cell())
    {
        d->message.clear();
        d->sub_code = 0;
        d->item.clear();
    }
}

ZubError::Description ZubError::get_thread_description()
{
    return t_pending ? *t_pending : Description();
}

void ZubError::set_thread_description(const Description& description)
{
    if (auto* d = pending_cell())
        *d = description;
}

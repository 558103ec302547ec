// The application's GUI user interface.
#include "pallwick/vindle/src/app/ZPVindleAppGui.h"

#include <utility>

namespace
{
ZPVindleAppGui::MessageHook& message_hook()
{
    static ZPVindleAppGui::MessageHook hook;
    return hook;
}
} // namespace

void ZPVindleAppGui::set_message_hook(MessageHook hook)
{
    message_hook() = std::move(hook);
}

int ZPVindleAppGui::message(const wxString& text, const wxString& caption, int style, bool) const
{
    if (messages_enabled && message_hook() && is_main_thread())
        return message_hook()(text, caption, style);
    const_cast<ZPVindleAppGui*>(this)->log_with_date(1, text, caption, wxDateTime::Now());
    return 16;
}

void ZPVindleAppGui::enter_progress_zone(int type)
{
    ++m_progress_depth;
    NQUserInterface::enter_progress_zone(type);
}

void ZPVindleAppGui::leave_progress_zone()
{
    if (m_progress_depth > 0)
        --m_progress_depth;
    NQUserInterface::leave_progress_zone();
}

void ZPVindleAppGui::no_progress_zone(bool enter)
{
    if (enter)
        ++m_no_progress_depth;
    else if (m_no_progress_depth > 0)
        --m_no_progress_depth;
    NQUserInterface::no_progress_zone(enter);
}

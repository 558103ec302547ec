// wxLogCatcher: a log target that collects the messages logged on one thread while it lives,
// showing nothing to the user.
#pragma once

#include <wx/log.h>

// Constructing it makes it the active log target of the calling thread (the main thread's
// global target, or another thread's own target) and remembers the previous one; destroying
// it restores that target. Messages are kept as plain lines (no time stamp, no level) and
// flushing shows nothing. One thread; not copyable.
class wxLogCatcher : public wxLogBuffer
{
public:
    wxLogCatcher();
    wxLogCatcher(const wxLogCatcher&) = delete;
    wxLogCatcher& operator=(const wxLogCatcher&) = delete;
    ~wxLogCatcher() override;

    // Keeps the collected text.
    void Flush() override;

private:
    wxLog* m_previous = nullptr;
    bool m_main_thread = true;
};

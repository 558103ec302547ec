// ZubLogCapture: collects what wxWidgets logs on the calling thread while it lives, so that
// a failure reported only through the log can be handed on as an error text.
#pragma once

#include <wx/log.h>
#include <wx/string.h>

// Constructing it makes it the active log target of the calling thread (on the main thread
// the application-wide target, on another thread that thread's own target) and remembers the
// previous one; destroying it puts that one back, whatever happened in between. Messages
// are kept one per line, without time stamp or level; debug and trace messages pass on to
// the previous target's usual handling instead. Nothing is shown to the user. One thread;
// captures nest (each restores the one it replaced); not copyable.
class ZubLogCapture : public wxLog
{
public:
    ZubLogCapture();
    ZubLogCapture(const ZubLogCapture&) = delete;
    ZubLogCapture& operator=(const ZubLogCapture&) = delete;
    ~ZubLogCapture() override;

    // The collected messages, joined by line feeds (no line feed after the last).
    const wxString& get_text() const { return m_text; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override;

private:
    wxString m_text;
    wxLog* m_previous = nullptr;
    bool m_main_thread = true;
};

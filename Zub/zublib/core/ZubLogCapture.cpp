// ZubLogCapture: the thread's log target swapped for a collecting one and back.
#include "Zub/zublib/core/ZubLogCapture.h"

#include <wx/thread.h>

namespace
{
// The message alone: no time stamp, no "Error: " prefix.
class PlainLogFormatter : public wxLogFormatter
{
public:
    wxString Format(wxLogLevel, const wxString& message, const wxLogRecordInfo&) const override
    {
        return message;
    }
};
} // namespace

ZubLogCapture::ZubLogCapture()
{
    delete SetFormatter(new PlainLogFormatter);
    m_main_thread = wxThread::IsMain();
    m_previous = m_main_thread ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
}

ZubLogCapture::~ZubLogCapture()
{
    if (m_main_thread)
        wxLog::SetActiveTarget(m_previous);
    else
        wxLog::SetThreadActiveTarget(m_previous);
}

void ZubLogCapture::DoLogTextAtLevel(wxLogLevel level, const wxString& message)
{
    if (level == wxLOG_Debug || level == wxLOG_Trace)
    {
        wxLog::DoLogTextAtLevel(level, message);
        return;
    }
    if (!m_text.empty())
        m_text += wxS('\n');
    m_text += message;
}

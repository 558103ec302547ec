#include "pallwick/common/src/services/wxLogCatcher.h"

#include <wx/thread.h>

namespace
{
// The message alone.
class PlainLogFormatter : public wxLogFormatter
{
public:
    wxString Format(wxLogLevel level, const wxString& msg,
                    const wxLogRecordInfo& info) const override
    {
        (void)level;
        (void)info;
        return msg;
    }
};
} // namespace

wxLogCatcher::wxLogCatcher()
{
    delete SetFormatter(new PlainLogFormatter);
    m_main_thread = wxThread::IsMain();
    if (m_main_thread)
        m_previous = wxLog::SetActiveTarget(this);
    else
        m_previous = wxLog::SetThreadActiveTarget(this);
}

wxLogCatcher::~wxLogCatcher()
{
    if (m_main_thread)
        wxLog::SetActiveTarget(m_previous);
    else
        wxLog::SetThreadActiveTarget(m_previous);
}

void wxLogCatcher::Flush() {}

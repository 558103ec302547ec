// Collects the texts logged through wxWidgets while it is the active log target (each
// message followed by a line feed); the previous target comes back when it goes.
#pragma once

#include <string>

#include <wx/log.h>

class CapturedLog : public wxLog
{
public:
    std::string text;
    wxLog* previous = nullptr;
    CapturedLog() { previous = wxLog::SetActiveTarget(this); }
    ~CapturedLog() override { wxLog::SetActiveTarget(previous); }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override
    {
        text += message.utf8_string() + "\n";
    }
};

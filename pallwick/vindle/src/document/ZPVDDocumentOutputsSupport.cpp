// Log lines and waiting for the output stages.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/datetime.h>

namespace ZPVDOutputs
{
const char* const domain = "nordtafel-pallwick-vindle";

void log(NQUserInterface* ui, int level, const char* format, const ZubDescStr& p0,
         const ZubDescStr& p1)
{
    if (!ui)
        return;
    // Filled by hand: a path holding "%" must never act as a format.
    const wxString translated = zub_translate(format, domain).to_wx();
    const wxString values[2] = {p0.to_wx(), p1.to_wx()};
    wxString line;
    int next = 0;
    for (size_t i = 0; i < translated.length(); ++i)
    {
        if (translated[i] == '%' && i + 1 < translated.length() && translated[i + 1] == 's' &&
            next < 2)
        {
            line += values[next++];
            ++i;
        }
        else
            line += translated[i];
    }
    ui->log_with_date(level, line, wxString(), wxDateTime::Now());
}

namespace
{
class MainThreadRunner : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override
    {
        if (NQUserInterface::is_main_thread())
            if (ZPVindleApp* app = ZPVindleApp::get())
                app->process_asynchronous_tasks();
        return true;
    }
};
} // namespace

ZubRunnableBreaker* wait_breaker(NQUserInterface* ui)
{
    static MainThreadRunner runner;
    if (ui)
        return ui;
    return &runner;
}
} // namespace ZPVDOutputs

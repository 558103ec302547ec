// NQExtractorApp: the console program clisorbane: its command line, one conversion in
// OnRun, its messages on standard error and its exit status (0 done, 1 the conversion
// failed, -1 the command line is unusable).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "extractor/Extractor.h"

#include <wx/app.h>
#include <wx/cmdline.h>

class NQExtractorApp : public wxAppConsole
{
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void CleanUp() override;
    void OnFatalException() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // Creates one instance of every registered extractor into `extractors`.
    void register_extractors();
    // The run's result: the chosen extractor's code, or 1091 when none accepts the input.
    ZubError dispatch();

private:
    // Input path (UTF-8).
    ZubDescStr input;
    // The value of "to"; empty when absent.
    ZubDescStr destination;
    // The value of "treat-as"; empty when absent.
    ZubDescStr treat_as;
    bool force = false;
    bool version = false;
    bool quiet = false;
    EExtractorFormat format = EExtractorFormatText;
    // Owned; deleted in CleanUp.
    CZUBList<Extractor*> extractors;
#ifdef CLISORBANE_TEST_HOOKS
    bool crash_test = false;
#endif
};

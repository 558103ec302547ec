// ZubMbcsToolModule: the wx module that creates and frees the registry of encoding
// tables made on request (its lock and dictionary).
#pragma once

#include <wx/module.h>

// Registered with the wx class information as "ZubMbcsToolModule". The registry also
// comes to life on the first `ZubMbcsTool::get_table` that finds it missing, so the
// tables work when the linker drops this module or before wx starts.
class ZubMbcsToolModule : public wxModule
{
public:
    ZubMbcsToolModule() = default;

    // Creates the lock and the dictionary when missing. Always true.
    bool OnInit() override;
    // Frees every table made on request, the dictionary and the lock. Pointers to those
    // tables become invalid; the built-in tables stay.
    void OnExit() override;

private:
    wxDECLARE_DYNAMIC_CLASS(ZubMbcsToolModule);
};

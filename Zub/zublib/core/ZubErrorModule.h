// ZubErrorModule: the wx module that owns the lock of the error-code range registry.
#pragma once

#include <wx/module.h>

class ZubCriticalSection;

// Registered with the wx class information as "ZubErrorModule", so that wxWidgets creates
// it with its other modules at start and destroys it at exit. The registry of `ZubError`
// works only while the lock exists (between OnInit and OnExit); outside that time it
// answers as an empty registry.
class ZubErrorModule : public wxModule
{
public:
    ZubErrorModule() = default;

    // Creates the registry lock (a recursive `ZubCriticalSection`) when missing. Always true;
    // when memory runs out the registry simply stays unavailable.
    bool OnInit() override;
    // Destroys the registry lock. No registry operation may be running.
    void OnExit() override;

    // The registry lock; null outside OnInit..OnExit. Any thread.
    static ZubCriticalSection* get_registry_lock();

private:
    wxDECLARE_DYNAMIC_CLASS(ZubErrorModule);
};

// ZPVindleConsoleShell: the toolkit application of runs without windows, on wxWidgets base.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleShell.h"

#include <memory>

// Hosts the core for command-line runs and never initialises the GUI toolkit. Keeps a
// console event loop active while OnInit runs, so that timers, idle wake-ups and the ends of
// child processes arrive.
class ZPVindleConsoleShell : public ZPVindleShell<wxAppConsole>
{
public:
    ZPVindleConsoleShell();

    bool OnInit() override;
    void CleanUp() override;
    bool is_toolkit_gui() const override { return false; }
    // The toolkit's command-line step on the parse that chose this host, when it parsed
    // these arguments; otherwise the toolkit's own OnInit.
    bool base_on_init() override;

private:
    std::unique_ptr<wxEventLoopBase> m_init_loop;
};

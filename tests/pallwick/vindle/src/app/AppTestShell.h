// A console shell that runs nothing, for tests that need an application object.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"

namespace vindle_test
{
class AppTestShell : public ZPVindleAppShell
{
public:
    bool base_on_init() override { return true; }
    int base_on_run() override { return 0; }
    void base_clean_up() override {}
    void wake_up_idle() override {}
    bool is_toolkit_gui() const override { return false; }
};
} // namespace vindle_test

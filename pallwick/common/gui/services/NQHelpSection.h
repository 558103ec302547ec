// The help entry of the common layer: dialogs of this layer open a numbered section of the
// help viewer through a hook that the application installs (its ZPApp::show_help_section).
#pragma once

#include <cstdint>

// Shows help section `section` (a positive number of the help book); true when shown.
using NQHelpSectionHook = bool (*)(std::int32_t section);

// Installs the hook (null: none) and returns the previous one. Main thread.
NQHelpSectionHook fnSetHelpSectionHook(NQHelpSectionHook hook);

// Calls the installed hook; false when none is installed. Main thread.
bool fnShowHelpSection(std::int32_t section);

/*
 * Forwards help requests through one replaceable function pointer; the setter returns the old hook
 * so it can be restored.
 */
#include "pallwick/common/gui/services/NQHelpSection.h"

namespace
{
NQHelpSectionHook help_hook = nullptr;
} // namespace

NQHelpSectionHook fnSetHelpSectionHook(NQHelpSectionHook hook)
{
    NQHelpSectionHook previous = help_hook;
    help_hook = hook;
    return previous;
}

bool fnShowHelpSection(std::int32_t section)
{
    return help_hook != nullptr && help_hook(section);
}

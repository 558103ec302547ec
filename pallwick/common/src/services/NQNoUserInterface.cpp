/*
 * Gives silent work fixed answers and reads its event, logging and stop settings from atomic
 * flags.
 */
#include "pallwick/common/src/services/NQNoUserInterface.h"

#include "Zub/zublin/platform/ZubSystem.h"

bool NQNoUserInterface::yield()
{
    if (process_events.load(std::memory_order_acquire))
        fnYieldEvents();
    // Read after the events, so a handler that clears it stops the work at this call.
    return continue_work.load(std::memory_order_acquire);
}

int NQNoUserInterface::message(const wxString&, const wxString&, int, bool) const
{
    return wxCANCEL;
}

wxWindow* NQNoUserInterface::ui_get_scope() const
{
    return nullptr;
}

bool NQNoUserInterface::ui_is_logging() const
{
    return logging.load(std::memory_order_acquire);
}

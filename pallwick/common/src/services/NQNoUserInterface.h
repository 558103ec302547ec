// NQNoUserInterface: the silent user interface of background work that must not interact
// (folder comparison jobs and the like): it shows nothing and answers with the defaults.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"

#include <atomic>

// Everything not overridden is `NQUserInterface`'s: questions take their default answer and
// set the remember flag, prompts give false, choices 1091, and `log_with_date` keeps entries
// in the interface's own log while `logging` is true; nothing is ever printed or shown.
//
// Lives inside the object whose work it serves and is used on that work's thread (the main
// thread when `process_events` is set). The owner may change the flags at any time, from any
// thread: clearing `continue_work` stops the work at its next `yield`.
class NQNoUserInterface : public NQUserInterface
{
public:
    NQNoUserInterface() = default;

    // Lets the toolkit process pending events first when `process_events` is set (on the
    // main thread only, and only if not already yielding); returns `continue_work`.
    bool yield() override;
    // Shows nothing; 16 (wxCANCEL).
    int message(const wxString& text, const wxString& caption, int style,
                bool unused) const override;
    wxWindow* ui_get_scope() const override;
    // `logging`.
    bool ui_is_logging() const override;

    // What `yield` returns.
    std::atomic<bool> continue_work{true};
    // What `ui_is_logging` returns.
    std::atomic<bool> logging{true};
    // Whether `yield` lets the toolkit process pending events.
    std::atomic<bool> process_events{true};
};

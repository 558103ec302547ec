// ZPDiffCoordinator: what a comparison document asks of the coordinators of the windows that
// show it. Until the coordinators land this holds those calls only; the coordinator
// subsystem replaces it under this name.
#pragma once

#include <cstdint>

class SZPVindleAllDocumentsOptions;

// The state a coordinator gives back to restore its views after a reload; opaque here.
class ZPVisualState
{
public:
    virtual ~ZPVisualState() = default;
};

// Main thread only. Registered coordinators are not owned by the document.
class ZPDiffCoordinator
{
public:
    // What `document_notification` tells.
    enum ENotification : std::int32_t
    {
        // The saved state changed; the flag is true when the document must be saved.
        notification_saved_state = 5
    };

    virtual ~ZPDiffCoordinator() = default;

    // The after-load step: the document's content was (re)loaded.
    virtual void after_load() = 0;
    // The options set in force, for the coordinator and each of its viewers (not owned).
    virtual void set_options_from_app(const SZPVindleAllDocumentsOptions* options) = 0;
    // Restores the views from a state taken before a reload (may be null).
    virtual void restore_visual_state(const ZPVisualState* state) = 0;
    virtual void document_notification(std::int32_t what, bool flag) = 0;
};

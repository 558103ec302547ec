// ZPDiffCoordinator: what a comparison document asks of the coordinators of the windows that
// show it. Until the coordinators land this holds those calls only; the coordinator
// subsystem replaces it under this name.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

class SZPVindleAllDocumentsOptions;
class ZPDiffViewer;
class ZPMainFrame;
class ZPVDDocument;
struct SObjectListSelectionItem;

// The state a coordinator gives back to restore its views after a reload; opaque here.
// Counted (ZubSmartPtr).
class ZPVisualState : public ZubRefCounted
{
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

    // The document is about to (re)load its content / was (re)loaded.
    virtual void before_load(ZPVDDocument& document) = 0;
    virtual void after_load() = 0;
    // The state of the views, to restore after a reload; may be null.
    virtual ZubSmartPtr<ZPVisualState> save_visual_state() = 0;
    // The frame showing the coordinator's views; null when none.
    virtual ZPMainFrame* ui_get_frame() const = 0;
    // The options set in force, for the coordinator and each of its viewers (not owned).
    virtual void set_options_from_app(const SZPVindleAllDocumentsOptions* options) = 0;
    // Restores the views from a state taken before a reload (may be null).
    virtual void restore_visual_state(const ZPVisualState* state) = 0;
    virtual void document_notification(std::int32_t what, bool flag) = 0;
    // Appends the rows selected in the current view, in display order, each a presented node
    // with whether it stands for its subtree. Base: nothing is selected.
    virtual void get_current_selection(CZUBList<SObjectListSelectionItem>& out) { (void)out; }
    // The result role's place changed: the views of the result list it again. Base: nothing.
    virtual void refresh_result_views() {}

    // The coordinator's view of `role` (0 to 3); null when it shows none. Base: none.
    virtual ZPDiffViewer* get_sview(std::int32_t role)
    {
        (void)role;
        return nullptr;
    }
    // The folder view of a folder comparison's coordinator; null for other kinds. Base: none.
    virtual ZPDiffViewer* get_folder_view() { return nullptr; }
    // Tells the coordinator's frame that `view` is its last object of interest (the view the
    // frame puts forward when it is activated). Base: nothing.
    virtual void set_last_object_of_interest(ZPDiffViewer* view) { (void)view; }
    // Resolves the conflicts selected in the current view in favour of `role`. Base: nothing.
    virtual void resolve_selected_conflicts(std::int32_t role) { (void)role; }
    // The user-interface part's flag under which a resolution follows the user (brings each
    // resolved block into view); cleared while a resolution runs unattended. Base: ignored.
    virtual void set_follows_user(bool follows) { (void)follows; }
    // A folder coordinator's visit of the sub-folders is still running. Base: none runs.
    virtual bool is_visiting_sub_folders() const { return false; }
};

// IZPVindleMainFrame, IZPVindleDocumentFrame: what the application needs of the main window
// and of the document frames on its notebook pages. The windows themselves implement them.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatchable.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class INQLogWindow;
class ZPMainFrame;
class ZPVindleDocument;
class ZPVindleIdleCoordinator;
class wxWindow;
class ZubDescStr;
class ZubInterpretStack;
class ZubVariant;

// A document frame: one comparison on a page of the main window's notebook. Main thread.
class IZPVindleDocumentFrame
{
public:
    // The coordinator of the frame's document; null while there is none.
    virtual ZPVindleIdleCoordinator* get_coordinator() = 0;
    // The toolkit window of the frame (dialogs about its document centre on it).
    virtual wxWindow* get_window() = 0;

protected:
    ~IZPVindleDocumentFrame() = default;
};

// The main window. It owns itself (the toolkit deletes it after it closed); the application
// knows it only through a watcher, which the window's `kill_watchable` empties when it dies.
// Main thread.
class IZPVindleMainFrame : public ZubWatchable
{
public:
    // Where a new document frame goes in the notebook: the end, or just after the selected
    // page (the first place when none is selected); 0 or more is a page index.
    enum EFramePlace : int
    {
        place_end = -10,
        place_after_selection = -9,
    };

    // The toolkit window of the main window.
    virtual wxWindow* get_window() = 0;
    // The main window's frame interface, which the GUI interface hands out; null for a
    // window that has none.
    virtual ZPMainFrame* get_frame_interface() = 0;
    // Shows the logs-warning indicator in the status bar: log entries were flushed into the
    // logs pane while it was hidden.
    virtual void show_logs_warning() = 0;
    // The document frame of the notebook's selected page; null when none is selected.
    virtual IZPVindleDocumentFrame* get_current_document_frame() = 0;
    // Whether the notebook holds exactly one page and its document has no URL for left,
    // right and ancestor.
    virtual bool is_empty_start() = 0;
    // Opens a frame for each of `pending` in order, at successive places counted from
    // `start_place`; the frame of `selected` (may be null) becomes the selected page; then,
    // when the notebook has no page, opens the default page. The documents are shared.
    virtual void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>& pending,
                                        ZPVindleDocument* selected, int start_place) = 0;
    // Opens `urls` (in order) as one comparison or one frame each; the code.
    virtual int open_urls(const CZUBList<ZPUrlPtr>& urls) = 0;
    // Shows the open-comparison dialog (when `show`) and opens what the user chose.
    virtual void open_comparison_wizard(bool show) = 0;
    // The log view for the GUI interface's log window; null when the window has none.
    virtual INQLogWindow* get_log_view() = 0;
    // Shows the window and makes it the toolkit's top window.
    virtual void show_as_top_window() = 0;
    // The toolkit's close request; true when it was processed and not vetoed.
    virtual bool close(bool force) = 0;
    // The identifier of the command named `name` (UTF-8): the current document frame's
    // commands first, then the main window's dictionary; -1 when none has that name.
    virtual int find_command_id(const ZubDescStr& name)
    {
        (void)name;
        return -1;
    }
    // Runs command `id`; its value into `result` (left undefined when it gives none).
    virtual void execute_command(int id, ZubInterpretStack& stack, ZubVariant& result)
    {
        (void)id;
        (void)stack;
        (void)result;
    }

protected:
    ~IZPVindleMainFrame() override = default;
};

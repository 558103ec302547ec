// ZPApp: the application as code outside the application sees it.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"

#include <wx/string.h>

class ZPConfig;
class ZubRunnableHandler;
struct SZubJavaScriptEnvironment;

// The abstract application base. The running application is the only implementation; the
// base answers what an application without that service would answer.
class ZPApp
{
public:
    enum EGlobalOption
    {
        AUTO_CLOSE_PROGRESS_IF_NO_ERROR = 0,
    };
    // 0 false, 1 true, 2 undetermined.
    using ZubTriState = int;

    // Reports an error through the application's user interface (codes below 1000 are never
    // reported). Any thread; a box only on the main thread.
    virtual void log_message(const ZubDescriptiveError& error, bool show, const wxString& context) = 0;
    // The application's runnable handler; null in the base. Any thread.
    virtual ZubRunnableHandler* get_runnable_handler() { return nullptr; }
    // Runs the main thread's runnable list until it is empty; nothing in the base.
    virtual void process_asynchronous_tasks() {}
    // The folder of the user-interface resources; empty in the base.
    virtual wxString get_ui_resources_location() const { return {}; }
    // The folder of the program's data files (certificate authorities and the like); empty
    // in the base.
    virtual wxString get_resources_folder() const { return {}; }
    // The store of file-system plug-in settings; null in the base.
    virtual const ZPConfig* get_plugin_config() const { return nullptr; }
    // Shows a help topic or section; false when no help could be shown.
    virtual bool show_help_topic(const wxString& topic) { return topic.empty() && false; }
    virtual bool show_help_section(int section) { return section < 0 && false; }
    // The calling thread's scripting environment; null in the base.
    virtual SZubJavaScriptEnvironment* get_scripting_environment() { return nullptr; }
    // Global options; the base sets nothing and answers 2.
    virtual void set_bool_global_options(EGlobalOption, ZubTriState) {}
    virtual ZubTriState get_bool_global_options(EGlobalOption) const { return 2; }
    virtual ~ZPApp() = default;

    // Wraps `error` with the calling thread's pending description.
    void log_message(const ZubError& error, bool show, const wxString& context)
    {
        log_message(ZubDescriptiveError(error), show, context);
    }
};

// The application's small services.
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <wx/app.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

// Start-up names the application and sets an install prefix, from which the resources folder is
// answered later unless an override was set. Both opening functions run one child process and
// return only after it has ended. A source description takes its URL from an installed hook when
// the path is "-", and from the file system plug-ins otherwise. The override and the hook are
// function-local statics, built on first use, so each setter must run before the call that should
// see its value.
void fnSetupApplicationPaths(wxAppConsole& app)
{
    app.SetAppName("vindle");
    wxStandardPaths& paths = wxStandardPaths::Get();
    const wxString folder = paths.GetExecutablePath().BeforeLast('/');
    paths.SetInstallPrefix(folder.BeforeLast('/'));
}

namespace
{
wxString& resources_dir_override()
{
    static wxString folder;
    return folder;
}
} // namespace

wxString fnGetResourcesDir()
{
    const wxString& folder = resources_dir_override();
    if (!folder.empty())
        return folder;
    // Comparison workers ask too (each building its scripting environment), and the paths
    // object detects and stores its install prefix on first use when start-up set none.
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    return wxStandardPaths::Get().GetResourcesDir();
}

void fnSetResourcesDirOverride(const wxString& folder)
{
    resources_dir_override() = folder;
}

namespace
{
// Runs "xdg-open <argument>" and waits for its end.
bool run_opener(const wxString& argument)
{
    // The text is passed as UTF-8 whatever the locale, and as one list element, so spaces and
    // quotes in a path need no escaping.
    const std::vector<std::string> argv = {"xdg-open", std::string(argument.utf8_str())};
    ZPLaunch::SChild child;
    if (!ZPLaunch::start(argv, nullptr, child))
        return false;
    // Nothing is sent to the opener, so its input is given up at once.
    ZPLaunch::close_fd(child.input);
    int code = -1;
    // Each round asks whether the child has ended, drains both pipes, then sleeps 5 ms. A failed
    // start never gets here.
    while (!ZPLaunch::claim_end(child.pid, code)) {
        // Keep the pipes drained so a talkative opener never blocks.
        char buffer[512];
        while (child.output >= 0 && ::read(child.output, buffer, sizeof buffer) > 0) {
        }
        while (child.error >= 0 && ::read(child.error, buffer, sizeof buffer) > 0) {
        }
        wxMilliSleep(5);
    }
    ZPLaunch::close_fd(child.output);
    ZPLaunch::close_fd(child.error);
    return code == 0;
}
} // namespace

bool fnOpenWithDefaultApplication(const wxString& path)
{
    return !path.empty() && run_opener(path);
}

bool fnLaunchDefaultBrowser(const wxString& url)
{
    return !url.empty() && run_opener(url);
}

bool SFileTypeInOptionsSetDesc::OrderByLabel::operator()(const SFileTypeInOptionsSetDesc& a,
                                                         const SFileTypeInOptionsSetDesc& b) const
{
    const ZubGuid null_guid;
    const bool a_null = a.options_set == null_guid;
    const bool b_null = b.options_set == null_guid;
    // Only one of the two has the null GUID: `a` comes first exactly when it is the one with a
    // set. Labels are compared only when both sides agree. Labels "Log" and "log" in one group are
    // equivalent, so an ordered set would keep just one.
    if (a_null != b_null)
        return !a_null;
    return a.label.compare(b.label, 1) < 0;
}

namespace
{
StandardStreamUrlHook& standard_stream_hook()
{
    static StandardStreamUrlHook hook;
    return hook;
}
} // namespace

void fnSetStandardStreamUrlHook(StandardStreamUrlHook hook)
{
    standard_stream_hook() = std::move(hook);
}

SSourceDescription fnMakeSourceDescription(const ZubDescStr& path, bool is_input,
                                           EEncoding encoding,
                                           const IZPDCVFSUrl::SFlags& url_options)
{
    SSourceDescription description;
    if (path.compare(ZubDescStr("-")) == 0) {
        // Checked first because calling an empty std::function would throw std::bad_function_call
        // instead of a ZubError.
        if (!standard_stream_hook())
            throw ZubError(1002, ZubDescStr("no file system plugin defined to handle url $0"), path);
        description.url = standard_stream_hook()(is_input);
    } else {
        description.url = IZPDCFileSystemPlugin::make_url(path, url_options);
    }
    // An input ignores `encoding`, and 0xffff leaves the saving encoding as the description was
    // built.
    if (!is_input && encoding != 0xffff)
        description.saving_encoding->encoding = encoding;
    description.output = !is_input;
    return description;
}

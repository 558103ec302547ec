// The user-interface resources and the tips.
#include "pallwick/vindle/gui/app/ZPVindleUiResources.h"

#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <memory>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/tipdlg.h>
#include <wx/xrc/xmlres.h>

void fnEnsureArchiveFileSystemHandler()
{
    if (!wxFileSystem::HasHandlerForPath("resources.zip#zip:member"))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
}

bool fnLoadUiResources(const wxString& location)
{
    wxXmlResource* resources = wxXmlResource::Get();
    resources->InitAllHandlers();
    fnEnsureArchiveFileSystemHandler();
    resources->SetFlags(resources->GetFlags() | wxXRC_NO_RELOADING);
    // A failure is told by the result: the toolkit's own messages would open a log window.
    wxLogNull quiet;
    for (const char* name : kUiResourceFiles)
        (void)resources->Unload(location + name);
    for (const char* name : kUiResourceFiles)
        if (!resources->Load(location + name))
            return false;
    return true;
}

void fnShowTips(wxWindow* parent, const wxString& tips_file, bool& show, std::int32_t& next)
{
    std::unique_ptr<wxTipProvider> provider;
    {
        // A missing file is the provider's notice in the dialog, not a log entry.
        wxLogNull quiet;
        provider.reset(wxCreateFileTipProvider(tips_file, next < 0 ? 0 : std::size_t(next)));
    }
    show = wxShowTip(parent, provider.get(), show);
    next = std::int32_t(provider->GetCurrentTip());
}

void fnInstallUiResourceHooks()
{
    ZPVindleApp::SWindowHooks& hooks = ZPVindleApp::window_hooks();
    hooks.load_ui_resources = [](ZPVindleApp& app)
    { return fnLoadUiResources(app.get_ui_resources_location()); };
    hooks.show_tips = [](IZPVindleMainFrame& frame, bool& show, std::int32_t& next)
    { fnShowTips(frame.get_window(), fnGetResourcesDir() + "/tips.txt", show, next); };
}

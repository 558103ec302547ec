// The GUI run host.
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"

#include "pallwick/common/gui/services/NQProgressWindowView.h"
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"
#include "pallwick/vindle/gui/document/ZPVindleCommandIdsGui.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include <wx/clipbrd.h>
#include <wx/cshelp.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

namespace
{
ZPVindleGuiShell::OnInitProbe on_init_probe = nullptr;
}

void ZPVindleGuiShell::set_on_init_probe(OnInitProbe probe)
{
    on_init_probe = probe;
}

ZPVindleGuiShell::ZPVindleGuiShell()
    : ZPVindleShell<wxApp>(false, std::make_unique<NQProgressWindowView>())
{
    // Before any resource identifier is looked up, so menus and documents agree.
    fnRegisterDocumentCommandIds();
    Bind(wxEVT_MENU, &ZPVindleGuiShell::on_file_exit, this, XRCID("ID_FILE_EXIT"));
    wxInitAllImageHandlers();
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetUpdateInterval(-1);
}

ZPVindleGuiShell::~ZPVindleGuiShell()
{
    // The toolkit's image module frees the handlers only when it was initialised: a start
    // whose toolkit fails (no display) would leave those the constructor added.
    wxImage::CleanUpHandlers();
}

bool ZPVindleGuiShell::OnInit()
{
    if (on_init_probe != nullptr)
        on_init_probe();
    fnSetupApplicationPaths(*this);
    return core().OnInit();
}

int ZPVindleGuiShell::OnExit()
{
    delete wxHelpProvider::Set(nullptr);
    m_help_controller.reset();
    return ZPVindleShell<wxApp>::OnExit();
}

void ZPVindleGuiShell::init_gui_services()
{
    m_help_controller = std::make_unique<wxHtmlHelpController>();
    delete wxHelpProvider::Set(new wxHelpControllerHelpProvider(m_help_controller.get()));
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxImage::AddHandler(new wxGIFHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    fnInstallDocumentDesktopHooks();
}

bool ZPVindleGuiShell::show_help_section(int section)
{
    return m_help_controller != nullptr && m_help_controller->DisplaySection(section);
}

int ZPVindleGuiShell::base_on_run()
{
    const int result = wxApp::OnRun();
    wxTheClipboard->Flush();
    return result;
}

void ZPVindleGuiShell::on_file_exit(wxCommandEvent&)
{
    core().on_file_exit();
}

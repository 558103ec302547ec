// The GUI run host.
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"

#include "pallwick/common/gui/services/NQMessageDialog.h"
#include "pallwick/vindle/src/app/ZPVindleConsoleShell.h"

#include <wx/cshelp.h>
#include <wx/evtloop.h>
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

ZPVindleGuiShell::ZPVindleGuiShell() : m_core(std::make_unique<ZPVindleApp>(*this, false))
{
    Bind(wxEVT_IDLE, &ZPVindleGuiShell::on_idle, this);
    Bind(wxEVT_MENU, &ZPVindleGuiShell::on_file_exit, this, XRCID("ID_FILE_EXIT"));
    wxInitAllImageHandlers();
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetUpdateInterval(-1);
    ZPVindleAppGui::set_message_hook([](const wxString& text, const wxString& caption, int style) {
        return fnMessageBox(text, caption, style);
    });
}

ZPVindleGuiShell::~ZPVindleGuiShell()
{
    ZPVindleAppGui::set_message_hook({});
}

bool ZPVindleGuiShell::OnInit()
{
    if (on_init_probe != nullptr)
        on_init_probe();
    fnSetupApplicationPaths(*this);
    return m_core->OnInit();
}

int ZPVindleGuiShell::OnRun()
{
    return m_core->OnRun();
}

int ZPVindleGuiShell::OnExit()
{
    delete wxHelpProvider::Set(nullptr);
    m_help_controller.reset();
    m_core->OnExit();
    return wxApp::OnExit();
}

void ZPVindleGuiShell::CleanUp()
{
    m_core->CleanUp();
}

void ZPVindleGuiShell::OnFatalException()
{
    m_core->OnFatalException();
}

void ZPVindleGuiShell::OnInitCmdLine(wxCmdLineParser& parser)
{
    m_core->OnInitCmdLine(parser);
}

bool ZPVindleGuiShell::OnCmdLineParsed(wxCmdLineParser& parser)
{
    return m_core->OnCmdLineParsed(parser);
}

bool ZPVindleGuiShell::OnCmdLineHelp(wxCmdLineParser& parser)
{
    return m_core->OnCmdLineHelp(parser);
}

int ZPVindleGuiShell::FilterEvent(wxEvent& event)
{
    return m_core->FilterEvent(event);
}

void ZPVindleGuiShell::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const
{
    try {
        wxApp::HandleEvent(handler, func, event);
    } catch (const ZubError& error) {
        m_core->report_handler_error(error);
    }
}

void ZPVindleGuiShell::ProcessPendingEvents()
{
    if (!NQUserInterface::is_main_thread())
        return;
    wxApp::ProcessPendingEvents();
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active == nullptr || active == GetMainLoop())
        DeletePendingObjects();
}

void ZPVindleGuiShell::init_gui_services()
{
    m_help_controller = std::make_unique<wxHtmlHelpController>();
    auto* provider = new wxHelpControllerHelpProvider(m_help_controller.get());
    delete wxHelpProvider::Set(provider);
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxImage::AddHandler(new wxGIFHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
}

bool ZPVindleGuiShell::show_help_section(int section)
{
    return m_help_controller != nullptr && m_help_controller->DisplaySection(section);
}

void ZPVindleGuiShell::on_file_exit(wxCommandEvent&)
{
    if (wxWindow* top = GetTopWindow())
        top->Close(false);
}

// The GUI run host.
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"

#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"
#include "pallwick/common/gui/services/NQProgressWindowView.h"
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "pallwick/vindle/gui/app/ZPVindleUiResources.h"
#include "pallwick/vindle/gui/document/ZPVDDocumentDesktopGui.h"
#include "pallwick/vindle/gui/document/ZPVindleCommandIdsGui.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include <wx/clipbrd.h>
#include <wx/cshelp.h>
#include <wx/image.h>
#include <wx/textdlg.h>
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
    ZPPictureCodecs::register_handlers();
    // These two settings stop the toolkit from sending update-UI events to windows in idle time. A
    // control that relies on such events for its state needs an explicit UpdateWindowUI call.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetUpdateInterval(-1);
    fnInstallUiResourceHooks();
    ZPVindleApp::scripting_hooks().install_windows = [](SZubJavaScriptEnvironment& environment)
    { (void)install_windows_module(environment); };
}

ZPVindleGuiShell::~ZPVindleGuiShell()
{
    // The toolkit's image module frees the handlers only when it was initialised: a start
    // whose toolkit fails (no display) would leave those the constructor added.
    wxImage::CleanUpHandlers();
}

// A false result from the core makes the toolkit end the run without entering the main loop.
bool ZPVindleGuiShell::OnInit()
{
    if (on_init_probe != nullptr)
        on_init_probe();
    fnSetupApplicationPaths(*this);
    return core().OnInit();
}

// The registry only watches: its call cannot stop an event, and the value returned to the toolkit
// is the base class's. Without a current registry the event goes straight to the base.
int ZPVindleGuiShell::FilterEvent(wxEvent& event)
{
    if (ZubJavaScriptWindowingObjectsRegistry* registry =
            ZubJavaScriptWindowingObjectsRegistry::current())
        registry->filter_event(event);
    return ZPVindleShell<wxApp>::FilterEvent(event);
}

int ZPVindleGuiShell::OnExit()
{
    // Set returns the provider it replaces and leaves it to the caller to delete. The provider
    // holds a plain pointer to the help controller, so it must not be used once base_clean_up has
    // destroyed that controller.
    delete wxHelpProvider::Set(nullptr);
    return ZPVindleShell<wxApp>::OnExit();
}

void ZPVindleGuiShell::base_clean_up()
{
    // The controller's destructor closes an open help window, which needs a toolkit that is still
    // working.
    m_help_controller.reset();
    ZPVindleShell<wxApp>::base_clean_up();
}

void ZPVindleGuiShell::init_gui_services(const ZubDescStr& help_settings)
{
    m_help_controller = std::make_unique<ZPHelpController>();
    // The provider borrows the controller, which therefore has to exist first. Any provider set
    // earlier is returned by Set and deleted here.
    delete wxHelpProvider::Set(new wxHelpControllerHelpProvider(m_help_controller.get()));
    // The constructor's codec registration may already have supplied these handlers, so each is
    // added only when its type has none. The toolkit owns the handlers it is given.
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxImage::AddHandler(new wxGIFHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    fnEnsureArchiveFileSystemHandler();
    // This only attaches the settings store. The book itself is loaded by the first help request,
    // so a missing book raises no error box at start-up.
    m_help_controller->restore_settings(help_settings);
    fnInstallDocumentDesktopHooks();
}

// A name given before init_gui_services is lost, because there is no controller yet to keep it.
void ZPVindleGuiShell::set_help_book_name(const wxString& name)
{
    if (m_help_controller)
        m_help_controller->set_book_name(name);
}

// On false `help_settings` is left untouched, so the caller can tell "nothing to save" from
// settings that were written out.
bool ZPVindleGuiShell::save_help_settings(ZubDescStr& help_settings)
{
    if (!m_help_controller || !m_help_controller->has_settings())
        return false;
    help_settings = m_help_controller->save_settings();
    return true;
}

// False covers both a run without a help controller and a book that could not be loaded or shown.
bool ZPVindleGuiShell::show_help_section(int section)
{
    return m_help_controller != nullptr && m_help_controller->DisplaySection(section);
}

bool ZPVindleGuiShell::show_help_topic(const wxString& topic)
{
    return m_help_controller != nullptr && m_help_controller->DisplaySection(topic);
}

bool ZPVindleGuiShell::show_browser_failure(const wxString& message, const wxString& caption,
                                            const wxString& address, wxWindow* parent)
{
    // The address stays selectable for the user to copy; the answer does not matter.
    wxTextEntryDialog dialog(parent, message, caption, address);
    (void)dialog.ShowModal();
    return true;
}

int ZPVindleGuiShell::base_on_run()
{
    // The loop's result is kept aside, so the outcome of the flush does not affect the exit
    // status.
    const int result = wxApp::OnRun();
    wxTheClipboard->Flush();
    return result;
}

void ZPVindleGuiShell::on_file_exit(wxCommandEvent&)
{
    core().on_file_exit();
}

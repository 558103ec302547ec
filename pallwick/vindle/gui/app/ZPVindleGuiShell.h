// ZPVindleGuiShell: the toolkit application of runs that may show windows, on wxGTK.
#pragma once

#include "pallwick/vindle/gui/app/ZPHelpController.h"
#include "pallwick/vindle/src/app/ZPVindleShell.h"

#include <memory>

// Hosts the core for runs with windows: the program's message dialog answers the GUI
// interface's messages, the user-interface resources and tips come from the resources folder,
// and the help and image services exist once start-up asks for them.
class ZPVindleGuiShell : public ZPVindleShell<wxApp>
{
public:
    ZPVindleGuiShell();
    ~ZPVindleGuiShell() override;

    // Test seam: called at the start of OnInit (null: nothing).
    using OnInitProbe = void (*)();
    static void set_on_init_probe(OnInitProbe probe);

    bool OnInit() override;
    // Every event reaches the script windows' registry first, then the core.
    int FilterEvent(wxEvent& event) override;
    // Takes the help provider out and deletes it.
    int OnExit() override;

    bool is_toolkit_gui() const override { return true; }
    // The main loop, then the clipboard is flushed so that copied data outlives the program.
    int base_on_run() override;
    // The help controller goes before the toolkit's own clean-up.
    void base_clean_up() override;
    // The help provider bound to the help controller (its settings restored), the GIF and
    // PNG handlers and the archive file system (resources inside ui.zip).
    void init_gui_services(const ZubDescStr& help_settings) override;
    void set_help_book_name(const wxString& name) override;
    bool save_help_settings(ZubDescStr& help_settings) override;
    bool show_help_section(int section) override;
    bool show_help_topic(const wxString& topic) override;
    // The toolkit's text-entry dialog with the address as its text; true.
    bool show_browser_failure(const wxString& message, const wxString& caption,
                              const wxString& address, wxWindow* parent) override;
    // Null outside runs with windows.
    ZPHelpController* get_help_controller() const { return m_help_controller.get(); }

private:
    // "ID_FILE_EXIT": the core asks the main window to close.
    void on_file_exit(wxCommandEvent& event);

    // Made by init_gui_services only; null in command-line runs.
    std::unique_ptr<ZPHelpController> m_help_controller;
};

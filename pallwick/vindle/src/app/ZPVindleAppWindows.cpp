// The application and its main window: the window as the application knows it, the run with
// windows that start-up continues with, the user-interface resources and the launcher script.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"
#include "pallwick/vindle/src/desktop/ZPVindleHandOver.h"

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <wx/app.h>
#include <wx/utils.h>

namespace
{
const char* const vindle_domain = "nordtafel-pallwick-vindle";

wxString translated(const char* text)
{
    return zub_translate(text, vindle_domain).to_wx();
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// `word` as one shell word: unchanged when it holds only characters the shell takes
// literally, else single-quoted (a quote inside written as '\'').
std::string shell_word(const std::string& word)
{
    // An empty word must not count as plain: written bare it would vanish from the command line.
    // For example, /opt/tool-2/bin stays as it is, while /opt/my tool/bin gets quotes because of
    // the space.
    bool plain = !word.empty();
    for (const char c : word) {
        // The ranges are compared directly, so the locale has no say, and the bytes of a non-ASCII
        // UTF-8 character are not literal and force quoting.
        const bool literal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                             || std::string("/._+-,:@%").find(c) != std::string::npos;
        plain = plain && literal;
    }
    return plain ? word : shell_single_quote(word);
}

// A temporary event loop active while it lives (none when one is already active).
class STemporaryEventLoop
{
public:
    explicit STemporaryEventLoop(ZPVindleAppShell& shell)
        : m_shell(shell), m_entered(shell.enter_temporary_event_loop())
    {
    }
    // Leaves only a loop that this object entered. When one was already active, m_entered is false
    // and the outer loop stays untouched.
    ~STemporaryEventLoop()
    {
        if (m_entered)
            m_shell.leave_temporary_event_loop();
    }
    // A copy would carry m_entered along and leave the same loop twice.
    STemporaryEventLoop(const STemporaryEventLoop&) = delete;
    STemporaryEventLoop& operator=(const STemporaryEventLoop&) = delete;

private:
    ZPVindleAppShell& m_shell;
    bool m_entered;
};
} // namespace

ZPVindleApp::SWindowHooks& ZPVindleApp::window_hooks()
{
    // Built on the first call, so code that runs during static initialisation can already fill in
    // the hooks. Callers share this one object, and an unset hook has to be tested before it is
    // called.
    static SWindowHooks h;
    return h;
}

// ---- The main window ---------------------------------------------------------------------

IZPVindleMainFrame* ZPVindleApp::get_main_frame() const
{
    // The watcher gives null when there is no window, so callers ask again after anything that
    // might close it instead of keeping the pointer.
    return main_frame_watcher.get_watched_object();
}

wxWindow* ZPVindleApp::get_main_window() const
{
    IZPVindleMainFrame* frame = get_main_frame();
    return frame != nullptr ? frame->get_window() : nullptr;
}

IZPVindleDocumentFrame* ZPVindleApp::get_current_document_frame() const
{
    IZPVindleMainFrame* frame = get_main_frame();
    return frame != nullptr ? frame->get_current_document_frame() : nullptr;
}

ZPVindleIdleCoordinator* ZPVindleApp::get_current_coordinator() const
{
    // With a main window the current document frame decides, even when that means null. The hook
    // is asked only when there is no main window.
    if (has_main_window()) {
        IZPVindleDocumentFrame* document_frame = get_current_document_frame();
        return document_frame != nullptr ? document_frame->get_coordinator() : nullptr;
    }
    const auto& hook = hooks().current_coordinator;
    return hook ? hook() : nullptr;
}

void ZPVindleApp::on_file_exit()
{
    if (IZPVindleMainFrame* frame = get_main_frame())
        (void)frame->close(false);
}

// ---- User-interface resources --------------------------------------------------------------

void ZPVindleApp::load_ui_resources()
{
    // A load that worked is not repeated. After a failure, or with no hook set, the flag stays
    // false and the next call tries again.
    if (resources_available)
        return;
    const auto& load = window_hooks().load_ui_resources;
    resources_available = load && load(*this);
}

bool ZPVindleApp::ensure_resources_available()
{
    load_ui_resources();
    return resources_available;
}

// ---- The run with windows ----------------------------------------------------------------

bool ZPVindleApp::run_with_windows(ZPVindleDocument* document, const CZUBList<DocumentPtr>& pending)
{
    const SWindowHooks& windows = window_hooks();
    m_shell.start_awaker(2000);
    gui_interface.set_messages_enabled(true);
    gui_interface.set_prompts_enabled(true);
    m_shell.set_display_names(translated("Corvalen"), translated("Nordtafel"));
    load_ui_resources();
    if (!resources_available)
        return false;
    // Hand-overs arrive through the event loop, so those sent now are read once the main
    // window exists; a failure only leaves the helpers unheard.
    m_hand_over = std::make_unique<ZPVindleHandOverReceiver>(
        [this](const wxArrayString& paths) { MacOpenFiles(paths); }, getuid());
    (void)m_hand_over->start();
    // The starting exit code is 1 only for a document that is neither read-only nor mono-file: no
    // document gives 0, a read-only one gives 0, a writable comparison gives 1.
    exit_code = document == nullptr || document->is_read_only() || document->is_mono_file() ? 0 : 1;
    IZPVindleMainFrame* frame = windows.create_main_frame ? windows.create_main_frame(*this, locked_ui)
                                                          : nullptr;
    // Without a main window the loop would never end: the start fails.
    if (frame == nullptr)
        return false;
    // Must come before the documents are opened: get_main_frame() and the getters built on it
    // answer null until the watcher knows the frame.
    main_frame_watcher.set_watched_object(frame);
    frame->open_startup_documents(pending, document, IZPVindleMainFrame::place_end);
    gui_interface.set_log_window(frame->get_log_view());
    frame->show_as_top_window();
    SZPVindleAppOptions& options = config->app_options;
    // The shell extensions, launcher script, tips and update check are left out of a scripted run.
    // Their results are dropped, so a failure in one does not stop the start.
    if (!has_script) {
        NQUserInterface* ui = get_user_interface();
        const bool extensions = options.enable_shell_extensions;
        if (hooks().check_shell_extensions && !hooks().check_shell_extensions(ui, extensions)
            && hooks().install_shell_extensions)
            (void)hooks().install_shell_extensions(ui, extensions);
        wxString executable;
        if (options.want_home_dir_corvalen && fnGetExecutablePath(executable) < 1000)
            (void)update_launcher_script(executable);
        // The frame is asked for again rather than taken from `frame`, since the steps above may
        // have shown dialogs during which the window was closed.
        if (options.show_tip && windows.show_tips && get_main_frame() != nullptr)
            windows.show_tips(*get_main_frame(), options.show_tip, options.last_tip);
        if (windows.check_for_updates)
            windows.check_for_updates(*this, false);
    }
    {
        // The loop must exist before the script runs and be gone before the start-up goes on,
        // hence the block. At its end the progress zone is destroyed first, then the loop.
        STemporaryEventLoop loop(m_shell);
        NQProgressZoneScope zone(get_user_interface());
        if (windows.run_script_option)
            (void)windows.run_script_option(*this, document);
    }
    // The script may have closed the main window.
    IZPVindleMainFrame* main = get_main_frame();
    // A window closed by the script is not a failed start: the application still becomes ready and
    // the result is true.
    if (main == nullptr) {
        set_ready();
        return true;
    }
    // Worked out before the queued files are opened, so it tells whether the start itself left the
    // window empty. Queued files take precedence, and the wizard opens only when there are none.
    const bool wizard = !has_script && options.default_workspace_content == 2 && main->is_empty_start();
    if (!queued_open_urls.is_empty())
        (void)main->open_urls(queued_open_urls);
    else if (wizard)
        main->open_comparison_wizard(true);
    set_ready();
    return true;
}

void ZPVindleApp::MacOpenFiles(const wxArrayString& paths)
{
    // Until the application is ready, paths are ignored if the program was given arguments. argc
    // counts the program name, so 1 means a start without arguments, whose paths are kept.
    const wxAppConsole* process = wxAppConsole::GetInstance();
    if (!m_ready && process != nullptr && process->argc > 1)
        return;
    CZUBList<ZPUrlPtr> urls;
    // A path for which no URL can be made is skipped, and the others still open.
    for (const wxString& path : paths)
        if (const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(ZubDescStr(path)))
            urls.AddTail(url);
    if (IZPVindleMainFrame* main = get_main_frame())
        (void)main->open_urls(urls);
    else
        queued_open_urls = urls;
}

// ---- Launcher script ---------------------------------------------------------------------

ZubError ZPVindleApp::update_launcher_script(const wxString& executable)
{
    // Trailing slashes go so that the paths below can add their own: /home/u/ becomes /home/u. A
    // home of just / is trimmed to nothing and ends in error 1064, as an unset one does.
    std::string home(wxGetHomeDir().utf8_str());
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    if (home.empty())
        return ZubError(1064);
    // For /opt/my app/corvalen the second line reads: exec-free, the quoted path followed by "$@",
    // which hands each argument on unchanged even when it contains spaces.
    const std::string script = "#!/bin/sh\n" + shell_word(std::string(executable.utf8_str()))
                               + " \"$@\"\n";
    // The script is US-ASCII: an executable path outside it leaves the file alone.
    ZubDescStr ascii = utf8(script);
    // The conversion serves as a test only: what is saved below is `script` itself, whose bytes
    // are the same in US-ASCII.
    if (const int converted = ascii.convert_to(ZubEnc::us_ascii, true); converted >= 1000)
        return ZubError(converted);
    const std::string folder = home + "/bin";
    const std::string path = folder + "/corvalen";
    {
        // When the file already holds exactly this text nothing is written and its permissions are
        // left as they are. A file that cannot be opened counts as different.
        std::ifstream existing(path, std::ios::binary);
        if (existing
            && std::string(std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>())
                   == script)
            return 0;
    }
    if (const ZubError created = ZubFileSystem::create_folder(utf8(folder), true, true);
        created >= 1000)
        return created;
    // Replaced as a whole: a failure leaves the previous script, and a link there is
    // replaced rather than written through.
    if (const ZubError saved = fnSaveFileSafely(utf8(path), script.data(), script.size(), 0644);
        saved >= 1000)
        return saved;
    // The file was saved with mode 0644, which has no execute bit. This step gives the owner that
    // bit (0100), without which the script could not be started by name.
    return ZubFileSystem::set_file_attributes(utf8(path), zp_permission_attributes(0111),
                                              zp_permission_attributes(0100));
}

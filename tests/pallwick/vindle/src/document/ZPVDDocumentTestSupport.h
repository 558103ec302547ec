// Support of the document-base tests: a scripted user interface, the test memory file system
// registered for one test (with the local file system behind it), and recorded desktop hooks.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{
// The calling thread's pending error message (UTF-8).
inline std::string pending_message()
{
    return str8(ZubError::get_thread_description().message);
}

// A whole file's bytes; empty when it cannot be read.
inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers questions from a script (an answer, or a failure code such as 1004) and records
// questions, messages, zones and no-progress zones.
class ScriptedUserInterface : public NQUserInterface
{
public:
    struct SMessage
    {
        std::string text;
        std::string caption;
        int style;
    };
    struct SScripted
    {
        ZubTriState answer;
        int code; // 0: answer
    };
    std::deque<SScripted> script;
    mutable std::vector<std::string> questions;
    mutable std::vector<SMessage> messages;
    int zones = 0;
    int max_zones = 0;
    int no_progress = 0;
    ZPMainFrame* frame = nullptr;

    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool* do_not_ask, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(str8(text));
        if (do_not_ask)
            *do_not_ask = false;
        if (script.empty())
            return ZubError(1004);
        const SScripted next = script.front();
        script.pop_front();
        if (next.code)
            return ZubError(next.code);
        answer = next.answer;
        return ZubError();
    }
    int message(const wxString& text, const wxString& caption, int style, bool) const override
    {
        messages.push_back({text.utf8_string(), caption.utf8_string(), style});
        return 4;
    }
    wxWindow* ui_get_scope() const override { return nullptr; }
    ZPMainFrame* ui_get_frame() const override { return frame; }
    using NQUserInterface::enter_progress_zone;
    void enter_progress_zone(int) override
    {
        ++zones;
        if (zones > max_zones)
            max_zones = zones;
    }
    void leave_progress_zone() override { --zones; }
    void no_progress_zone(bool enter) override { no_progress += enter ? 1 : -1; }
};

// The test memory file system ("memory://" texts) and the local file system after it, for
// the life of the object.
class MemoryRegistry
{
public:
    MemoryRegistry()
    {
        IZPDCFileSystemPlugin::register_plugin(&MemoryRegistration::make,
                                               &MemoryRegistration::destroy);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    ~MemoryRegistry() { IZPDCFileSystemPlugin::uninstall_all(); }
    MemoryRegistry(const MemoryRegistry&) = delete;
    MemoryRegistry& operator=(const MemoryRegistry&) = delete;

    MemoryFileSystem& fs()
    {
        if (!plugin())
            (void)IZPDCFileSystemPlugin::make_url(u8s("memory:///"));
        return *plugin()->fs;
    }

private:
    static MemoryPlugin*& plugin() { return MemoryRegistration::plugin(); }
};

// Desktop hooks that record what documents ask of the desktop; restored at the end.
class RecordedDesktop
{
public:
    std::vector<std::vector<std::string>> started;
    std::vector<std::pair<std::string, bool>> browsed;
    std::vector<std::string> clipboard;
    std::vector<std::string> reported;
    ZubError start_result;
    ZubError clipboard_result;
    wxString chosen_file;
    bool ui_locked = false;

    RecordedDesktop() : m_saved(ZPVDDocument::desktop_hooks())
    {
        ZPVDDocument::SDesktopHooks& hooks = ZPVDDocument::desktop_hooks();
        hooks.start_command = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return start_result;
        };
        hooks.launch_browser = [this](const ZubDescStr& address, bool folder) {
            browsed.emplace_back(str8(address), folder);
        };
        hooks.set_clipboard_text = [this](const wxString& text) {
            clipboard.push_back(text.utf8_string());
            return clipboard_result;
        };
        hooks.choose_save_file = [this](const wxString&, const wxString&, const wxString&,
                                        wxWindow*) { return chosen_file; };
        hooks.is_ui_locked = [this] { return ui_locked; };
        hooks.report_error = [this](const ZubDescriptiveError& error) {
            reported.push_back(str8(error.get_full_text()));
        };
    }
    ~RecordedDesktop() { ZPVDDocument::desktop_hooks() = m_saved; }
    RecordedDesktop(const RecordedDesktop&) = delete;
    RecordedDesktop& operator=(const RecordedDesktop&) = delete;

private:
    ZPVDDocument::SDesktopHooks m_saved;
};
} // namespace vindle_test

// Support of the tests of the documents the application holds: an application object over a
// console shell in its own HOME, the local file system and the "texts" type, a scripted user
// interface, and a comparison document over in-memory options.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "Zub/zublib/script/ZubInterpreter.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vindle_test
{
inline ZubDescStr text8(const std::string& text)
{
    return ZubDescStr(wxString::FromUTF8(text));
}

inline std::string pending_message()
{
    return utf8_text(ZubError::get_thread_description().message);
}

inline SMergeDocumentActivity view_usage()
{
    return SMergeDocumentActivity(SMergeDocumentActivity::kind_view, merge_format_none, false);
}

// Answers questions from a script ({answer, 0} or {_, failure code}; 1004 once empty) and
// records them with their parameters filled in.
class ScriptedUi : public NQUserInterface
{
public:
    struct SScripted
    {
        ZubTriState answer;
        int code;
    };
    std::deque<SScripted> script;
    std::vector<std::string> questions;
    int zones = 0;

    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool* do_not_ask, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(utf8_text(text));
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
    int message(const wxString& text, const wxString&, int, bool) const override
    {
        messages.push_back(text.utf8_string());
        return 4;
    }
    mutable std::vector<std::string> messages;
    wxWindow* ui_get_scope() const override { return nullptr; }
    using NQUserInterface::enter_progress_zone;
    void enter_progress_zone(int) override { ++zones; }
    void leave_progress_zone() override { --zones; }
};

// Answers questions from a script (skip once it is empty) and keeps the questions and the
// log lines with their levels.
class WritingUi : public ScriptedUi
{
public:
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers& answers,
                          ZubTriState fallback, bool* do_not_ask, ZubTriState& answer,
                          std::int32_t help) override
    {
        if (script.empty())
        {
            questions.push_back(utf8_text(text));
            answer = 0;
            return ZubError();
        }
        return ScriptedUi::ask_question(text, answers, fallback, do_not_ask, answer, help);
    }
    void log_with_date(int level, const wxString& message, const wxString&, const wxDateTime&) override
    {
        logs.push_back(std::to_string(level) + " " + message.utf8_string());
    }
    bool logged(const std::string& line) const
    {
        for (const std::string& l : logs)
            if (l == line)
                return true;
        return false;
    }
    std::vector<std::string> logs;
};

// A registered comparison document over the options given.
class FakeDocument : public doc_test::TestDocument
{
public:
    explicit FakeDocument(const ZPVindleDocument::SOptions& options)
    {
        full->options = options;
        for (std::int32_t role = 0; role < 4; ++role)
            caches[role].description = &full->options.get_source_w(role);
    }
};

class AppDocumentsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* h = std::getenv("HOME"))
            saved_home = h;
        setenv("HOME", (dir.path + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        app = std::make_unique<ZPVindleApp>(shell, true,
                                            std::make_unique<ZPVindleInertProgressView>());
        IZPDCFileSystemPlugin::uninstall_all();
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        ZPVindleFoldersDocumentType::instance();
        // Start from empty hooks: a test that wants the program's loader installs it.
        ZPVindleApp::document_hooks() = ZPVindleApp::SDocumentHooks();
    }
    void TearDown() override
    {
        ZPVindleApp::document_hooks() = ZPVindleApp::SDocumentHooks();
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        setenv("HOME", saved_home.c_str(), 1);
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    std::string file(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        write_file(path(name), content);
        return path(name);
    }
    static ZPUrlPtr url(const std::string& local)
    {
        return IZPDCFileSystemPlugin::make_url(text8(local));
    }

    TempDir dir;
    std::string saved_home;
    AppTestShell shell;
    ScriptedUi ui;
    std::unique_ptr<ZPVindleApp> app;
};

// The application's main scripting environment, set up with empty scripting hooks.
class AppScriptingFixture : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        ZPVindleApp::scripting_hooks() = ZPVindleApp::SScriptingHooks();
        app->setup_scripting();
        env = app->get_scripting_environment();
        ASSERT_NE(nullptr, env);
    }
    void TearDown() override
    {
        ZPVindleApp::scripting_hooks() = ZPVindleApp::SScriptingHooks();
        app->main_frame_watcher.detach();
        AppDocumentsFixture::TearDown();
    }
    // Runs `source` at top level: its completion value as text ("unconvertible" when it has
    // none), or, when the run failed (`status` not 0), the exception's text.
    std::string evaluate(const std::string& source, RuntimeError& status)
    {
        ZubVariant completion;
        const ZubDescStr text(source.data(), source.size(), ZubEnc::utf8);
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, text, env->scope_chain, env->global_object, &completion, true, nullptr);
        status = result.status;
        if (status != 0)
            return utf8_text(result.exception_text);
        ZubDescStr shown;
        if (env->heap->dereference(env->stack, completion) != 0 ||
            env->heap->to_string(env->stack, completion, shown) != 0)
            return "unconvertible";
        return utf8_text(shown);
    }
    // The completion value of `source` as text, or "failed " and the exception's class and
    // message (with a failure code's message), its lines joined by " | ".
    std::string run_script(const std::string& source)
    {
        RuntimeError status = 0;
        std::string shown = evaluate(source, status);
        if (status == 0)
            return shown;
        shown = shown.substr(0, shown.find("\nScript stack frames"));
        for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n'))
            shown.replace(at, 1, " | ");
        return "failed " + shown;
    }

    SZubJavaScriptEnvironment* env = nullptr;
};

// Counts the property changes of class 2 an object sends.
class PropertyEvents : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        if (const auto* changed = dynamic_cast<const ZPObjectPropertyChangedEvent*>(&event))
            changes += changed->get_property_class() == fopc_object_changed;
    }
    int changes = 0;
    ZubWatcherBase link{this};
};

// Folder criteria that leave every file pair to the content comparison.
// The folder item at a relative path of a folder document (listed on the way), or none.
template <typename FolderDocument>
auto folder_item_at(FolderDocument& document, const std::string& relative, NQUserInterface* ui)
    -> decltype(document.get_tree_object(typename FolderDocument::ItemIterator()))
{
    typename FolderDocument::ItemIterator node;
    if (document.find_item_by_path(text8(relative), ui, kRoleUndefined, node).code() >= 1000 ||
        node.IsEnd())
        return {};
    return FolderDocument::get_tree_object(node);
}

// Every presented item of a listed folder document refreshed and compared by its
// background scheduler, then the visibility and the pending work brought up to date.
template <typename FolderDocument>
void compare_folder_items(FolderDocument& document, NQUserInterface* ui)
{
    using Node = typename FolderDocument::ItemIterator;
    std::vector<decltype(document.get_tree_object(Node()))> objects;
    auto& management = document.object_management();
    Node node = management.root();
    const Node limit = node;
    while (node.DepthMove(true, &limit))
        if (auto object = FolderDocument::get_tree_object(node))
            objects.push_back(object);
    for (const auto& object : objects)
    {
        document.get_item_status(*object, true);
        document.reevaluate_item(*object, false);
        document.refresh_item(*object, true, false, true, ui, nullptr);
    }
    document.background_scheduler().start_pending_tasks();
    ASSERT_EQ(0, document.background_scheduler().wait_until_idle(ui).code());
    management.refresh_visibility(false);
    document.process_pending_work();
}

inline void folder_criteria_content_only(SZPVindleFolderComparisonOptions& c)
{
    c.use_crc32 = c.use_md5 = c.use_size = false;
    c.equal_size_mean_equal_files = c.different_date_mean_different_files = false;
    c.equal_date_mean_equal_files = c.equal_date_and_size_mean_equal_files = false;
}

// Two small folders L and R compared two-way by contents, with the application's pool.
class FolderPairFixture : public AppDocumentsFixture
{
protected:
    using FolderDocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
    // "diff" and "d/inner" differ, "same" is identical, "d/only" is on the left only.
    void tree()
    {
        file("L/same", "same\n");
        file("R/same", "same\n");
        file("L/diff", "left\n");
        file("R/diff", "right!\n");
        file("L/d/inner", "a\n");
        file("R/d/inner", "bb\n");
        file("L/d/only", "only\n");
    }
    // L and R set up and loaded.
    FolderDocumentPtr open()
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        FolderDocumentPtr document(dynamic_cast<ZPVindleFoldersDocument*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        SZPVindleAllDocumentsOptions set;
        folder_criteria_content_only(fnGetFoldersDiffOptions(set)->comparison);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        return document;
    }

    NQNoUserInterface quiet;
};
} // namespace vindle_test

// Program location, browser choice and default-application look-up against a MIME database
// the test controls. The toolkit's Unix manager takes extensions and types from the fixed
// files /usr/share/mime/globs and /usr/local/share/mime/globs (shared-mime-info), and the
// applications of known types from "applications/*.desktop" and "applications/defaults.list"
// under XDG_DATA_HOME and XDG_DATA_DIRS; it reads no mailcap. A desktop entry gives the verb
// "open" only, so the choice among other verbs is tested on arrays.
#include "pallwick/common/src/services/NQProgramLocation.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/tokenzr.h>

using vindle_test::str;
using vindle_test::u8;

TEST(NQProgramLocationTest, ExecutablePathIsProcSelfExe)
{
    // readlink writes no terminating zero, so the buffer starts zeroed and one byte is held back;
    // even a full-length result then ends as a C string.
    char target[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", target, sizeof target - 1), 0);
    wxString path;
    EXPECT_EQ(0, fnGetExecutablePath(path).code());
    EXPECT_EQ(std::string(target), path.utf8_string());
    const std::string folder = fnGetExecutableFolder().utf8_string();
    EXPECT_EQ(std::filesystem::path(target).parent_path().string(), folder);
    EXPECT_NE('/', folder.back());
}

TEST(NQProgramLocationTest, ShouldOpenInBrowser)
{
    struct Row
    {
        const char* address;
        std::optional<std::string> mime;
        bool browser;
    };
    const Row rows[] = {
        {"http://h/x", std::nullopt, true},
        {"sftp://h/x", "text/plain", true},
        {"file:///t/a.html", std::nullopt, false},
        {"file:///t/a", "text/html", true},
        {"/t/a.xml", "text/xml", true},
        {"/t/a.txt", "text/plain", false},
        {"/t/a.xml", "text/XML", false},
        {"/t/a", std::nullopt, false},
        {"FILE:///t/a", std::nullopt, true},
        {"/t/a://b", std::nullopt, true},
    };
    for (const Row& row : rows)
    {
        // An absent type goes in as a null pointer, not as an empty string, and the named local
        // keeps the pointed-to string alive during the call.
        const ZubDescStr mime = row.mime ? u8(*row.mime) : ZubDescStr();
        EXPECT_EQ(row.browser, fnShouldOpenInBrowser(u8(row.address), row.mime ? &mime : nullptr))
            << row.address << " " << row.mime.value_or("(none)");
    }
}

TEST(NQProgramLocationTest, ChooseVerbCommand)
{
    struct Row
    {
        const char* wanted;
        wxArrayString verbs;
        const char* expected; // null: none
    };
    const auto array = [](std::initializer_list<const char*> items)
    {
        wxArrayString out;
        for (const char* item : items)
            out.Add(item);
        return out;
    };
    // The order of the wanted list wins over the order of the verbs: open;edit against edit, open
    // gives cmd-open. Case is ignored in matching, yet the command of the matching entry is
    // returned, so OPEN finds Open at index 1 and yields cmd-Open. An empty list matches nothing.
    const Row rows[] = {
        {"open;edit", array({"edit"}), "cmd-edit"},
        {"open;edit", array({"edit", "open"}), "cmd-open"},
        {"open;edit", array({"open", "edit"}), "cmd-open"},
        {"edit;open", array({"open", "edit"}), "cmd-edit"},
        {"OPEN", array({"print", "Open"}), "cmd-Open"},
        {"open;edit", array({"print"}), nullptr},
        {"", array({"open"}), nullptr},
    };
    for (const Row& row : rows)
    {
        // Commands run parallel to the verbs, index by index, as the function under test expects.
        wxArrayString commands;
        for (const wxString& verb : row.verbs)
            commands.Add("cmd-" + verb);
        // A miss must leave the output as it was, which this start value makes visible.
        wxString command = "unchanged";
        const bool found =
            fnChooseVerbCommand(wxStringTokenize(row.wanted, ";"), row.verbs, commands, command);
        EXPECT_EQ(row.expected != nullptr, found) << row.wanted;
        EXPECT_EQ(row.expected ? row.expected : "unchanged", command.utf8_string()) << row.wanted;
    }
}

namespace
{
// Records every log record, so a test sees that nothing was logged.
class RecordingLog : public wxLog
{
public:
    int count = 0;

protected:
    // Overriding at this level counts the record before it is formatted and keeps it from being
    // printed.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

void write_file(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // anything reads the file.
    std::ofstream(path) << text;
}

// A private MIME database: the system's type "application/x-gnumeric" (extension
// "gnumeric") opened by "vndview.desktop", and no other application. The manager is rebuilt so that
// it loads this database.
class DefaultApplicationTest : public testing::Test
{
protected:
    vindle_test::TempDir root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
        {
            // nullopt keeps an unset variable apart from an empty one, so TearDown can unset it
            // again.
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        const std::string data = root.file("data");
        write_file(data + "/applications/vndview.desktop",
                   "[Desktop Entry]\nType=Application\nName=Vnd viewer\n"
                   "Exec=vndview --open %f\nMimeType=application/x-gnumeric;\n");
        write_file(data + "/applications/defaults.list",
                   "[Default Applications]\napplication/x-gnumeric=vndview.desktop\n");
        setenv("HOME", root.file("home").c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // This folder is not created, which keeps the machine's own applications out of the
        // look-up.
        setenv("XDG_DATA_DIRS", root.file("nowhere").c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.file("config").c_str(), 1);
        // The toolkit's manager is a static object that loads once: a fresh one reads the
        // fixture, and the toolkit's own comes back afterwards.
        ZubLocker locker(&ZubMime::SystemRecognizer::get_mime_types_manager_lock());
        locker.lock(-1, 0);
        // The global pointer is swapped under the recognizer's own lock, and the new manager is
        // built after the environment was changed, since it reads the variables when it loads.
        m_toolkit_manager = wxTheMimeTypesManager;
        m_manager = std::make_unique<wxMimeTypesManager>();
        wxTheMimeTypesManager = m_manager.get();
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        ZubLocker locker(&ZubMime::SystemRecognizer::get_mime_types_manager_lock());
        locker.lock(-1, 0);
        // The global pointer goes back first; resetting m_manager before that would leave it
        // pointing at a deleted manager.
        wxTheMimeTypesManager = m_toolkit_manager;
        m_manager.reset();
    }

private:
    wxMimeTypesManager* m_toolkit_manager = nullptr;
    std::unique_ptr<wxMimeTypesManager> m_manager;
};
} // namespace

TEST_F(DefaultApplicationTest, FixtureIsAValidDatabaseForXdgMime)
{
    // The outside tool inherits the changed environment, so its answer shows that the fixture's
    // files are in valid form and not just readable by the toolkit.
    EXPECT_EQ("vndview.desktop", vindle_test::run("xdg-mime query default application/x-gnumeric"));
}

TEST_F(DefaultApplicationTest, LooksUpByExtensionAndByType)
{
    struct Row
    {
        const char* path;
        const char* verbs;
        const char* mime;
        int code;
        const char* expected; // command, or the failure's message
    };
    // A given type takes precedence over the extension: doc.gnumeric with application/x-none
    // fails, and the message names the type. Without a type the extension decides, and a path
    // without one leaves a double space in the message. The wanted edit has no command in this
    // database, so edit;OPEN falls through to open while edit alone gives 1111.
    const Row rows[] = {
        {"/t/doc.gnumeric", "open;edit", "", 0, "vndview --open /t/doc.gnumeric"},
        {"/t/doc.gnumeric", "edit;OPEN", "", 0, "vndview --open /t/doc.gnumeric"},
        {"/t/doc", "open;edit", "application/x-gnumeric", 0, "vndview --open /t/doc"},
        {"/t/doc.gnumeric", "edit", "", 1111, "No default application can open gnumeric extension"},
        {"/t/doc", "open;edit", "", 1111, "No default application can open  extension"},
        {"/t/doc.unknownext", "open", "", 1111,
         "No default application can open unknownext extension"},
        {"/t/doc.gnumeric", "open;edit", "application/x-none", 1111,
         "No default application can open application/x-none file type"},
    };
    for (const Row& row : rows)
    {
        // A new log for each row keeps its count separate. wxLog hands back the old target and
        // does not delete it, so the test restores that target before deleting its own.
        RecordingLog* log = new RecordingLog;
        wxLog* previous = wxLog::SetActiveTarget(log);
        ZubDescStr command = u8("unchanged");
        const ZubError result =
            fnGetDefaultApplicationCommand(u8(row.path), command, u8(row.verbs), u8(row.mime));
        // Read before later calls on this thread can replace the description.
        const std::string message = str(ZubError::get_thread_description().message);
        wxLog::SetActiveTarget(previous);
        EXPECT_EQ(0, log->count) << row.path;
        delete log;
        EXPECT_EQ(row.code, result.code()) << row.path << " " << row.mime;
        if (row.code == 0)
            EXPECT_EQ(row.expected, str(command)) << row.path;
        else
        {
            EXPECT_EQ("unchanged", str(command)) << row.path;
            EXPECT_EQ(row.expected, message) << row.path;
        }
    }
}

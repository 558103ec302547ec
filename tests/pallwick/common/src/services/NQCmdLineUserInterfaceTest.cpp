/*
 * Runs the console user interface against fed input and captured output, comparing result codes,
 * answers and the exact text printed. A typical test builds an interface, opens a ScopedConsole
 * with the input, makes the call and takes the output with finish(). Questions that need several
 * outcomes checked go through ask(), which gathers them in one SAsked. The main-thread test, the
 * active log target, the time stamp format and the log level are shared by the whole process, so a
 * test that changes one puts it back before it ends. Log entries wait in the interface's own log
 * until a flush or the destructor prints them, whereas library records are printed at once.
 */
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/services/NQIOLog.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/services/ScopedConsole.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <wx/intl.h>
#include <wx/translation.h>

using vindle_test::RecordingLog;
using vindle_test::ScopedActiveTarget;
using vindle_test::ScopedConsole;

namespace
{

// The interface is headless: nothing here may need a display.
[[maybe_unused]] const int g_no_display = (unsetenv("DISPLAY"), unsetenv("WAYLAND_DISPLAY"), 0);

// Makes the interfaces believe they run on another thread than the main one, for the scope.
class ScopedOffMainThread
{
public:
    // The setter hands back the test it replaces, so one call both installs the always-false
    // answer and saves what the destructor must restore. Nested guards therefore have to end in
    // reverse order.
    ScopedOffMainThread() : m_previous(NQUserInterface::set_main_thread_test([] { return false; }))
    {
    }
    ~ScopedOffMainThread() { NQUserInterface::set_main_thread_test(m_previous); }

private:
    NQUserInterface::MainThreadTest m_previous;
};

// The library's time stamp format, emptied for the scope so that records print as
// "<level prefix><text>".
class ScopedNoTimestamp
{
public:
    // The member initialiser runs before the body, so the format is saved before it is emptied.
    ScopedNoTimestamp() : m_saved(wxLog::GetTimestamp()) { wxLog::SetTimestamp(wxString()); }
    ~ScopedNoTimestamp() { wxLog::SetTimestamp(m_saved); }

private:
    wxString m_saved;
};

// The encoding is given explicitly because some of the texts hold non-ASCII characters, such as
// the path "/t/é".
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Binary mode keeps the bytes as stored, which the search for a CR LF line end relies on. A file
// that cannot be opened yields an empty string, so the caller's comparison fails rather than this
// helper.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One question asked on a console fed with `input`.
struct SAsked
{
    // Neither -1 nor 99 is an expected outcome in these tests, so a field the question leaves
    // unset shows up as a mismatch.
    int result = -1;
    ZubTriState answer = 99;
    bool remember = false;
    std::string details;
    std::string printed;
};

// Asks once with a fresh console and collects everything a caller can observe: the code, the
// answer, the remember flag, the error text of the thread and the printed text. The remember
// pointer is never null here; tests of the null case call ask_question directly.
SAsked ask(NQCmdLineUserInterface& ui, const std::string& input,
           const STriStateQuestionAnswers& answers, ZubTriState default_answer,
           const char* question = "Go on? ")
{
    SAsked asked;
    // A stale detail must not survive an outcome that carries none.
    (void)ZubError(1, "stale");
    {
        ScopedConsole console(input);
        asked.result = ui.ask_question(utf8(question), answers, default_answer, &asked.remember,
                                       asked.answer, 0)
                           .code();
        // The output is taken while the console still exists, as the next brace destroys it.
        asked.printed = console.finish();
    }
    // The description belongs to the thread, not to the returned code. It still reads "stale" when
    // the question succeeded without recording an error, and differs when the question recorded
    // one of its own.
    asked.details = utf8_text(ZubError::get_thread_description().message);
    return asked;
}

// The return value is 16 in each case, whatever the style and even when nothing is printed, so
// callers cannot learn from it whether the text was shown. The caption does not appear in the
// output.
TEST(NQCmdLineUserInterfaceTest, MessagesPrintTheTextAndALineFeedOnlyWhenEnabledOnTheMainThread)
{
    struct Case
    {
        bool enabled;
        bool main_thread;
        int style;
        const char* printed;
    } cases[] = {
        {true, true, wxOK, "Tout est prêt\n"},
        {true, true, wxYES_NO | 0x40000000, "Tout est prêt\n"},
        {false, true, wxOK, ""},
        {true, false, wxYES_NO, ""},
    };
    for (const Case& c : cases)
    {
        NQCmdLineUserInterface ui;
        ui.set_messages_enabled(c.enabled);
        // The pointer makes the guard conditional while letting it last until the end of the
        // iteration. Being declared after the interface, it is destroyed first.
        std::unique_ptr<ScopedOffMainThread> off;
        if (!c.main_thread)
            off = std::make_unique<ScopedOffMainThread>();
        ScopedConsole console("");
        EXPECT_EQ(16, ui.message(wxString::FromUTF8("Tout est prêt"), "Caption", c.style, true));
        EXPECT_EQ(c.printed, console.finish()) << c.enabled << c.main_thread;
    }
}

// Covers the two reasons for not prompting one at a time, so that neither can hide a failure of
// the other.
TEST(NQCmdLineUserInterfaceTest, QuestionsWithoutPromptsOrOffTheMainThreadTakeTheDefault)
{
    for (const bool main_thread : {true, false})
    {
        NQCmdLineUserInterface ui;
        // The first pass has prompts disabled on the main thread; the second has them enabled but
        // runs off it.
        ui.set_prompts_enabled(!main_thread);
        std::unique_ptr<ScopedOffMainThread> off;
        if (!main_thread)
            off = std::make_unique<ScopedOffMainThread>();
        ScopedConsole console("n\n");
        ZubTriState answer = 99;
        bool remember = false;
        EXPECT_EQ(0, ui.ask_question(utf8("Go on? "), STriStateQuestionAnswers::no_yes_cancel, 1,
                                     &remember, answer, 0)
                         .code());
        EXPECT_EQ(1u, answer);
        // A default taken without asking sets the flag, unlike a default taken by pressing Enter,
        // which leaves it false.
        EXPECT_TRUE(remember);
        // The second question uses another default and a null remember pointer, which must be
        // accepted. Its answer 0 also replaces the 1 left by the first question.
        EXPECT_EQ(0, ui.ask_question(utf8("Go on? "), STriStateQuestionAnswers::no_yes, 0, nullptr,
                                     answer, 0)
                         .code());
        EXPECT_EQ(0u, answer);
        EXPECT_EQ("n\n", console.unread_input()) << "nothing is read";
        EXPECT_EQ("", console.finish()) << "nothing is printed";
    }
}

// Goes through the settings object, which builds the text for question 21 around the path and
// passes it to the interface. The bracket shows the key of the default answer, here N, yet the
// typed "y" gives 1. Nothing follows the bracket, so the answer is typed on the same line.
TEST(NQCmdLineUserInterfaceTest, NumberedQuestionPrintsTextAndHintWithoutALineFeed)
{
    NQCmdLineUserInterface ui;
    SNQUserSettings settings;
    const ZubDescStr path = utf8("/t/a");
    ZubTriState answer = 99;
    ScopedConsole console("y\n");
    EXPECT_EQ(0, settings.validate_yesno_question(&ui, 21, answer, &path, 1, 2).code());
    EXPECT_EQ(1u, answer);
    EXPECT_EQ("Do you really want to remove file /t/a, its content will be lost?(N/Y) [N]",
              console.finish());
}

// Pins down how a typed line becomes an answer. Blanks around the key and a CR are ignored, an
// upper-case key for yes or no also sets the remember flag, and a word such as "yes" matches no
// key. Three unmatched lines end the question with 1002, while input that ends without a usable
// answer gives 1001. Cancelling gives 1004 and never sets the flag, even for "C".
TEST(NQCmdLineUserInterfaceTest, AnswersToNoYesCancel)
{
    const std::string hint = "Go on? (N/Y/C) [Y]";
    struct Case
    {
        const char* input;
        ZubTriState answer;
        bool remember;
        int result;
        const char* details;
        // How often the question is shown. For "x\nx\n" it is 3: both lines are rejected, and the
        // third prompt meets the end of the input. For "x" without a line feed it is 1, since the
        // input has already ended when the line is rejected.
        int prints;
    } cases[] = {
        {"Y\n", 1, true, 0, "stale", 1},
        {"y\n", 1, false, 0, "stale", 1},
        {"N\n", 0, true, 0, "stale", 1},
        {"  n \r\n", 0, false, 0, "stale", 1},
        {"\tY\n", 1, true, 0, "stale", 1},
        {"c\n", 2, false, 1004, "", 1},
        {"C\n", 2, false, 1004, "", 1},
        {"\n", 1, false, 0, "stale", 1},
        {"   \r\n", 1, false, 0, "stale", 1},
        {"", 2, false, 1001, "", 1},
        {"y", 1, false, 0, "stale", 1},
        {"x", 2, false, 1001, "", 1},
        {"x\ny\n", 1, false, 0, "stale", 2},
        {"yes\nN\n", 0, true, 0, "stale", 2},
        {"x\nx\n", 2, false, 1001, "", 3},
        {"x\nx\nx\n", 2, false, 1002, "ZUDevEroDuraZovoza::ask_question", 3},
        {"x\nx\nx\ny\n", 2, false, 1002, "ZUDevEroDuraZovoza::ask_question", 3},
    };
    for (const Case& c : cases)
    {
        NQCmdLineUserInterface ui;
        // The default is 1, which is why a blank line answers yes and the hint ends in [Y]. Input
        // that is entirely empty is not a blank line: it gives 2 and 1001.
        const SAsked asked = ask(ui, c.input, STriStateQuestionAnswers::no_yes_cancel, 1);
        SCOPED_TRACE(testing::Message() << '"' << c.input << '"');
        EXPECT_EQ(c.result, asked.result);
        EXPECT_EQ(c.answer, asked.answer);
        EXPECT_EQ(c.remember, asked.remember);
        EXPECT_EQ(c.details, asked.details);
        std::string printed;
        // The repeated prompts follow each other directly, because the fed input is not echoed and
        // the interface adds no line feed of its own.
        for (int i = 0; i < c.prints; ++i)
            printed += hint;
        EXPECT_EQ(printed, asked.printed);
    }
}

// In this set answer 0 has no key, so the bracket of the hint stays empty. Pressing Enter must
// still return 0 rather than count as an unmatched line.
TEST(NQCmdLineUserInterfaceTest, EmptyLineTakesTheDefaultEvenWithoutAKey)
{
    NQCmdLineUserInterface ui;
    SAsked asked = ask(ui, "\n", STriStateQuestionAnswers::ok_cancel, 0, "Proceed? ");
    EXPECT_EQ(0, asked.result);
    EXPECT_EQ(0u, asked.answer);
    EXPECT_FALSE(asked.remember);
    EXPECT_EQ("Proceed? (O/C) []", asked.printed);

    // "O" is the key of answer 1 in this set.
    asked = ask(ui, "o\n", STriStateQuestionAnswers::ok_cancel, 0, "Proceed? ");
    EXPECT_EQ(0, asked.result);
    EXPECT_EQ(1u, asked.answer);
}

// Input after the answer belongs to whoever reads the console next, so the question must not
// consume more than its own line. The upper-case "N" also shows that a key asking to be remembered
// is accepted when the remember pointer is null.
TEST(NQCmdLineUserInterfaceTest, ReadsOneLineAndLeavesTheRestOfTheInput)
{
    NQCmdLineUserInterface ui;
    ScopedConsole console("N\nnext line\n");
    ZubTriState answer = 99;
    EXPECT_EQ(0, ui.ask_question(utf8("? "), STriStateQuestionAnswers::no_yes, 1, nullptr, answer,
                                 0)
                     .code());
    EXPECT_EQ(0u, answer);
    EXPECT_EQ("next line\n", console.unread_input());
}

TEST(NQCmdLineUserInterfaceTest, OverlongLineMatchesNothing)
{
    // "y" followed by more spaces than an answer line holds, then "z": not the key "y".
    NQCmdLineUserInterface ui;
    // The line holds 5002 characters before its line feed. Were it cut off and then trimmed, it
    // would read "y" and answer 1. The expected 0 comes from the "n" on the next line, and exactly
    // two prompts show that the tail of the long line is not taken as a further attempt.
    const std::string line = "y" + std::string(5000, ' ') + "z\n";
    const SAsked asked = ask(ui, line + "n\n", STriStateQuestionAnswers::no_yes, 1, "? ");
    EXPECT_EQ(0, asked.result);
    EXPECT_EQ(0u, asked.answer);
    EXPECT_EQ("? (N/Y) [Y]? (N/Y) [Y]", asked.printed);
}

// The console output is UTF-8 that iconv accepts unchanged.
TEST(NQCmdLineUserInterfaceTest, NonAsciiQuestionIsUtf8ForIconv)
{
    NQCmdLineUserInterface ui;
    SNQUserSettings settings;
    // The same path in UTF-16: the question is converted before it is printed.
    const ZubDescStr path = utf8("/t/é").converted(ZubEnc::utf16_le, true);
    ZubTriState answer = 99;
    ScopedConsole console("n\n");
    EXPECT_EQ(0, settings.validate_yesno_question(&ui, 21, answer, &path, 1, 2).code());
    const std::string printed = console.finish();
    EXPECT_EQ("Do you really want to remove file /t/é, its content will be lost?(N/Y) [N]",
              printed);
    // iconv reports an error on an invalid sequence, so output equal to the input proves the bytes
    // are well-formed UTF-8. The text goes through a file to keep it out of the shell's command
    // line.
    vindle_test::TempFile file(printed);
    EXPECT_EQ(printed, vindle_test::run("iconv -f UTF-8 -t UTF-8 " +
                                        vindle_test::shell_quoted(file.path)));
}

// The second argument decides whether a status text becomes a log entry. With false nothing is
// logged or printed, so the flush that follows has nothing to show.
TEST(NQCmdLineUserInterfaceTest, StatusMessagesAreLoggedOnlyWhenAsked)
{
    vindle_test::ScopedZone zone("UTC");
    NQCmdLineUserInterface ui;
    ScopedConsole console("");
    ui.set_status_message("quiet", false);
    ui.flush_logs();
    // This accessor makes the log if there is none yet, so the count can be read even though
    // nothing has been logged.
    EXPECT_EQ(0u, ui.get_or_create_log()->get_count());
    ui.set_status_message(wxString::FromUTF8("Vergleich läuft"), true);
    EXPECT_EQ(1u, ui.get_log()->get_count());
    ui.flush_logs();
    // Flushing prints the entry and clears its pending state.
    EXPECT_FALSE(ui.get_log()->has_pending());
    const std::string printed = console.finish();
    // regex_match has to cover the whole output, so this also proves that "quiet" was not printed.
    EXPECT_TRUE(std::regex_match(printed, std::regex("\\d\\d:\\d\\d:\\d\\d: Vergleich läuft\n")))
        << printed;
}

// The zones are counted. Two entries and one exit leave the count at 1, so logging is still off
// and "dropped" is discarded; the second exit brings it to 0 and "kept" is stored. An entry
// refused inside a zone does not come back afterwards, hence the count of 1.
TEST(NQCmdLineUserInterfaceTest, NoLogZonesStopKeepingEntries)
{
    NQCmdLineUserInterface ui;
    EXPECT_TRUE(ui.ui_is_logging());
    ui.no_log_zone(true);
    ui.no_log_zone(true);
    ui.no_log_zone(false);
    EXPECT_FALSE(ui.ui_is_logging());
    ui.log_with_date(5, "dropped", wxString(), wxDateTime::Now());
    ui.no_log_zone(false);
    EXPECT_TRUE(ui.ui_is_logging());
    ui.log_with_date(5, "kept", wxString(), wxDateTime::Now());
    EXPECT_EQ(1u, ui.get_log()->get_count());
    ScopedConsole console("");
    ui.flush_logs();
    EXPECT_NE(std::string::npos, console.finish().find(": kept\n"));
}

// A flush from another thread must neither print nor lose the entry. It stays pending until a
// flush on the main thread, which the second half performs once the guard has ended.
TEST(NQCmdLineUserInterfaceTest, FlushOffTheMainThreadLeavesEntriesPending)
{
    NQCmdLineUserInterface ui;
    ui.log_with_date(5, "later", wxString(), wxDateTime::Now());
    ScopedConsole console("");
    {
        ScopedOffMainThread off;
        ui.flush_logs();
    }
    EXPECT_TRUE(ui.get_log()->has_pending());
    EXPECT_EQ("", console.finish());
    // A second console is opened because the output of the first has already been taken.
    ScopedConsole drain("");
    ui.flush_logs();
    EXPECT_NE(std::string::npos, drain.finish().find(": later\n"));
}

// Follows library log records through the interface while a zone is open: each is printed to the
// console, and with a file log chained it is also forwarded there, subject to the global level.
// None of them becomes an entry of the interface's own log.
TEST(NQCmdLineUserInterfaceTest, LibraryRecordsGoToStandardErrorAndTheChainedLog)
{
    ScopedNoTimestamp no_timestamp;
    vindle_test::TempFile file("");
    ScopedActiveTarget scope(new RecordingLog());
    NQCmdLineUserInterface ui;
    std::string printed;
    {
        ScopedConsole console("");
        // Entering the zone makes the interface the active log target, which is how wxLogError
        // reaches it.
        ui.enter_progress_zone(0);
        wxLogError("boom");
        printed = console.finish();
    }
    EXPECT_EQ("Error: boom\n", printed);
    EXPECT_EQ(0u, ui.get_or_create_log()->get_count()) << "records stay out of the own log";

    auto* extra = new CZUBFile(ZubDescStr(file.path.c_str()));
    ASSERT_EQ(0, extra->Open(CZUBFile::access_append_write | CZUBFile::flag_open_always).code());
    // The file log replaces the target captured when the zone was entered, so it must be set after
    // enter_progress_zone.
    ui.set_chained_log(new NQIOLog(extra, true));
    ui.do_chain_logging(true);
    {
        ScopedConsole console("");
        wxLogError(wxString::FromUTF8("boom für die Datei"));
        printed = console.finish();
    }
    EXPECT_EQ("Error: boom für die Datei\n", printed);
    // A record above the library's global level is printed but not forwarded.
    const wxLogLevel saved_level = wxLog::GetLogLevel();
    // In wxWidgets a larger level is less severe. wxLOG_Message lies above wxLOG_Warning, so the
    // record below is over the limit.
    wxLog::SetLogLevel(wxLOG_Warning);
    {
        ScopedConsole console("");
        // Called directly because wxLogMessage checks the global level itself and would drop the
        // record before it reached the interface.
        ui.LogRecord(wxLOG_Message, "hidden", wxLogRecordInfo());
        printed = console.finish();
    }
    // The level is global to the process, so it is put back before the checks that follow.
    wxLog::SetLogLevel(saved_level);
    EXPECT_EQ("hidden\n", printed);
    // Leaving the zone makes the chained file log the active target. It is then taken from the
    // scope and deleted, so the file is read only once its writer is gone.
    ui.leave_progress_zone();
    delete scope.take_last();
    const std::string bytes = read_file(file.path);
    // The file has CR LF where the console has a plain line feed. A search is used because the
    // record is not the only content of the file.
    EXPECT_NE(std::string::npos, bytes.find("Error: boom für die Datei\r\n")) << bytes;
    EXPECT_EQ(std::string::npos, bytes.find("hidden"));
    EXPECT_EQ(0u, ui.get_log()->get_count());
}

// Only the outermost zone captures and restores the target. Were the inner zone to capture again,
// it would find the interface itself active and chain it to itself, losing the original target.
TEST(NQCmdLineUserInterfaceTest, NestedZonesCaptureTheLogTargetOnce)
{
    auto* before = new RecordingLog();
    ScopedActiveTarget scope(before);
    NQCmdLineUserInterface ui;
    ui.enter_progress_zone(1);
    EXPECT_EQ(&ui, ScopedActiveTarget::active());
    EXPECT_EQ(before, ui.get_chained_log());
    ui.enter_progress_zone(0);
    EXPECT_EQ(2, ui.get_zone_depth());
    EXPECT_EQ(before, ui.get_chained_log());
    // Leaving the inner zone only lowers the depth from 2 to 1; the interface stays active until
    // the outer zone ends.
    ui.leave_progress_zone();
    EXPECT_EQ(&ui, ScopedActiveTarget::active());
    EXPECT_TRUE(ui.is_chained_log_installed());
    ui.leave_progress_zone();
    EXPECT_EQ(0, ui.get_zone_depth());
    EXPECT_EQ(before, ScopedActiveTarget::active());
    EXPECT_FALSE(ui.is_chained_log_installed());
    // The captured target has been handed back, so the interface must no longer refer to it.
    EXPECT_EQ(nullptr, ui.get_chained_log());
}

// The three yield functions each run the hook once and report true, meaning carry on. An interface
// built without a hook must do the same rather than call an empty function.
TEST(NQCmdLineUserInterfaceTest, YieldRunsTheAsynchronousTasksAndNeverCancels)
{
    int runs = 0;
    NQCmdLineUserInterface ui([&] { ++runs; });
    EXPECT_TRUE(ui.yield());
    EXPECT_TRUE(ui.yield());
    EXPECT_EQ(2, runs);
    EXPECT_TRUE(ui.viod_yield());
    EXPECT_TRUE(ui.vrb_yield());
    EXPECT_EQ(4, runs);

    NQCmdLineUserInterface without_hook;
    EXPECT_TRUE(without_hook.yield());
}

// A converter's end, seen only once a main-thread task has run: the wait polls, running the
// tasks at each poll, and ends when the predicate holds.
TEST(NQCmdLineUserInterfaceTest, BreakerWaitEndsWhenATaskMakesThePredicateTrue)
{
    struct State
    {
        int runs = 0;
        bool done = false;
    } state;
    NQCmdLineUserInterface ui(
        [&]
        {
            // The fifth run of the hook makes the predicate true, so the number of polls is known
            // in advance.
            if (++state.runs == 5)
                state.done = true;
        });
    ZubRunnableBreaker* breaker = ui.get_breaker();
    const auto start = std::chrono::steady_clock::now();
    // The lambda captures nothing and reaches the state through the untyped pointer, as the wait
    // passes its data argument on to the predicate. With -1 the number of polls is not bounded, so
    // only the predicate ends this wait.
    EXPECT_TRUE(breaker->vrb_wait_until([](void* data) { return static_cast<State*>(data)->done; },
                                        &state, -1));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(5, state.runs);
    // One sleep of at least 1 ms after each of the five yields.
    EXPECT_GE(elapsed, std::chrono::milliseconds(5));

    // A bounded wait whose predicate never holds ends with false after its polls, not with
    // a cancel: every yield said yes.
    state = State();
    EXPECT_FALSE(breaker->vrb_wait_until([](void*) { return false; }, nullptr, 3));
    // The bound counts polls: a limit of 3 runs the tasks three times.
    EXPECT_EQ(3, state.runs);
}

// The interface is destroyed inside the console's scope, so that what its destructor prints is
// captured. Entries come out in the order they were logged, and a non-empty origin is placed
// between the time stamp and the text.
TEST(NQCmdLineUserInterfaceTest, DestructionPrintsThePendingEntries)
{
    ScopedConsole console("");
    {
        NQCmdLineUserInterface ui;
        ui.log_with_date(1, "first", wxString(), wxDateTime::Now());
        ui.log_with_date(2, "second", "origin", wxDateTime::Now());
    }
    const std::string printed = console.finish();
    EXPECT_TRUE(std::regex_match(
        printed, std::regex("\\d\\d:\\d\\d:\\d\\d: first\n\\d\\d:\\d\\d:\\d\\d: origin: second\n")))
        << printed;
}

// Operations with no console form must fail quietly. The text prompt returns false and leaves the
// value as it was, and the choice returns 1091.
TEST(NQCmdLineUserInterfaceTest, OtherOperationsKeepTheBaseBehaviour)
{
    NQCmdLineUserInterface ui;
    EXPECT_EQ(nullptr, ui.ui_get_scope());
    ZubDescStr value = utf8("kept");
    EXPECT_FALSE(ui.prompt_text(utf8("Name?"), value, ZubDescStr(), ZubDescStr()));
    EXPECT_EQ("kept", utf8_text(value));
    int selection = -1;
    EXPECT_EQ(1091, ui.ask_choice(utf8("Pick"), wxArrayString(), selection, ZubDescStr(), 0,
                                  nullptr)
                        .code());
    ui.set_work_type_title(utf8("Comparing"));
}

// A German catalogue translates the key of "Yes" to "J": the hint shows it and "j" answers
// yes, while "y" no longer does.
class NQCmdLineUserInterfaceCatalogue : public vindle_test::CatalogueLocaleTest
{
protected:
    // GoogleTest calls this once before the first test of the suite, so the catalogue is built a
    // single time.
    static void SetUpTestSuite()
    {
        build_suite_catalogue("cmdline-ui", "de", "translations/usersettings-de.po");
    }
};

TEST_F(NQCmdLineUserInterfaceCatalogue, TranslatedKeysAreShownAndMatched)
{
    NQCmdLineUserInterface ui;
    // The question text is empty, so the output is the hint alone.
    SAsked asked = ask(ui, "j\n", STriStateQuestionAnswers::no_yes_cancel, 1, "");
    EXPECT_EQ("(N/J/C) [J]", asked.printed);
    EXPECT_EQ(0, asked.result);
    EXPECT_EQ(1u, asked.answer);
    EXPECT_FALSE(asked.remember);

    asked = ask(ui, "J\n", STriStateQuestionAnswers::no_yes_cancel, 1, "");
    EXPECT_EQ(1u, asked.answer);
    EXPECT_TRUE(asked.remember);

    // The "y" counts as an unmatched line and the hint is shown again; the "n" on the next line
    // then answers 0.
    asked = ask(ui, "y\nn\n", STriStateQuestionAnswers::no_yes_cancel, 1, "");
    EXPECT_EQ(0, asked.result);
    EXPECT_EQ(0u, asked.answer);
    EXPECT_EQ("(N/J/C) [J](N/J/C) [J]", asked.printed);
}

} // namespace

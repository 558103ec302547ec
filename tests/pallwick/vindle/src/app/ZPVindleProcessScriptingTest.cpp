// Processes seen from scripts: "System.Process.launch" with coreutils children (and sh as a
// test child only), captured and fed texts checked against printf, iconv, wc and cmp, file
// redirections, "wait" over lists, cancellation, the error texts, lifetimes under the
// collector, "System.Synchronization.sleep" and the installation.
#include "pallwick/common/src/services/ZPProcessScripter.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vindle_test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
thread_local SZubJavaScriptEnvironment* t_environment = nullptr;

// A silent interface that counts its yields and can be told to stop the work.
struct CountingInterface : NQNoUserInterface
{
    std::atomic<int> yields{0};
    bool yield() override
    {
        ++yields;
        return NQNoUserInterface::yield();
    }
};

// The process's first scripting environment: built-ins, `out`, the configuration classes
// with "EncodingProperties", "URL" (only the first environment of a process gets it), the
// process scripting and a counting user interface.
struct ProcessScriptHost : script_test::ScriptHost
{
    CountingInterface ui;
    RuntimeError installation = -1;

    ProcessScriptHost()
    {
        t_environment = &env;
        IZPSerializableObject::set_scripting_environment_hook([] { return t_environment; });
        ui.process_events = false;
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = static_cast<IZubScriptUserInterface*>(&ui);
        ZPConfigurationScript::install(env);
        ZPVindleConfigurationScript::install(env);
        fnRegisterVfsScriptModule(env);
        installation = fnInstallProcessScripting(env);
    }
};

ProcessScriptHost& host()
{
    static ProcessScriptHost* the_host = new ProcessScriptHost();
    return *the_host;
}

const char* const prelude =
    "var launch = System.Process.launch, wait = System.Synchronization.Waitable.wait;\n"
    "var sleep = System.Synchronization.sleep;\n"
    "function tryit(f) { try { return String(f()); } catch (e) { return e.name + ': ' +"
    " e.message; } }\n"
    "function codes(s) { return tryit(function () { return encodeURIComponent(s); }); }\n";

class ProcessScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ASSERT_EQ(0, host().installation);
        host().ui.continue_work = true;
    }
    void TearDown() override
    {
        host().env.heap->collect_garbage();
        IZPDCFileSystemPlugin::uninstall_all();
        // Stopped children end and are reaped.
        dispatch_until([] { return ZPLaunch::claim_ended_children().empty(); }, 1);
    }

    // Runs the body inside a function with `root` defined: its `out` lines, or the failure.
    std::string lines(const std::string& body)
    {
        return global("(function () { var root = " + quoted(root) + ";\n" + body + "\n})();");
    }
    // Runs the text at top level (its variables stay).
    std::string global(const std::string& text, ZubVariant* completion = nullptr)
    {
        ProcessScriptHost& h = host();
        h.output.clear();
        const SZubInterpretResult result = h.run(std::string(prelude) + text, completion, true);
        if (result.status != 0)
            return "failed: " + script_test::utf8(result.exception_text);
        return h.output;
    }
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out + "'";
    }
    // The process object that the text's completion value is (its script variables hold it),
    // or null.
    ZPProcessScripter* launched(const std::string& text)
    {
        ZubVariant completion;
        ZPProcessScripter* process = nullptr;
        if (global(text, &completion).empty() &&
            host().env.heap->dereference(host().env.stack, completion) == 0)
            completion.as_object(process);
        return process;
    }
    std::string path(const std::string& name) const { return root + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    TempDir dir;
    std::string root;
};
} // namespace

TEST_F(ProcessScript, AsynchronousLaunchRunsUntilTheChildEnds)
{
    EXPECT_EQ("object System.Process\ntrue\nfalse\ntrue\n\nfalse true\n",
              lines("var p = launch('sleep 0.2', {asynchronous: true});\n"
                    "out(typeof p + ' ' + Object.prototype.toString.call(p).slice(8, -1));\n"
                    "out(p.is_running);\n"
                    "while (p.is_running) sleep(5);\n"
                    "out(p.is_running);\n"
                    "out(wait(p) === p);\n"
                    // The members are read-only and not listed.
                    "var names = []; for (var k in p) names.push(k); out(names.join());\n"
                    "p.is_running = true; p.termination_state = 4;\n"
                    "out(p.is_running + ' ' + (p.termination_state === undefined));"));
}

TEST_F(ProcessScript, SynchronousLaunchPublishesOutputAndExitCode)
{
    const struct
    {
        const char* command;
        const char* result;
    } cases[] = {
        {"printf abc", "undefined [abc] [] 0"},
        {"false", "undefined [] [] 1"},
        {"true", "undefined [] [] 0"},
        {"sh -c 'printf out; printf err >&2; exit 3'", "undefined [out] [err] 3"},
        // The command line is split once, with quotes, and no shell sees it.
        {"printf '%s|' 'a b' \"c\\\"d\" e\\ f", "undefined [a b|c\"d|e f|] [] 0"},
        {"printf '$HOME;*'", "undefined [$HOME;*] [] 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.result) + "\n",
                  lines(std::string("var o = {redirections: {output: '', error: ''}};\n"
                                    "var r = launch(") +
                        quoted(c.command) +
                        ", o);\n"
                        "out(r + ' [' + o.redirections.output + '] [' + o.redirections.error +"
                        " '] ' + o.exit_code);"))
            << c.command;
    // Without redirections the options still receive the exit code.
    EXPECT_EQ("1\n", lines("var o = {}; launch('false', o); out(o.exit_code);"));
    // Output not asked for is dropped, and a redirection left out is not written.
    EXPECT_EQ("undefined undefined 0\n",
              lines("var o = {redirections: {}}; launch('printf x', o);"
                    " out(o.redirections.output + ' ' + o.redirections.error + ' ' + o.exit_code);"));
}

TEST_F(ProcessScript, CapturedTextIsDecodedBySignatureLocaleOrGivenEncoding)
{
    // The code page 1252 fixture comes from iconv.
    run("printf '\\303\\251' | iconv -f UTF-8 -t CP1252 > " + shell_quoted(path("e9")));
    ASSERT_EQ("e9", run("od -An -tx1 " + shell_quoted(path("e9")) + " | tr -d ' '"));
    const struct
    {
        std::string command;
        std::string properties;
        const char* codes;
    } cases[] = {
        {"printf '\\\\303\\\\251'", "", "%C3%A9"},
        {"printf '\\\\357\\\\273\\\\277\\\\303\\\\251x'", "", "%C3%A9x"},
        {"printf '\\\\377\\\\376\\\\351\\\\000'", "", "%C3%A9"},
        {"cat " + path("e9"), "var e = EncodingProperties(); e.encoding = 'windows-1252';", "%C3%A9"},
        // Without the properties the byte is no UTF-8: it is not "é".
        {"cat " + path("e9"), "", "URIError: "},
        // A named encoding without its signature flag keeps the signature as text.
        {"printf '\\\\357\\\\273\\\\277a'",
         "var e = EncodingProperties(); e.encoding = 'utf-8'; e.use_signature = false;",
         "%EF%BB%BFa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.codes) + "\n",
                  lines("var e; " + c.properties +
                        "\nvar r = {output: '', output_encoding_properties: e};\n"
                        "launch(" +
                        quoted(c.command) + ", {redirections: r});\nout(codes(r.output));"))
            << c.command;
}

TEST_F(ProcessScript, InputIsFedAsTextAndEndsWithEndOfFile)
{
    EXPECT_EQ("[abc\n]\n", lines("var r = {input: 'abc\\n', output: ''};"
                                 " launch('cat', {redirections: r}); out('[' + r.output + ']');"));
    // The locale's encoding (UTF-8 here), without a signature: two bytes and a line feed.
    EXPECT_EQ("3\n", lines("var r = {input: '\\u00e9\\n', output: ''};"
                           " launch('wc -c', {redirections: r}); out(r.output.replace(/\\s/g, ''));"));
    // A named encoding with its signature, and line delimiters rewritten.
    EXPECT_EQ("[ff fe 61 00 0d 00 0a 00]\n",
              lines("var e = EncodingProperties(); e.encoding = 'utf-16le'; e.line_delimiter = 'dos';"
                    " var r = {input: 'a\\n', input_encoding_properties: e, output: ''};"
                    " launch('od -An -tx1', {redirections: r});"
                    " out('[' + r.output.replace(/^\\s+|\\s+$/g, '') + ']');"));
    // Strict by default: a character the encoding cannot hold fails the launch.
    EXPECT_THAT(lines("var e = EncodingProperties(); e.encoding = 'us-ascii';"
                      " out(tryit(function () { launch('touch ' + root + '/m', {redirections:"
                      " {input: '\\u20ac', input_encoding_properties: e}}); }));"),
                StartsWith("Error: "));
    EXPECT_FALSE(exists("m"));
    // A megabyte through cat: the input is fed in the polls while the output is drained.
    EXPECT_EQ("1048576 true\n",
              lines("var s = 'abcdefgh'; while (s.length < 1048576) s += s;"
                    " var r = {input: s, output: ''}; launch('cat', {redirections: r});"
                    " out(r.output.length + ' ' + (r.output == s));"));
}

TEST_F(ProcessScript, WaitReturnsTheFirstFinishedByIndex)
{
    EXPECT_EQ("true 2 true true\nnull\n",
              lines("var a = {asynchronous: true};\n"
                    "var p1 = launch('sleep 30', a), p2 = launch('true', a),"
                    " p3 = launch('sleep 30', a);\n"
                    "var list = [p1, p2, p3];\n"
                    "var w = wait(list);\n"
                    "out([w === p2, list.length, list[0] === p1, list[1] === p3].join(' '));\n"
                    "p1.cancel(); p3.cancel();\n"
                    "out(wait([]));"));
    // Both ended before the wait polls: the lower index wins, whatever the launch order.
    EXPECT_EQ("true 1 true\n",
              lines("var a = {asynchronous: true};\n"
                    "var p1 = launch('true', a), p2 = launch('true', a);\n"
                    "while (p1.is_running) sleep(1);\n"
                    "while (p2.is_running) sleep(1);\n"
                    "var list = [p2, p1];\n"
                    "out([wait(list) === p2, list.length, list[0] === p1].join(' '));"));
}

TEST_F(ProcessScript, UrlRedirectionsWriteAndReadFiles)
{
    // Bytes that are no text at all, into a file that was longer before.
    write_file(path("out"), std::string(5000, 'x'));
    run("printf 'a\\000\\377\\r\\nb' > " + shell_quoted(path("expected")));
    EXPECT_EQ("true true\n",
              lines("var r = {output: URL(root + '/out')};\n"
                    "launch(\"printf 'a\\\\\\\\000\\\\\\\\377\\\\\\\\r\\\\\\\\nb'\","
                    " {redirections: r});\n"
                    "out((typeof r.output == 'object') + ' ' + (r.output.path == root + '/out'));"));
    EXPECT_EQ("", run("cmp " + shell_quoted(path("out")) + " " + shell_quoted(path("expected"))));
    // Standard error to a file, standard input from one.
    write_file(path("in"), std::string(100000, 'y') + "\xe9");
    EXPECT_EQ("0\n", lines("var o = {redirections: {input: URL(root + '/in'),"
                           " error: URL(root + '/err')}};\n"
                           "launch(\"sh -c 'cat >&2'\", o); out(o.exit_code);"));
    EXPECT_EQ("", run("cmp " + shell_quoted(path("in")) + " " + shell_quoted(path("err"))));
    // A file that cannot be opened fails the call before anything starts.
    EXPECT_THAT(lines("out(tryit(function () { launch('touch ' + root + '/m',"
                      " {redirections: {output: URL(root + '/missing/out')}}); }));"),
                StartsWith("Error: "));
    EXPECT_THAT(lines("out(tryit(function () { launch('touch ' + root + '/m',"
                      " {redirections: {input: URL(root + '/missing')}}); }));"),
                StartsWith("Error: "));
    EXPECT_FALSE(exists("m"));
    EXPECT_FALSE(exists("missing"));
}

TEST_F(ProcessScript, TerminationStateHoldsTheFailure)
{
    const std::string missing = path("no-such-program");
    EXPECT_EQ("Error true true true\ntrue\nundefined\n",
              lines("var p = launch(root + '/no-such-program --flag', {asynchronous: true});\n"
                    "wait(p);\nvar s = p.termination_state;\n"
                    "out([s.name, s.message.indexOf(root + '/no-such-program --flag') >= 0,"
                    " s.message.indexOf('execvp(') >= 0, p.termination_state === s].join(' '));\n"
                    "out(p.termination_state === p.termination_state);\n"
                    "var q = launch('true', {asynchronous: true}); wait(q);"
                    " out(q.termination_state);"));
    // The launcher itself failing: the synchronous form fails once the wait is over.
    ZPLaunch::set_failure_injection(ZPLaunch::fail_fork);
    const std::string failed = lines("out(tryit(function () { launch('true'); }));");
    ZPLaunch::set_failure_injection(ZPLaunch::fail_none);
    EXPECT_THAT(failed, StartsWith("Error: Error while launching the following command: true."));
    // The asynchronous form succeeds and keeps the failure.
    ZPLaunch::set_failure_injection(ZPLaunch::fail_pipe);
    const std::string kept = lines("var p = launch('true', {asynchronous: true});"
                                   " out(p.is_running); out(p.termination_state.message);");
    ZPLaunch::set_failure_injection(ZPLaunch::fail_none);
    EXPECT_THAT(kept, StartsWith("false\nError while launching the following command: true."));
}

TEST_F(ProcessScript, ErrorTexts)
{
    const struct
    {
        const char* call;
        const char* thrown;
        bool launched;
    } cases[] = {
        {"launch(touch, 5)", "TypeError: parameter 1, when provided, should be an Object", true},
        {"launch(touch, null)", "TypeError: parameter 1, when provided, should be an Object", true},
        {"launch(touch, {redirections: {output: 5}})",
         "TypeError: expected an string or a URL object for output", false},
        {"launch(touch, {redirections: {error: null}})",
         "TypeError: expected an string or a URL object for error", false},
        {"launch(touch, {redirections: {input: 'x', input_encoding_properties: {}}})",
         "TypeError: expected an EncodingProperties object for input_encoding_properties", false},
        {"launch(touch, {redirections: {output: '', output_encoding_properties: 'utf-8'}})",
         "TypeError: expected an EncodingProperties object for output_encoding_properties", false},
        {"launch('')", "TypeError: parameter 0 should be a non-empty command line", false},
        {"launch()", "undefined", false},
        {"launch({toString: function () { throw new Error('no text'); }})", "Error: no text",
         false},
        {"wait(3)",
         "TypeError: parameter 0 should be a System.Synchronization.Waitable object or an Array of"
         " such objects",
         false},
        // Held by a global, so that no collection stops the child before it has run.
        {"wait([kept = launch(touch, {asynchronous: true}), 3])",
         "TypeError: parameter 0 should be a System.Synchronization.Waitable object or an Array of"
         " such objects",
         true},
        {"wait({})",
         "TypeError: parameter 0 should be a System.Synchronization.Waitable object or an Array of"
         " such objects",
         false},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove(path("m"));
        const std::string result =
            lines(std::string("var touch = 'touch ' + root + '/m'; out(tryit(function () { return ") +
                  c.call + "; }));");
        // "launch()" runs the command "undefined", which does not exist.
        EXPECT_EQ(std::string(c.thrown) + "\n", result) << c.call;
        if (c.launched)
            EXPECT_TRUE(dispatch_until([&] { return exists("m"); })) << c.call;
        else
            EXPECT_FALSE(exists("m")) << c.call;
    }
}

TEST_F(ProcessScript, UserCancelBreaksTheWaitAndCancelStopsTheChild)
{
    host().ui.continue_work = false;
    EXPECT_EQ("Error true\n",
              global("var p = launch('sleep 30', {asynchronous: true});\n"
                     "var e = tryit(function () { wait(p); });\n"
                     "out(e.split(':')[0] + ' ' + p.is_running);"));
    host().ui.continue_work = true;
    // The child kept running; the script's cancel stops it with SIGTERM.
    EXPECT_EQ("true false\n", global("p.cancel(); out((wait(p) === p) + ' ' + p.is_running);"));

    EXPECT_EQ("false -15\n", lines("var o = {asynchronous: true}; var p = launch('sleep 30', o);"
                                   " p.cancel(); wait(p); out(p.is_running + ' ' + o.exit_code);"));
    // A group that ignores SIGTERM gets SIGKILL after the grace period (once the shell has
    // set its trap).
    ASSERT_EQ("", global("var o = {asynchronous: true}; var p = launch(\"sh -c 'trap \\\"\\\" TERM;"
                         " touch " + path("trapped") + "; while :; do sleep 0.1; done'\", o);"));
    ASSERT_TRUE(dispatch_until([&] { return exists("trapped"); }));
    EXPECT_EQ("false -9\n", global("p.cancel(); wait(p); out(p.is_running + ' ' + o.exit_code);"));
}

TEST_F(ProcessScript, CollectedProcessStopsItsChildAndPublishesNothing)
{
    ZPProcessScripter* process =
        launched("var kept = {asynchronous: true}; var p = launch('sleep 30', kept); p");
    ASSERT_NE(nullptr, process);
    const int pid = process->pid;
    ASSERT_GT(pid, 0);
    // The task keeps the object's memory, not its script life.
    ZubSmartPtr<ZubRunnable> task = process->get_task();
    EXPECT_EQ(2, process->get_ref_count(1));
    ASSERT_EQ("", global("p = null;"));
    host().env.heap->collect_garbage();
    EXPECT_EQ(0, process->get_ref_count(0));
    EXPECT_EQ(1, process->get_ref_count(1));
    // SIGTERM reached the child.
    EXPECT_TRUE(dispatch_until([&] { return task->is_task_finished(); }));
    EXPECT_EQ(-15, process->get_exit_code());
    EXPECT_EQ("undefined\n", global("out(kept.exit_code);"));
    task.set(nullptr); // the object goes with its task
    EXPECT_TRUE(dispatch_until([&] { return process_state(pid) == 0; }));
}

TEST_F(ProcessScript, MarkingKeepsTheScriptObjectsOfARunningProcess)
{
    // Only the process object holds its options and redirections during the collection.
    ZPProcessScripter* process = launched(
        "var p = launch('printf abc', {asynchronous: true, redirections: {output: ''}}); p");
    ASSERT_NE(nullptr, process);
    host().env.heap->collect_garbage();
    ASSERT_EQ("true\n", global("out(wait(p) === p);"));
    ZubVariant output;
    ASSERT_EQ(0, ZubScriptableObject::get_member(process->get_redirections(),
                                                 SZubSOI::named("output"), host().env.stack, output));
    EXPECT_EQ("abc", script_test::utf8(output.get_string()));
    ASSERT_EQ("", global("p = null;"));
}

TEST_F(ProcessScript, AnotherThreadNoticesTheEndAndTheOwnerPublishes)
{
    ZPProcessScripter* process = launched("var r = {output: ''}; var o = {asynchronous: true,"
                                          " redirections: r}; var p = launch('printf abc', o); p");
    ASSERT_NE(nullptr, process);
    ZubSmartPtr<ZubRunnable> task = process->get_task();
    bool finished = false;
    std::thread other([&] { finished = dispatch_until([&] { return task->is_task_finished(); }); });
    other.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(process->is_published());
    EXPECT_EQ("[] undefined\n", global("out('[' + r.output + '] ' + o.exit_code);"));
    // The owner's next poll publishes.
    EXPECT_EQ("false [abc] 0\n", global("out(p.is_running + ' [' + r.output + '] ' + o.exit_code);"));
    task.set(nullptr);
}

TEST_F(ProcessScript, LaunchRunsTheProgramWithoutAShell)
{
    if (std::getenv("VINDLE_PROCESS_SCRIPT_TRACED"))
    {
        EXPECT_EQ("[a  b]\n", lines("var r = {output: ''}; launch(\"printf '[%s]' 'a  b'\","
                                    " {redirections: r}); out(r.output);"));
        return;
    }
    const std::string trace = path("trace");
    run_command("VINDLE_PROCESS_SCRIPT_TRACED=1 strace -f -qq -e trace=execve -o " +
                shell_quoted(trace) + " /proc/" + std::to_string(::getpid()) +
                "/exe --gtest_filter=ProcessScript.LaunchRunsTheProgramWithoutAShell");
    const std::string traced = read_file(trace);
    EXPECT_THAT(traced, HasSubstr("[\"printf\", \"[%s]\", \"a  b\"]"));
    EXPECT_EQ(std::string::npos, traced.find("bin/sh")) << traced;
}

TEST_F(ProcessScript, SleepAsksTheInterfaceOnlyForLongWaits)
{
    host().ui.yields = 0;
    EXPECT_EQ("undefined\n", lines("out(sleep(50));"));
    EXPECT_EQ(0, host().ui.yields.load());
    EXPECT_EQ("undefined\n", lines("out(sleep(150));"));
    EXPECT_LT(0, host().ui.yields.load());
    host().ui.continue_work = false;
    EXPECT_THAT(lines("out(tryit(function () { sleep(500); }));"), StartsWith("Error: "));
    host().ui.continue_work = true;
    EXPECT_EQ("1 1 2\n", lines("out([System.Synchronization.sleep.length, wait.length,"
                               " launch.length].join(' '));"));
}

TEST(ProcessScriptInstallation, NeedsAnObjectSystem)
{
    script_test::ScriptHost bare;
    // No interface: a long sleep simply sleeps.
    ASSERT_EQ(0, fnInstallProcessScripting(bare.env));
    EXPECT_EQ(0, bare.run("out(System.Synchronization.sleep(120))").status);
    EXPECT_EQ("undefined\n", bare.output);

    SZubThreadScripting pair;
    pair.environment.install_builtins();
    const ZubDescStr text("var System = 5;", ZUB_STR_END, ZubEnc::us_ascii);
    ASSERT_EQ(0, pair.environment
                     .evaluate_text(nullptr, text, pair.environment.scope_chain,
                                    pair.environment.global_object, nullptr, false, nullptr)
                     .status);
    EXPECT_EQ(0, fnInstallProcessScripting(pair.environment));
    ZubVariant value;
    ASSERT_EQ(0, ZubScriptableObject::get_member(pair.environment.get_global_object(),
                                                 SZubSOI::named("System"), pair.environment.stack,
                                                 value));
    EXPECT_EQ(zvt_number, value.is_numeric() ? zvt_number : value.get_type());
}

// The hand-over sender corvalen-ext-send as a process: a copy in a temporary tree's lib/vindle
// with a stub "vindle" in its bin/, XDG_RUNTIME_DIR in the tree, and a python3 listener that
// records what arrives and from whom. Its desktop entries are checked as files.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace
{
using vindle_test::read_file;
using vindle_test::run;
using vindle_test::run_command;
using vindle_test::shell_quoted;
using vindle_test::write_file;

// The tests check how the sender delivers file paths as one message to a socket named "odoc", when
// it starts the program, and when it refuses or gives up. SetUp() lays out a private copy of the
// sender; listen() or the stub provides a receiver, send() runs the sender, and listened() waits
// for the receiver's log. The receiver's files rec/l.* carry its state, log and received bytes.
// They must be removed before a second receiver in the same test, so that no wait or comparison
// sees the earlier round. The last test needs none of this and compares desktop entries as files.
class CorvalenExtSendTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        folder = root + "/run/com.nordtafel.vindle";
        sender = root + "/lib/vindle/corvalen-ext-send";
        // The sender looks for the program relative to its own location, hence the copy inside the
        // tree. The socket folder needs mode 700, since the sender refuses it at 755. The open
        // modes on the root and "rec" let a listener running as another user reach and write its
        // records.
        run("mkdir -p " + shell_quoted(folder) + " " + shell_quoted(root + "/bin") + " "
            + shell_quoted(root + "/lib/vindle") + " " + shell_quoted(root + "/work/sub") + " "
            + shell_quoted(root + "/rec") + " && chmod 700 " + shell_quoted(folder) + " && chmod 777 "
            + shell_quoted(root + "/rec") + " && chmod 755 " + shell_quoted(root) + " && cp "
            + CORVALEN_EXT_SEND_PATH " " + shell_quoted(sender));
        // This default program exits without listening, so a test that needs an answer must call
        // listen() or install another stub.
        stub("exit 0\n");
    }
    void stub(const std::string& body)
    {
        write_file(root + "/bin/vindle", "#!/bin/sh\n" + body);
        run("chmod +x " + shell_quoted(root + "/bin/vindle"));
    }
    // The listener's command line (run in the background by the caller or the stub).
    std::string listener_command(const std::string& at, double delay, int uid, double first, double quiet) const
    {
        // The arguments are positional. std::to_string writes a double with six decimals, so 0.5
        // is passed as "0.500000".
        return "/usr/bin/python3 " + shell_quoted(CORVALEN_LISTENER_PY) + " " + shell_quoted(at) + " "
               + shell_quoted(root + "/rec/l") + " " + std::to_string(delay) + " " + std::to_string(uid) + " "
               + std::to_string(first) + " " + std::to_string(quiet);
    }
    void listen(const std::string& at, int uid = -1, double first = 3)
    {
        run(listener_command(at, 0, uid, first, 0.5) + " >/dev/null 2>&1 & echo $! > "
            + shell_quoted(root + "/rec/pid"));
        // Waits up to 4 seconds for the socket to be ready. A sender run earlier would find
        // nothing there and start the stub program instead.
        for (int i = 0; i < 400 && read_file(root + "/rec/l.state").find("ready") == std::string::npos; ++i)
            usleep(10000);
        ASSERT_NE(std::string::npos, read_file(root + "/rec/l.state").find("ready"));
    }
    // Waits for the listener to end; its log.
    std::string listened()
    {
        // Allows up to 20 seconds, then returns whatever has been logged, so a listener that hangs
        // shows up as a failed comparison.
        for (int i = 0; i < 2000 && read_file(root + "/rec/l.state").find("done") == std::string::npos; ++i)
            usleep(10000);
        return read_file(root + "/rec/l.log.tmp");
    }
    // Runs the sender in root/work; returns its standard output.
    std::string send(const std::string& arguments, int* status, const std::string& env = "",
                     const std::string& prefix = "")
    {
        // `env` may be a call of the env program, which then runs `prefix` and the sender, so it
        // can undo the XDG_RUNTIME_DIR set before it. `arguments` is left to the shell, which lets
        // a test generate paths with $(...).
        return run_command("cd " + shell_quoted(root + "/work") + " && XDG_RUNTIME_DIR=" + shell_quoted(root + "/run")
                               + " " + env + " " + prefix + shell_quoted(sender) + " " + arguments,
                           status);
    }
    std::string hex(const std::string& bytes) const
    {
        // The bytes contain NULs, so both sides are compared as text dumps, which stay readable
        // when a test fails.
        write_file(root + "/rec/hex", bytes);
        return run("xxd " + shell_quoted(root + "/rec/hex"));
    }

    vindle_test::TempDir scratch;
    std::string root, folder, sender;
};
} // namespace

TEST_F(CorvalenExtSendTest, SendsThePathsInOneMessage)
{
    listen(folder + "/odoc");
    int status = -1;
    EXPECT_EQ("", send("/t/a.txt '/t/b c.txt' /t/é.txt '' sub/../x.txt ./y//z '/t/line\nfeed' file:///t/u", &status));
    EXPECT_EQ(0, status);
    const std::string work = root + "/work";
    // The message is "odoc", then each path, each closed by a NUL, then one more NUL to end the
    // list. The lengths are given because a plain literal would stop at its first NUL: 5 bytes for
    // "odoc", then 9, 11 and 10 for the paths, make 35. The empty argument is dropped, relative
    // paths become absolute, and the file: address passes unchanged.
    const std::string expected = std::string("odoc\0/t/a.txt\0/t/b c.txt\0/t/\xc3\xa9.txt\0", 35) + work
                                 + std::string("/x.txt\0", 7) + run("realpath -s -m " + shell_quoted(work + "/./y//z"))
                                 + std::string("\0/t/line\nfeed\0file:///t/u\0\0", sizeof "\0/t/line\nfeed\0file:///t/u\0\0" - 1);
    EXPECT_EQ("uid=" + std::to_string(getuid()) + " bytes=" + std::to_string(expected.size()) + "\n", listened());
    EXPECT_EQ(hex(expected), hex(read_file(root + "/rec/l.bin")));

    // No argument: the empty list is still sent.
    run("rm -f " + shell_quoted(root) + "/rec/l.*");
    listen(folder + "/odoc");
    EXPECT_EQ("", send("", &status));
    listened();
    // Six bytes remain without paths: "odoc", its NUL and the NUL that ends the list.
    EXPECT_EQ(hex(std::string("odoc\0\0", 6)), hex(read_file(root + "/rec/l.bin")));
}

TEST_F(CorvalenExtSendTest, StartsTheProgramWhenNothingAnswers)
{
    // The stub records its arguments, then becomes a listener after a second.
    stub("printf '%s;' \"$#\" \"$@\" > " + shell_quoted(root + "/rec/args") + "\nexec "
         + listener_command(folder + "/odoc", 1, -1, 10, 0.5) + "\n");
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("", send("/t/a.txt", &status, "", "strace -f -qq -s 256 -e trace=execve,connect -o "
                                                    + shell_quoted(root + "/trace") + " "));
    EXPECT_EQ(0, status);
    // The stub's listener waits a second before it opens its socket, so delivery cannot be sooner;
    // the bound leaves some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // 5 bytes for "odoc" and its NUL, 9 for "/t/a.txt" and its NUL, and 1 to end the list make 15.
    EXPECT_EQ("uid=" + std::to_string(getuid()) + " bytes=15\n", listened());
    // The stub prints its argument count first, so "0;" means it got none, while a path passed
    // along would give "1;/t/a.txt;". The path reaches the program through the socket only.
    EXPECT_EQ("0;", read_file(root + "/rec/args"));
    // The ".." parts stay because the trace is searched as text and the sender does not shorten
    // the path it runs.
    const std::string trace = read_file(root + "/trace");
    // The stub by its path with no argument, no shell in between; refused attempts, then one.
    const std::string program = root + "/lib/vindle/../../bin/vindle";
    EXPECT_NE(std::string::npos, trace.find("execve(\"" + program + "\", [\"" + program + "\"]")) << trace;
    EXPECT_NE(std::string::npos, trace.find("/odoc\"}, 110) = -1 ENOENT")) << trace;
    EXPECT_NE(std::string::npos, trace.find("/odoc\"}, 110) = 0")) << trace;
}

TEST_F(CorvalenExtSendTest, GivesUpWhenTheTimeLimitRunsOut)
{
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    // Nothing listens here, as the default stub exits at once. The failure is reported on standard
    // output while the status stays 0.
    EXPECT_EQ("AESendMessage failed with err -600, text was: odoc /t/a.txt /t/b",
              send("--time-limit-ms=1200 /t/a.txt /t/b", &status));
    EXPECT_EQ(0, status);
    // Taken before the second call, so only the run with the 1200 ms limit is measured.
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(1200));
    EXPECT_LT(spent, std::chrono::milliseconds(20000));
    EXPECT_EQ("AESendMessage failed with err -600, text was: odoc", send("--time-limit-ms=0", &status));
}

TEST_F(CorvalenExtSendTest, SendsOnlyToItsOwnUserWithinTheLimits)
{
    const bool root_user = geteuid() == 0;
    const std::string uid = std::to_string(getuid());
    const std::string temporary_folder = root + "/tmp/com.nordtafel.vindle-" + uid;
    // An empty `output` means the sender reported nothing, and an empty `log` means the listener
    // recorded no sender. The listener of another user logs "bytes=0": the sender connects, sees
    // whose socket it is and sends nothing. 4096 paths pass and 4097 do not. The byte case uses
    // only 300 paths of 4001 characters, about 1.2 million in all, so the number of paths cannot
    // be what stops it.
    struct SCase
    {
        const char* name;
        std::string prepare; // shell commands run first
        std::string listen_at;
        int listener_uid;
        std::string env, arguments;
        std::string output;
        std::string log; // what the listener records
        bool needs_root;
    } cases[] = {
        {"open folder", "chmod 755 " + shell_quoted(folder), folder + "/odoc", -1, "", "/t/a",
         "refused socket folder " + folder, "", false},
        {"folder of another user", "chown 65534 " + shell_quoted(folder), folder + "/odoc", -1, "", "/t/a",
         "refused socket folder " + folder, "", true},
        {"listener of another user", "", folder + "/odoc", 65534, "", "/t/a",
         "refused listener of another user at " + folder + "/odoc", "uid=" + uid + " bytes=0\n", true},
        {"no runtime folder", "mkdir -m 700 -p " + shell_quoted(temporary_folder), temporary_folder + "/odoc", -1,
         "-u XDG_RUNTIME_DIR TMPDIR=" + shell_quoted(root + "/tmp"), "/t/a", "", "uid=" + uid + " bytes=11\n", false},
        {"too many paths", "", folder + "/odoc", -1, "", "$(seq -f /t/%g 4097)", "too many files for one hand-over", "",
         false},
        {"too many bytes", "", folder + "/odoc", -1, "",
         "$(for i in $(seq 300); do printf '/%04000d ' $i; done)", "too many files for one hand-over", "", false},
        {"at the limits", "", folder + "/odoc", -1, "", "$(seq -f /t/%g 4096)", "", "", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These cases give a folder or a listener to another user, which takes root rights.
        if (c.needs_root && !root_user)
            continue;
        // Undoes the mode or owner changed by the previous case and drops its records, so it must
        // run before this case's own preparation.
        run("chmod 700 " + shell_quoted(folder) + " && chown " + uid + " " + shell_quoted(folder) + " && rm -f "
            + shell_quoted(root) + "/rec/l.*");
        if (!c.prepare.empty())
            run(c.prepare);
        // Started after the preparation, which may create the folder for the socket. The folder
        // cases have a listener too, so a refusal there is not just a missing receiver.
        listen(c.listen_at, c.listener_uid, 1.5);
        int status = -1;
        // The env program is needed because a shell assignment in front of a command can set a
        // variable but not unset it.
        const std::string env = c.env.empty() ? "" : "env " + c.env;
        EXPECT_EQ(c.output, send(c.arguments, &status, env));
        EXPECT_EQ(0, status);
        const std::string log = listened();
        // Only the start is compared, since the case is about the message being accepted and not
        // about its exact size.
        if (std::string(c.name) == "at the limits")
            EXPECT_EQ(0u, log.find("uid=" + uid + " bytes=")) << log;
        else
            EXPECT_EQ(c.log, log);
    }
}

TEST(CorvalenExtSendEntry, DesktopEntriesNameTheirSender)
{
    const struct
    {
        const char* file;
        const char* sender;
    } copies[] = {{CORVALEN_SEND_DESKTOP, CORVALEN_EXT_SEND_PATH},
                  {CORVALEN_SEND_DESKTOP_INSTALLED, CORVALEN_INSTALL_PREFIX "/lib/vindle/corvalen-ext-send"}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.file);
        const std::string sender = copy.sender;
        // The Exec key needs quotes around a program path that holds a blank or one of these
        // reserved characters.
        const bool quoted = sender.find_first_of(" \t\"'\\><~|&;$*?#()`") != std::string::npos;
        std::string exec = sender;
        if (quoted) {
            std::string escaped;
            // Two layers of escaping apply. Quoting puts a backslash before a quote, backtick,
            // dollar or backslash, and the entry's string format doubles each backslash. A dollar
            // therefore ends up behind two backslashes, and a single backslash becomes four.
            for (char ch : sender) {
                if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
                    escaped += "\\\\";
                escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            }
            exec = "\"" + escaped + "\"";
        }
        // %F stands outside the quotes so that the desktop expands it to the selected files as
        // separate arguments.
        EXPECT_EQ("[Desktop Entry]\nType=Application\nName=Compare with Corvalen\nNoDisplay=true\nTerminal=false\n"
                  "MimeType=application/octet-stream;inode/directory;text/plain;\nExec="
                      + exec + " %F\n",
                  read_file(copy.file));
        int status = -1;
        // Error output is captured as well, so a mere warning from the validator fails the test.
        EXPECT_EQ("", run_command("desktop-file-validate " + shell_quoted(copy.file) + " 2>&1", &status));
        EXPECT_EQ(0, status);
    }
}

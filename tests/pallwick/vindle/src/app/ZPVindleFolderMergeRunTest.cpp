// Folder merges from the command line of the built program: `vindle --cli L R -o M` and
// `vindle --cli A L R -o M` with their exit statuses, checked with `diff -r`, `cmp`, `git
// merge-file -p` and a python3 model of the three trees; a write refused by the system
// (strace's fault injection); a copy over an existing file killed in mid-write.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"

#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
using Set = SZPVindleRulesSet;

void python(const std::string& dir, const std::string& program)
{
    run("cd " + shell_quoted(dir) + " && /usr/bin/python3 -c " +
        shell_quoted("import os, subprocess\n" + program));
}

std::string diff_r(const std::string& dir, const std::string& a, const std::string& b)
{
    return run("cd " + shell_quoted(dir) + " && diff -r " + a + " " + b + " 2>&1; true");
}

// A settings file whose options set "mirror" mimics the left in every two-way situation.
void write_mirror_settings(const std::string& file)
{
    ZPClientConfiguration configuration;
    SZPVindleAllDocumentsOptions set;
    set.reset();
    fnGetFoldersDiffOptions(set)->comparison.two_way_rules->set_rule(
        Set::situation_always, Set::SRule(Set::action_mimic, 0));
    const ZubDescStr name("mirror", ZUB_STR_END, ZubEnc::utf8);
    configuration.store_options_set(name, &set);
    ASSERT_EQ(0, configuration.save(ZubDescStr(file.c_str(), ZUB_STR_END, ZubEnc::utf8)).code());
}

const char* const mirror = "--cli --app-settings-file S --app-settings-file-read-only "
                           "--options-set mirror";

// Three trees: one-sided changes, additions, removals, a change on both sides that merges
// without conflict; E is what the model expects in the result.
const char* const three_trees = R"PY(
cases = {
  'same.txt': ('s\n', 's\n', 's\n'),
  'sub/left-changed.txt': ('a\n', 'l\n', 'a\n'),
  'right-changed.bin': ('a' * 5000, 'a' * 5000, 'b' * 7000),
  'added/in.txt': (None, 'new\n', None),
  'removed.txt': ('gone\n', None, 'gone\n'),
  'merged.txt': (''.join('line %d\n' % i for i in range(30)),
                 ''.join(('LEFT %d\n' if i == 2 else 'line %d\n') % i for i in range(30)),
                 ''.join(('RIGHT %d\n' if i == 27 else 'line %d\n') % i for i in range(30))),
}
for name, texts in cases.items():
    for side, text in zip('ALR', texts):
        if text is not None:
            os.makedirs(os.path.dirname(side + '/' + name) or side, exist_ok=True)
            open(side + '/' + name, 'w').write(text)
for name, (a, l, r) in cases.items():
    if l == r: out = l
    elif a == l: out = r
    elif a == r: out = l
    else: out = subprocess.run(['git', 'merge-file', '-p', 'L/' + name, 'A/' + name, 'R/' + name],
                               capture_output=True, text=True).stdout
    if out is None: continue
    target = 'E/' + name
    os.makedirs(os.path.dirname(target), exist_ok=True)
    open(target, 'w').write(out)
)PY";
} // namespace

TEST(FolderMergeRuns, TwoWayMirrorAndDefaultRules)
{
    TempDir dir;
    python(dir.path, "for d in ['L/sub/deep', 'L/empty', 'R/sub']: os.makedirs(d)\n"
                     "open('L/sub/deep/x.bin', 'wb').write(bytes(range(256)) * 4000)\n"
                     "open('L/top.txt', 'w').write('top\\n')\n"
                     "open('R/top.txt', 'w').write('top\\n')\n"
                     "open('L/sub/left-only.txt', 'w').write('l\\n')\n"
                     "os.utime('L/top.txt', (1e9, 1e9))\n");
    write_mirror_settings(dir.path + "/S");
    const SProgramRun mirrored = run_vindle(dir.path, std::string(mirror) + " L R -o M");
    EXPECT_EQ(0, mirrored.status) << mirrored.err;
    EXPECT_EQ("", diff_r(dir.path, "L", "M"));
    EXPECT_EQ("", run("cmp " + shell_quoted(dir.path + "/L/sub/deep/x.bin") + " " +
                      shell_quoted(dir.path + "/M/sub/deep/x.bin") + " 2>&1; true"));
    EXPECT_EQ(run("stat -c %Y " + shell_quoted(dir.path + "/L/top.txt")),
              run("stat -c %Y " + shell_quoted(dir.path + "/M/top.txt")));
    // Mirrored already: nothing left to do.
    EXPECT_EQ(0, run_vindle(dir.path, std::string(mirror) + " L R -o M").status);

    // The default rules leave the left-only file unresolved: written without it, status 1.
    const SProgramRun merged = run_vindle(dir.path, "--cli L R -o N");
    EXPECT_EQ(1, merged.status) << merged.err;
    EXPECT_EQ("top\n", read_file(dir.path + "/N/top.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/N/sub/left-only.txt"));
}

TEST(FolderMergeRuns, ThreeWayAgreesWithTheModel)
{
    TempDir dir;
    python(dir.path, three_trees);
    const SProgramRun merged = run_vindle(dir.path, "--cli A L R -o M");
    EXPECT_EQ(0, merged.status) << merged.err;
    EXPECT_EQ("", diff_r(dir.path, "E", "M"));
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) +
                      " && git merge-file -p L/merged.txt A/merged.txt R/merged.txt | cmp - "
                      "M/merged.txt 2>&1; true"));
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M -name '*.nqbak'"));

    // A conflict is not written and the run ends with 1, quiet runs too.
    python(dir.path, "for s, t in zip('ALR', ['x\\n', 'left\\n', 'right\\n']): open(s + '/conflict.txt', 'w').write(t)\n");
    const SProgramRun conflict = run_vindle(dir.path, "--cli A L R -o M2");
    EXPECT_EQ(1, conflict.status) << conflict.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/M2/conflict.txt"));
    EXPECT_EQ("", diff_r(dir.path, "E", "M2"));
    EXPECT_EQ(1, run_vindle(dir.path, "-q A L R -o M3").status);
    EXPECT_EQ("", diff_r(dir.path, "E", "M3"));
}

TEST(FolderMergeRuns, RefusedWriteEndsWith255AndTheRestIsWritten)
{
    TempDir dir;
    python(dir.path, "os.makedirs('L/sub'); os.makedirs('M/sub'); os.makedirs('R')\n"
                     "open('L/sub/new.txt', 'w').write('n\\n')\n"
                     "open('L/other.txt', 'w').write('o\\n')\n");
    write_mirror_settings(dir.path + "/S");
    // The folder as if made read-only (`chmod 555` binds no one running as root): creating
    // the file there is refused.
    const std::string target = dir.path + "/M/sub/new.txt";
    const SProgramRun refused = run_vindle(
        dir.path, std::string(mirror) + " L R -o M",
        "strace -f -o /dev/null -P " + shell_quoted(target) + " -e inject=openat:error=EACCES");
    EXPECT_EQ(255, refused.status) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("While writing for ")) << refused.err;
    EXPECT_EQ("o\n", read_file(dir.path + "/M/other.txt"));
    EXPECT_FALSE(std::filesystem::exists(target));
    // No scratch sibling is left after the failure.
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M -name '.*'"));
    // Without the refusal the next run writes it.
    EXPECT_EQ(0, run_vindle(dir.path, std::string(mirror) + " L R -o M").status);
    EXPECT_EQ("", diff_r(dir.path, "L", "M"));
}

// A folder job's copy over an existing file, killed with SIGKILL in mid-write: the target
// keeps every old byte and at most the copy's scratch sibling remains; the next run lands it.
TEST(FolderMergeRuns, CopyKilledInMidWriteLeavesTheTargetIntact)
{
    TempDir dir;
    run("cd " + shell_quoted(dir.path) + " && mkdir L R && head -c 256M /dev/urandom > L/big &&"
        " head -c 256M /dev/zero > R/big && printf kept >> R/big && cp R/big old");
    write_file(dir.path + "/copy.js",
               "var p = Document.Parameters(); p.gui_type = 'diff2';"
               "p.left.url = '" + dir.path + "/L'; p.right.url = '" + dir.path + "/R';"
               "var d = Document(p);"
               "d.generic_copy(FolderDocument.Selection(d, true), 'left', 'right', 'copy');");
    std::filesystem::create_directories(dir.path + "/home");
    const std::string command =
        "cd " + shell_quoted(dir.path) + " && exec env -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
        dir.path + "/home XDG_CONFIG_HOME=" + dir.path + "/home/config LD_PRELOAD=" +
        VINDLE_NO_GTK_INIT_PATH " " VINDLE_PATH " --cli --script copy.js >/dev/null 2>&1";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Killed once a scratch sibling beside the target holds some of the new bytes.
    bool in_mid_write = false;
    for (int attempt = 0; attempt < 60000 && !in_mid_write; ++attempt)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path + "/R", error))
            in_mid_write |= entry.path().filename().string()[0] == '.' &&
                            entry.file_size(error) > 0 && !error;
        if (!in_mid_write)
            usleep(500);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(in_mid_write);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ("same", run("cd " + shell_quoted(dir.path) + " && cmp R/big old && echo same"));
    EXPECT_EQ("1", run("cd " + shell_quoted(dir.path) + " && find R -name '.*' | wc -l"));
    const SProgramRun again = run_vindle(dir.path, "--cli --script copy.js");
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_EQ("same", run("cd " + shell_quoted(dir.path) + " && cmp L/big R/big && echo same"));
}

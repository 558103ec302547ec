// Command-line runs of the built program on real files: reports, patches checked by GNU
// patch, diff and git, merges checked by diff3 and git merge-file, the refusals of the
// command line with their exit status, the extra log file and the configuration left as it
// was. Every run gets a fresh HOME and XDG folders, DISPLAY ":987" (no such display) and
// LANG=C.UTF-8, and runs in the folder of its fixtures.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
struct SRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

int shell(const std::string& command)
{
    int status = -1;
    vindle_test::run_command(command, &status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fixtures' folder with a.txt, b.txt and the three merge inputs; HOME lives inside.
class ZPVindleCmdLineRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        write_file(dir.file("a.txt"), "one\ntwo\nthree\n");
        write_file(dir.file("b.txt"), "one\nTWO\nthree\nfour\n");
        std::string base;
        for (int i = 1; i <= 12; ++i)
            base += "line number " + std::to_string(i) + " of the base text\n";
        write_file(dir.file("base.txt"), base);
        write_file(dir.file("l.txt"), replace(base, "number 2 ", "NUMBER 2 "));
        write_file(dir.file("r.txt"), replace(base, "number 2 ", "Number 2 "));
    }
    static std::string replace(std::string text, const std::string& from, const std::string& to)
    {
        text.replace(text.find(from), from.size(), to);
        return text;
    }
    SRun run(const std::string& args, bool sip = false)
    {
        const std::string display = sip ? "-u DISPLAY" : "DISPLAY=:987";
        const std::string home = dir.file("home");
        const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
        const std::string command = "cd " + dir.path + " && env -u WAYLAND_DISPLAY " + display
                                    + " LANG=C.UTF-8 HOME=" + home + " XDG_CONFIG_HOME=" + home
                                    + "/config XDG_DATA_HOME=" + home + "/data XDG_CACHE_HOME="
                                    + home + "/cache " VINDLE_PATH " " + args + " >" + out + " 2>"
                                    + err + " </dev/null";
        SRun result;
        result.status = shell(command);
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }
    // Runs NAME.py (written by the test) with the program's path; its output.
    std::string run_generator(const std::string& name)
    {
        const std::string home = dir.file("home");
        shell("cd " + dir.path + " && env -u WAYLAND_DISPLAY DISPLAY=:987 LANG=C.UTF-8 HOME="
              + home + " XDG_CONFIG_HOME=" + home + "/config python3 " + name + ".py "
              VINDLE_PATH " > " + name + ".log 2>&1");
        return read_file(dir.file(name + ".log"));
    }
    vindle_test::TempDir dir;
};

TEST_F(ZPVindleCmdLineRunTest, ReportsToStandardOutput)
{
    const SRun text = run("--cli a.txt b.txt");
    EXPECT_EQ(0, text.status) << text.err;
    EXPECT_EQ("", text.err);
    EXPECT_EQ(0u, text.out.find("Text comparison\n")) << text.out;
    EXPECT_NE(std::string::npos, text.out.find("TWO"));

    const SRun xml = run("--cli -X xml a.txt b.txt");
    EXPECT_EQ(0, xml.status) << xml.err;
    write_file(dir.file("report.xml"), xml.out);
    EXPECT_EQ(0, shell("xmllint --noout " + dir.file("report.xml")));
    EXPECT_EQ(std::string::npos, xml.out.find("Text comparison"));

    write_file(dir.file("s.xsl"),
               "<xsl:stylesheet version=\"1.0\" "
               "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"text\"/>"
               "<xsl:template match=\"/\">styled <xsl:value-of select=\"name(*)\"/>"
               "</xsl:template></xsl:stylesheet>");
    const SRun styled = run("--cli -X xml -S s.xsl a.txt b.txt");
    EXPECT_EQ(0, styled.status) << styled.err;
    EXPECT_EQ("styled comparison-export", styled.out);
}

// White-space switches compare empty lines (every pair of files ending with a line end has
// them at its end): the runs end normally, and the patch is GNU diff's and turns one file
// into the other with GNU patch; files that differ only in white space give no change.
TEST_F(ZPVindleCmdLineRunTest, WhiteSpaceSwitchesCompareEmptyLines)
{
    write_file(dir.file("f0.txt"), "a\nb0\nc\n");
    write_file(dir.file("f1.txt"), "a\nb1\nc\n");
    const SRun report = run("--cli -w f0.txt f1.txt");
    EXPECT_EQ(0, report.status) << report.err;
    EXPECT_EQ("", report.err);
    EXPECT_NE(std::string::npos, report.out.find("b0")) << report.out;
    EXPECT_NE(std::string::npos, report.out.find("b1")) << report.out;

    const SRun patch = run("--cli -w -u -O w.patch f0.txt f1.txt");
    EXPECT_EQ(0, patch.status) << patch.err;
    EXPECT_EQ("", patch.err);
    const std::string written = read_file(dir.file("w.patch"));
    EXPECT_NE(std::string::npos, written.find("@@ -1,3 +1,3 @@\n a\n-b0\n+b1\n c\n")) << written;
    shell("cp " + dir.file("f0.txt") + " " + dir.file("patched.txt"));
    EXPECT_EQ(0, shell("cd " + dir.path + " && patch -s patched.txt w.patch"));
    EXPECT_EQ(read_file(dir.file("f1.txt")), read_file(dir.file("patched.txt")));

    write_file(dir.file("s0.txt"), "a\n  b\n\nc\n\n");
    write_file(dir.file("s1.txt"), "a\nb\t\n\nc\n\n");
    const SRun same = run("--cli -w -u -O same.patch s0.txt s1.txt");
    EXPECT_EQ(0, same.status) << same.err;
    EXPECT_EQ("", same.err);
    EXPECT_EQ(std::string::npos, read_file(dir.file("same.patch")).find("@@"));
}

TEST_F(ZPVindleCmdLineRunTest, NothingToDo)
{
    const SRun none = run("--cli -X none a.txt b.txt");
    EXPECT_EQ(0, none.status);
    EXPECT_EQ("", none.out);
    EXPECT_EQ("nothing to do\n", none.err);
}

// Patches against GNU diff and patch, and git apply, on the fixture and on generated pairs.
TEST_F(ZPVindleCmdLineRunTest, PatchesAgreeWithGnuDiffAndPatch)
{
    const SRun unified = run("--cli -u a.txt b.txt");
    ASSERT_EQ(0, unified.status) << unified.err;
    EXPECT_NE(std::string::npos, unified.out.find("@@ -1,3 +1,4 @@\n")) << unified.out;
    write_file(dir.file("u.patch"), unified.out);
    EXPECT_EQ(0, shell("cd " + dir.path + " && cp a.txt a2.txt && patch -s a2.txt u.patch"
                       " && cmp a2.txt b.txt"));
    EXPECT_EQ(0, shell("cd " + dir.path + " && cp b.txt b2.txt && patch -s -R b2.txt u.patch"
                       " && cmp b2.txt a.txt"));
    EXPECT_EQ(0, shell("cd " + dir.path + " && git init -q g && cp a.txt g/a.txt && cd g"
                       " && sed -e '1s|^--- [^\\t]*|--- a/a.txt|' -e '2s|^+++ [^\\t]*|+++ b/a.txt|'"
                       " ../u.patch > rel.patch && git apply --check rel.patch"));

    // Distinct lines, replaced: the hunks of GNU diff (header lines aside; vindle writes
    // count-less ranges with ",1").
    std::string left, right;
    for (int i = 1; i <= 30; ++i) {
        left += "distinct line " + std::to_string(i) + "\n";
        right += (i == 5 || i == 17 || i == 18 || i == 29 ? "changed line " : "distinct line ")
                 + std::to_string(i) + "\n";
    }
    write_file(dir.file("d1.txt"), left);
    write_file(dir.file("d2.txt"), right);
    const char* const kinds[][2] = {
        {"-U 5", "-U 5"}, {"-c", "-c"}, {"-C 2", "-C 2"}, {"--context=2", "-C 2"}, {"--normal", ""}};
    for (const auto& kind : kinds) {
        const SRun ours = run(std::string("--cli ") + kind[0] + " d1.txt d2.txt");
        ASSERT_EQ(0, ours.status) << kind[0] << ours.err;
        write_file(dir.file("ours.txt"), ours.out);
        shell("cd " + dir.path + " && diff " + kind[1] + " d1.txt d2.txt > theirs.txt");
        // Header lines out, ",1" ranges of unified hunks written out, trailing blank lines off.
        const std::string normalise =
            " | grep -v -e '^--- [^0-9]' -e '^+++ ' -e '^\\*\\*\\* [^0-9]' -e '^Left file:'"
            " -e '^Right file:' -e '^$'"
            " | sed -E 's/^@@ -([0-9]+) /@@ -\\1,1 /; s/ \\+([0-9]+) @@/ +\\1,1 @@/'";
        EXPECT_EQ(0, shell("cd " + dir.path + " && cat ours.txt" + normalise + " > o.txt && cat "
                           "theirs.txt" + normalise + " > t.txt && cmp -s o.txt t.txt"))
            << kind[0] << "\n" << ours.out << read_file(dir.file("theirs.txt"));
    }

    // Seeded generated pairs: each patch turns a copy of the left into the right, and back.
    write_file(dir.file("pairs.py"), R"PY(
import os, random, subprocess, sys
vindle, env = sys.argv[1], dict(os.environ)
rng = random.Random(94)
failures = 0
for n in range(200):
    lines = ['seed %d line %d %s\n' % (n, i, 'x' * rng.randint(0, 12)) for i in range(rng.randint(0, 30))]
    right = list(lines)
    for _ in range(rng.randint(1, 4)):
        op, at = rng.choice('idr'), rng.randint(0, len(right))
        if op == 'i' or not right:
            right[at:at] = ['new %d %d\n' % (n, k) for k in range(rng.randint(1, 3))]
        elif op == 'd':
            del right[at:at + rng.randint(1, 3)]
        else:
            right[at:at + 1] = ['replaced %d\n' % n]
    left_text, right_text = ''.join(lines), ''.join(right)
    if rng.random() < 0.3 and left_text: left_text = left_text[:-1]
    if rng.random() < 0.3 and right_text: right_text = right_text[:-1]
    if left_text == right_text:
        continue
    open('p1.txt', 'w').write(left_text); open('p2.txt', 'w').write(right_text)
    for kind in ('-u', '-U 0', '-c', '--normal'):
        out = subprocess.run([vindle, '--cli'] + kind.split() + ['p1.txt', 'p2.txt'], env=env,
                             capture_output=True)
        if out.returncode != 0:
            print('FAIL status', n, kind, out.returncode, out.stderr); failures += 1; continue
        open('p.patch', 'wb').write(out.stdout)
        for start, goal, reverse in (('p1.txt', right_text, []), ('p2.txt', left_text, ['-R'])):
            open('work.txt', 'w').write(open(start).read())
            applied = subprocess.run(['patch', '-s', '-f'] + reverse + ['work.txt', 'p.patch'],
                                     capture_output=True)
            if applied.returncode != 0 or open('work.txt').read() != goal:
                print('FAIL patch', n, kind, reverse, applied.stdout, applied.stderr)
                failures += 1
print('failures', failures)
)PY");
    const std::string log = run_generator("pairs");
    EXPECT_NE(std::string::npos, ("\n" + log).find("\nfailures 0\n")) << log.substr(0, 3000);
}

TEST_F(ZPVindleCmdLineRunTest, MergesWithConflicts)
{
    // Overlapping edits: both peers see the conflict.
    EXPECT_EQ(1, shell("cd " + dir.path + " && diff3 -m l.txt base.txt r.txt > /dev/null"));
    EXPECT_EQ(1, shell("cd " + dir.path + " && git merge-file -p l.txt base.txt r.txt > /dev/null"));
    const SRun refused = run("-q --mode merge3 base.txt l.txt r.txt -o out.txt");
    EXPECT_EQ(1, refused.status) << refused.err;
    EXPECT_EQ("", refused.out);
    EXPECT_FALSE(exists(dir.file("out.txt")));

    const SRun inclusive = run("-q -Y inclusive-merge --mode merge3 base.txt l.txt r.txt -o out.txt");
    EXPECT_EQ(1, inclusive.status) << inclusive.err;
    const std::string merged = read_file(dir.file("out.txt"));
    EXPECT_NE(std::string::npos, merged.find("<<<<<<<<<<<<<<<<\n")) << merged;
    EXPECT_NE(std::string::npos, merged.find(">>>>>>>>>>>>>>>>\n")) << merged;
    EXPECT_NE(std::string::npos, merged.find("NUMBER 2")) << merged;
    EXPECT_NE(std::string::npos, merged.find("Number 2")) << merged;

    // A command-line run that is not watched ends with the outcome of the writing.
    const SRun to_stdout = run("--cli -Y inclusive-merge base.txt l.txt r.txt -o -");
    EXPECT_EQ(0, to_stdout.status) << to_stdout.err;
    EXPECT_NE(std::string::npos, to_stdout.out.find("<<<<<<<<<<<<<<<<\n")) << to_stdout.out;

    // A missing input is a load error of its side: 255 and nothing written.
    const SRun missing = run("-q --mode merge3 base.txt l.txt nowhere.txt -o out2.txt");
    EXPECT_EQ(255, missing.status) << missing.err;
    EXPECT_EQ("", missing.out);
    EXPECT_FALSE(exists(dir.file("out2.txt")));

    // Without a display --sip ends like -q.
    const SRun sip = run("--sip --mode merge3 base.txt l.txt r.txt -o out3.txt", true);
    EXPECT_EQ(1, sip.status) << sip.err;
    EXPECT_FALSE(exists(dir.file("out3.txt")));
}

// Edits that do not overlap merge cleanly: 0 and the result of both peers, byte for byte.
TEST_F(ZPVindleCmdLineRunTest, CleanMergesEqualThePeers)
{
    write_file(dir.file("r.txt"),
               replace(read_file(dir.file("base.txt")), "number 10 ", "Number ten "));
    ASSERT_EQ(0, shell("cd " + dir.path + " && diff3 -m l.txt base.txt r.txt > diff3.txt"));
    ASSERT_EQ(0, shell("cd " + dir.path + " && git merge-file -p l.txt base.txt r.txt > git.txt"));
    const std::string expected = read_file(dir.file("diff3.txt"));
    EXPECT_EQ(expected, read_file(dir.file("git.txt")));

    const SRun quiet = run("-q --mode merge3 base.txt l.txt r.txt -o out.txt");
    EXPECT_EQ(0, quiet.status) << quiet.err;
    EXPECT_EQ("", quiet.out);
    EXPECT_EQ(expected, read_file(dir.file("out.txt")));

    // The first of three files is the ancestor; "-" writes the result to standard output.
    const SRun cli = run("--cli base.txt l.txt r.txt -o -");
    EXPECT_EQ(0, cli.status) << cli.err;
    EXPECT_EQ(expected, cli.out);

    const SRun sip = run("--sip --mode merge3 base.txt l.txt r.txt -o out2.txt", true);
    EXPECT_EQ(0, sip.status) << sip.err;
    EXPECT_EQ(expected, read_file(dir.file("out2.txt")));
}

// A missing input is that side's load error, named on standard error, and the run ends
// with 255 whatever was asked.
TEST_F(ZPVindleCmdLineRunTest, MissingInputEndsWith255)
{
    const std::string message = "Item " + dir.file("nowhere.txt") + " missing\n";
    const char* const lines[] = {"--cli a.txt nowhere.txt", "--cli nowhere.txt a.txt",
                                 "--cli -u a.txt nowhere.txt",
                                 "--cli base.txt l.txt nowhere.txt -o out.txt",
                                 "--cli nowhere.txt l.txt r.txt -o out.txt"};
    for (const char* line : lines) {
        const SRun missing = run(line);
        EXPECT_EQ(255, missing.status) << line << "\n" << missing.err;
        EXPECT_EQ("", missing.out) << line;
        const std::string& err = missing.err;
        EXPECT_TRUE(err.size() >= message.size()
                    && err.compare(err.size() - message.size(), message.size(), message) == 0)
            << line << "\n" << err;
        EXPECT_FALSE(exists(dir.file("out.txt"))) << line;
    }
}

// Seeded generated triples whose edits are either on the same lines or apart by at least
// three unchanged lines: 1 exactly when both peers see a conflict, else their result.
TEST_F(ZPVindleCmdLineRunTest, GeneratedMergesAgreeWithThePeers)
{
    write_file(dir.file("triples.py"), R"PY(
import os, random, subprocess, sys
vindle, env = sys.argv[1], dict(os.environ)
rng = random.Random(94)
failures = conflicts = clean = 0
def write(name, lines): open(name, 'w').write(''.join(lines))
for n in range(200):
    base = ['base line %d of triple %d %s\n' % (i, n, 'x' * rng.randint(0, 8))
            for i in range(rng.randint(4, 40))]
    # Regions of one to three lines, at least four unchanged lines apart.
    regions, at = [], rng.randint(0, 3)
    while at < len(base) and len(regions) < 4:
        size = min(rng.randint(1, 3), len(base) - at)
        regions.append((at, size, rng.choice('lrlrb')))
        at += size + rng.randint(4, 8)
    left, right = list(base), list(base)
    for at, size, who in reversed(regions):
        for side, name in ((left, 'l'), (right, 'r')):
            if who not in (name, 'b'):
                continue
            op = 'c' if who == 'b' else rng.choice('cid')
            new = ['%s side %s changed line %d %d\n' % (name, n, at, k)
                   for k in range(rng.randint(1, 3))]
            if op == 'c':
                side[at:at + size] = new
            elif op == 'i':
                side[at:at] = new
            else:
                del side[at:at + size]
    write('tb.txt', base); write('tl.txt', left); write('tr.txt', right)
    d3 = subprocess.run(['diff3', '-m', 'tl.txt', 'tb.txt', 'tr.txt'], capture_output=True)
    gm = subprocess.run(['git', 'merge-file', '-p', 'tl.txt', 'tb.txt', 'tr.txt'],
                        capture_output=True)
    if (d3.returncode == 1) != (gm.returncode > 0):
        print('peers disagree', n); continue
    if os.path.exists('tout.txt'): os.remove('tout.txt')
    ours = subprocess.run([vindle, '-q', '--mode', 'merge3', 'tb.txt', 'tl.txt', 'tr.txt',
                           '-o', 'tout.txt'], env=env, capture_output=True)
    if d3.returncode == 1:
        conflicts += 1
        if ours.returncode != 1 or os.path.exists('tout.txt'):
            print('FAIL conflict', n, ours.returncode, ours.stderr); failures += 1
        continue
    clean += 1
    result = open('tout.txt', 'rb').read() if os.path.exists('tout.txt') else None
    if ours.returncode != 0 or result != d3.stdout or result != gm.stdout:
        print('FAIL clean', n, ours.returncode, ours.stderr, regions); failures += 1
print('clean', clean, 'conflicts', conflicts)
print('failures', failures)
)PY");
    const std::string log = run_generator("triples");
    EXPECT_NE(std::string::npos, ("\n" + log).find("\nfailures 0\n")) << log.substr(0, 3000);
    // Both outcomes must really be exercised.
    EXPECT_EQ(std::string::npos, log.find("clean 0 ")) << log.substr(0, 3000);
    EXPECT_EQ(std::string::npos, log.find("conflicts 0\n")) << log.substr(0, 3000);
}

// Two folders choose the folder document type, which "--doc-type folders" names too; a folder
// and a file match no type. The folder document itself is not there yet, so the runs fail
// when the document is made.
TEST_F(ZPVindleCmdLineRunTest, FoldersChooseTheFolderType)
{
    std::filesystem::create_directories(dir.file("d1"));
    std::filesystem::create_directories(dir.file("d2"));
    struct Row
    {
        const char* args;
        const char* message;
    };
    const Row rows[] = {
        {"--cli d1 a.txt",
         "mixed objects types (folders and files) or no document type can handle these sources"},
    };
    for (const Row& row : rows) {
        const SRun refused = run(row.args);
        EXPECT_EQ(255, refused.status) << row.args;
        EXPECT_EQ(std::string(row.message) + "\n", refused.err) << row.args;
        EXPECT_EQ("", refused.out) << row.args;
    }
    // Two folders are listed; files forced to the folder type are no base folders.
    const SRun listed = run("--cli d1 d2");
    EXPECT_EQ(0, listed.status) << listed.err;
    EXPECT_EQ(0u, listed.out.find("Folder comparison\n")) << listed.out;
    const SRun refused = run("--cli --doc-type folders a.txt b.txt");
    EXPECT_EQ(255, refused.status);
    const std::string tail = "a.txt does not point to a folder\n";
    EXPECT_TRUE(refused.err.size() >= tail.size() &&
                refused.err.compare(refused.err.size() - tail.size(), tail.size(), tail) == 0)
        << refused.err;
    EXPECT_EQ("", refused.out);
}

// Each refused command line prints exactly its message on standard error and ends with 255.
TEST_F(ZPVindleCmdLineRunTest, RefusalsEndWith255)
{
    write_file(dir.file("s.xsl"), "<x/>");
    write_file(dir.file("ro.xml"), "");
    struct Row
    {
        const char* args;
        const char* message;
    };
    const Row rows[] = {
        {"--cli", "invalid start mode type."},
        {"--cli --mode Diff2 a.txt b.txt", "user interface mode Diff2 not handled"},
        {"--cli --flags1 Output a.txt b.txt", "unknown flag Output in parameter flags1"},
        {"--cli --flags1 output,,no_mru a.txt b.txt", "unknown flag  in parameter flags1"},
        {"--cli --to-flags read_only a.txt b.txt", "read_only flag forbidden for result"},
        {"--cli --to-flags output a.txt b.txt", "output flag redundant for result"},
        {"--cli a.txt b.txt base.txt l.txt", "too many file names (4)"},
        {"--cli --mode merge3 a.txt b.txt",
         "not enough files names in input for requested mode merge3"},
        {"--cli --factory --default a.txt b.txt",
         "cannot specify more than one of --factory, --default, --options-set or --doc-settings"},
        {"--cli --options-set nope a.txt b.txt", "unknown options set nope"},
        {"--cli -Y replace-with-app-settings -N replace-with-app-settings a.txt b.txt",
         "setting keyword replace-with-app-settings repeated"},
        {"--cli -Y nope a.txt b.txt", "unknown setting keyword nope"},
        {"--cli --open-conflict --mode merge2 a.txt", "cannot define both --open-conflict and mode"},
        {"--cli --doc-type nope a.txt b.txt", "invalid document type: nope"},
        {"--cli -u -c a.txt b.txt", "too many output modes specified"},
        {"--cli -X none -u a.txt b.txt", "too many output modes specified"},
        {"--cli -X bogus a.txt b.txt", "wrong value for export format"},
        {"--cli -X unixpatch a.txt b.txt", "sub-report format only valid with folder comparisons."},
        {"--cli -X xml -E -x xml a.txt b.txt", "-x and -E are exclusive"},
        {"--cli -E a.txt b.txt", "cannot set sub-report format when main format is not XML or HTML"},
        {"--cli --scope all a.txt b.txt",
         "cannot set scope when main format is not Unix patch, XML or HTML"},
        {"--cli -T t a.txt b.txt", "cannot set report title when main format is not XML or HTML"},
        {"--cli -X html -S s.xsl a.txt b.txt", "XSL stylesheet can be specified only for XML report"},
        {"--cli -u -S s.xsl a.txt b.txt", "XSL stylesheet can be specified only for XML report"},
        {"--cli --context=-1 a.txt b.txt", "wrong value for context lines"},
        {"--cli --unified=-1 a.txt b.txt", "wrong value for context lines"},
        {"--cli -C 2147483648 a.txt b.txt", "wrong value for context lines"},
        {"--cli --open-conflict", "missing input files (with --doc-settings or 2/3 files or "
                                  "directories).\nType merge --help for more help."},
        {"--cli --doc-settings= a.txt b.txt",
         "missing input files (with --doc-settings or 2/3 files or directories).\nType merge "
         "--help for more help."},
        {"--cli --log-to a.txt/log.txt a.txt b.txt", "invalid log URL"},
    };
    for (const Row& row : rows) {
        const SRun refused = run(row.args);
        EXPECT_EQ(255, refused.status) << row.args;
        EXPECT_EQ(std::string(row.message) + "\n", refused.err) << row.args;
        EXPECT_EQ("", refused.out) << row.args;
    }
    // Under -q the refusal is not printed.
    const SRun quiet = run("-q --mode merge2 a.txt b.txt");
    EXPECT_EQ(255, quiet.status);
    EXPECT_EQ("", quiet.err);
    EXPECT_EQ("", quiet.out);
}

TEST_F(ZPVindleCmdLineRunTest, ExtraLogFile)
{
    // A merge that meets a conflict logs it.
    write_file(dir.file("log.txt"), "kept\n");
    const SRun appended = run("--cli --log-to +log.txt base.txt l.txt r.txt -o out.txt");
    EXPECT_EQ(1, appended.status);
    const std::string after_append = read_file(dir.file("log.txt"));
    EXPECT_EQ(0u, after_append.find("kept\n")) << after_append;
    EXPECT_GT(after_append.size(), 5u);

    const SRun replaced = run("--cli --log-to log.txt base.txt l.txt r.txt -o out.txt");
    EXPECT_EQ(1, replaced.status) << replaced.err;
    const std::string log = read_file(dir.file("log.txt"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("\xEF\xBB\xBF", log.substr(0, 3));
    // Each record ends with CR LF (a record's own text may hold line breaks).
    EXPECT_EQ("\r\n", log.substr(log.size() - 2)) << log;
}

TEST_F(ZPVindleCmdLineRunTest, ConfigurationKeepsHelpSettings)
{
    ASSERT_EQ(0, run("--cli a.txt b.txt").status);
    const std::string file = dir.file("home/config/Nordtafel/Pallwick/vindleconfig.9.xml");
    const std::string first = read_file(file);
    ASSERT_FALSE(first.empty());
    const auto help_of = [](const std::string& text) {
        const std::size_t at = text.find("help_settings");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('"', text.find('"', at) + 1) - at);
    };
    ASSERT_EQ(0, run("--cli a.txt b.txt").status);
    EXPECT_EQ(help_of(first), help_of(read_file(file)));

    shell("rm -rf " + dir.file("home"));
    ASSERT_EQ(0, run("--cli --app-settings-file-read-only a.txt b.txt").status);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(0, shell("test -z \"$(find " + dir.file("home") + " -type f 2>/dev/null)\""));
}
} // namespace

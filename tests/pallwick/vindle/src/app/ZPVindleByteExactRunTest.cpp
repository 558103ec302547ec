// Command-line outputs that describe the files byte for byte, on the corpus that
// tests/data/bytecorpus/make_corpus.py writes (line ends of every kind, Latin-1, UTF-8 with
// and without signature, UTF-16, unterminated last lines, lone CRs, XML with and without
// indentation): every unified patch turns a copy of the first file into the second under
// GNU patch and git apply; every merge git merge-file makes without conflict is written
// byte for byte as git writes it; merges through the XML filters and of sides in different
// encodings give the expected text;
// --ignore-eol and -w give GNU diff's hunks for --strip-trailing-cr and -w.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using vindle_test::shell_quoted;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int shell(const std::string& command, std::string* out = nullptr)
{
    int status = -1;
    const std::string said = vindle_test::run_command(command, &status);
    if (out)
        *out = said;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The corpus' entries starting with `kind` ('p' pairs, 't' triples, 'e' triples with their
// expected merge).
std::vector<fs::path> entries(const fs::path& root, char kind)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename().string()[0] == kind)
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The extension of the one file in `folder` whose name starts with `stem`.
std::string extension_in(const fs::path& folder, const std::string& stem)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().stem() == stem)
            return entry.path().extension().string();
    return std::string();
}

class ZPVindleByteExactRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, shell("python3 " VINDLE_SOURCE_DIR "/tests/data/bytecorpus/make_corpus.py " +
                           shell_quoted(corpus())));
    }
    std::string corpus() const { return dir.file("corpus"); }
    // The program in `folder` with a fresh home; its exit status, standard output in `out`.
    int vindle(const std::string& folder, const std::string& args, const std::string& out)
    {
        const std::string home = dir.file("home");
        return shell("cd " + shell_quoted(folder) + " && env -u WAYLAND_DISPLAY DISPLAY=:987 "
                     "LANG=C.UTF-8 HOME=" + home + " XDG_CONFIG_HOME=" + home + "/config " +
                     VINDLE_PATH " " + args + " > " + shell_quoted(out) + " 2>/dev/null");
    }
    vindle_test::TempDir dir;
};
} // namespace

TEST_F(ZPVindleByteExactRunTest, UnifiedPatchesApplyWithPatchAndGitApply)
{
    const std::string patch = dir.file("p.diff");
    int pairs = 0;
    for (const fs::path& pair : entries(corpus(), 'p'))
    {
        const std::string name = pair.filename().string();
        const std::string file = "f" + extension_in(pair / "old", "f");
        const std::string old_file = (pair / "old" / file).string();
        const std::string new_file = (pair / "new" / file).string();
        ASSERT_EQ(0, vindle(pair.string(), "--cli -u old/" + file + " new/" + file, patch)) << name;
        const std::string text = read_file(patch);
        // Headers name the files as typed, dated as GNU diff dates them.
        if (!text.empty())
        {
            EXPECT_EQ(0, shell("head -2 " + patch + " | grep -Eqc '^(---|\\+\\+\\+) (old|new)/" +
                               file + "\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\.[0-9]{9} [-+][0-9]{4}$'"))
                << name << "\n" << text;
        }
        // GNU patch on a copy of the first file.
        const std::string copy = dir.file("copy");
        fs::copy_file(old_file, copy, fs::copy_options::overwrite_existing);
        std::string said;
        EXPECT_EQ(0, shell("patch -s " + copy + " < " + patch + " 2>&1 && cmp " + copy + " " +
                               shell_quoted(new_file) + " 2>&1",
                           &said))
            << name << ": " << said << "\n" << text;
        // git apply, outside any repository, on a copy under the name the patch gives.
        const std::string work = dir.file("git-" + name);
        fs::create_directories(work);
        fs::copy_file(old_file, work + "/" + file, fs::copy_options::overwrite_existing);
        EXPECT_EQ(0, shell("cd " + work + " && git apply --allow-empty -p1 " + patch + " 2>&1 && cmp " +
                               file + " " + shell_quoted(new_file) + " 2>&1",
                           &said))
            << name << ": " << said << "\n" << text;
        ++pairs;
    }
    EXPECT_GE(pairs, 80);
}

TEST_F(ZPVindleByteExactRunTest, CleanMergesEqualGitMergeFile)
{
    const std::string ours = dir.file("ours"), theirs = dir.file("theirs");
    int compared = 0;
    for (const fs::path& triple : entries(corpus(), 't'))
    {
        const std::string name = triple.filename().string();
        const std::string ext = extension_in(triple, "o");
        const std::string o = "o" + ext, l = "l" + ext, r = "r" + ext;
        if (shell("cd " + shell_quoted(triple.string()) + " && git merge-file -p " + l + " " + o +
                  " " + r + " > " + theirs) != 0)
            continue; // git sees a conflict
        fs::remove(ours);
        EXPECT_EQ(0, vindle(triple.string(), "-q --mode merge3 " + o + " " + l + " " + r + " -o " + ours,
                            dir.file("merge.log")))
            << name;
        EXPECT_EQ(read_file(theirs), read_file(ours)) << name;
        ++compared;
    }
    EXPECT_GE(compared, 15);
}

// Compact XML goes through the pretty-print filter and back through the compact one, and
// sides whose encodings or signatures differ are merged in the left side's: the result is
// the expected merge, in the sides' bytes outside what was merged.
TEST_F(ZPVindleByteExactRunTest, FilteredAndMixedMergesKeepTheInputs)
{
    const std::string ours = dir.file("ours");
    int compared = 0;
    for (const fs::path& triple : entries(corpus(), 'e'))
    {
        const std::string ext = extension_in(triple, "o");
        fs::remove(ours);
        EXPECT_EQ(0, vindle(triple.string(), "-q --mode merge3 o" + ext + " l" + ext + " r" + ext +
                                                 " -o " + ours,
                            dir.file("merge.log")))
            << triple;
        EXPECT_EQ(read_file((triple / ("x" + ext)).string()), read_file(ours)) << triple;
        ++compared;
    }
    EXPECT_GE(compared, 3);
}

// Without --ignore-eol and -w the hunks are GNU diff's; with them, those of GNU diff's
// --strip-trailing-cr and -w. (A few random pairs have two alignments of equal cost; the
// hand-made ones and most random ones must agree.)
TEST_F(ZPVindleByteExactRunTest, LineEndAndWhiteSpaceSwitchesAsGnuDiff)
{
    const char* const switches[][2] = {{"", ""}, {"--ignore-eol", "--strip-trailing-cr"}, {"-w", "-w"}};
    int agreed = 0, total = 0;
    std::string disagreements;
    for (const fs::path& pair : entries(corpus(), 'p'))
    {
        const std::string file = "f" + extension_in(pair / "old", "f");
        for (const auto& option : switches)
        {
            const std::string ours = dir.file("ours"), theirs = dir.file("theirs");
            vindle(pair.string(), std::string("--cli -u ") + option[0] + " old/" + file + " new/" + file,
                   ours);
            shell("cd " + shell_quoted(pair.string()) + " && diff -a -u " + option[1] + " old/" + file +
                  " new/" + file + " > " + theirs);
            const std::string a = read_file(ours), b = read_file(theirs);
            auto body = [](const std::string& text)
            {
                std::size_t at = 0;
                for (int k = 0; k < 2 && at != std::string::npos; ++k)
                    at = text.find('\n', at) + 1;
                return at == 0 || at > text.size() ? std::string() : text.substr(at);
            };
            ++total;
            if (body(a) == body(b))
                ++agreed;
            else
                disagreements += pair.filename().string() + " " + option[0] + "\n";
            if (pair.filename().string().find("random") == std::string::npos)
            {
                EXPECT_EQ(body(b), body(a)) << pair << " " << option[0];
            }
        }
    }
    EXPECT_GE(agreed * 100, total * 98) << disagreements;
}
